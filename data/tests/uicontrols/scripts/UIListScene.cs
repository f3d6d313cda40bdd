using QuarnEngine;

// The popup list's scene: on Awake (before the list's Start shows the choice) gives the control's
// face the atlas's white sprite in blue and its label a top-left pivot, and fits the control's
// trigger collider to them. Every frame logs the time, whether the list is open and the label.
public class UIListScene : MonoBehaviour
{
    public UISpriteAtlas atlas;
    public UIAtlasSprite face;
    public UITextLabel label;
    UIDropDownList list;

    void Awake()
    {
        list = GetComponent<UIDropDownList>();
        face.SpriteAtlas = atlas;
        face.SetSpriteName("white");
        PinnedPivot(face, UIPivot.TopLeft);
        face.Color = new Color(0f, 0f, 1f, 1f);
        face.Depth = 0;
        PinnedPivot(label, UIPivot.TopLeft);
        label.Depth = 1;
        UIKitHelpers.FitTriggerCollider(gameObject);
    }

    // A new pivot keeps the widget where it is drawn by moving its object: the data's position is
    // put back, so that it names the pivot's place.
    public static void PinnedPivot(UIWidget widget, int pivot)
    {
        Vector3 position = widget.transform.localPosition;
        widget.Pivot = pivot;
        widget.transform.localPosition = position;
    }

    void LateUpdate()
    {
        Debug.Log(string.Format(System.Globalization.CultureInfo.InvariantCulture,
                                "UIControls frame {0} time {1:F3} open {2} label {3}", Time.frameCount, Time.time,
                                list.IsOpen, label.Text));
    }
}
