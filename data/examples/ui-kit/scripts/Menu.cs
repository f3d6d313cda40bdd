using System.Globalization;
using QuarnEngine;

// Builds the menu under the draw panel (this object's parent): a button that turns a lamp from
// red to green, and a volume slider whose bar fills from the left. Every widget is an atlas
// sprite; its local scale is its size in pixels. A widget's pivot is the point of it that sits at
// its transform's position, and setting the pivot moves the transform (the widget stays where it
// was drawn), so each widget here gets its pivot first and its position after.
public class Menu : MonoBehaviour
{
    public UISpriteAtlas atlas;

    public static readonly Color Red = new Color(0.9f, 0.15f, 0.15f, 1f);
    public static readonly Color Green = new Color(0.2f, 0.85f, 0.3f, 1f);

    void Start()
    {
        GameObject panel = transform.parent.gameObject;

        // The button: its face, and a trigger collider fitted to it, which the UI camera's rays
        // hit; LampButton hears the click.
        GameObject button = UIKitHelpers.CreateChild(panel);
        button.name = "Button";
        button.transform.localPosition = new Vector3(-40f, 25f, 0f);
        UIAtlasSprite face = Sprite(button, "button", UIPivot.Center, Vector3.zero, 48f, 24f, 1);
        face.Color = new Color(0.45f, 0.7f, 1f, 1f);
        UIKitHelpers.FitTriggerCollider(button);

        UIAtlasSprite lamp = Sprite(panel, "lamp", UIPivot.Center, new Vector3(40f, 25f, 0f), 24f, 24f, 1);
        lamp.Color = Red;
        button.AddComponent<LampButton>().lamp = lamp;

        // The slider: a grey bar 100 x 10 with its bottom-left corner at (-50, -35), a fill of the
        // same size over it, and a box collider over both. The slider reads the bar's length and
        // middle from the fill, and sets how much of the fill is drawn.
        GameObject slider = UIKitHelpers.CreateChild(panel);
        slider.name = "Volume";
        Sprite(slider, "white", UIPivot.BottomLeft, new Vector3(-50f, -35f, 0f), 100f, 10f, 1).Color =
            new Color(0.35f, 0.35f, 0.4f, 1f);
        UIAtlasSprite fill = Sprite(slider, "white", UIPivot.BottomLeft, new Vector3(-50f, -35f, -1f), 100f, 10f, 2);
        fill.Color = new Color(1f, 0.75f, 0.2f, 1f);
        fill.Kind = UIAtlasSprite.SpriteKind.Partial;
        fill.Shape = UIAtlasSprite.FillShape.Across;
        BoxCollider box = slider.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = new Vector3(100f, 10f, 1f);
        box.center = new Vector3(0f, -30f, 0f);
        UIValueSlider volume = slider.AddComponent<UIValueSlider>();
        volume.foreground = fill.transform;
        volume.rawValue = 0.2f;
        volume.valueChangedHandler = OnVolume;
        Debug.Log("Menu ready: the lamp is red");
    }

    // An atlas sprite of the given size: the pivot set first, then the position it names.
    UIAtlasSprite Sprite(GameObject parent, string name, int pivot, Vector3 position, float width, float height, int depth)
    {
        UIAtlasSprite sprite = UIKitHelpers.CreateWidget<UIAtlasSprite>(parent);
        sprite.SpriteAtlas = atlas;
        sprite.SetSpriteName(name);
        sprite.transform.localScale = new Vector3(width, height, 1f);
        sprite.Pivot = pivot;
        sprite.transform.localPosition = position;
        sprite.Depth = depth;
        return sprite;
    }

    void OnVolume(float value)
    {
        Debug.Log("Menu volume " + value.ToString("0.00", CultureInfo.InvariantCulture));
    }
}
