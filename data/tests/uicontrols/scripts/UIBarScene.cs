using QuarnEngine;

// The progress bar's scene: on Awake (before the slider and the tint start) gives the background
// and the fill the atlas's white sprite with bottom-left pivots, the background grey under the
// fill, and makes the fill a partial sprite filling across. Every frame logs the time and the
// slider's stepped value and the fill's fraction.
public class UIBarScene : MonoBehaviour
{
    public UISpriteAtlas atlas;
    public UIAtlasSprite background;
    public UIAtlasSprite fill;
    UIValueSlider slider;

    void Awake()
    {
        slider = GetComponent<UIValueSlider>();
        foreach (UIAtlasSprite s in new[] { background, fill })
        {
            s.SpriteAtlas = atlas;
            s.SetSpriteName("white");
            UIListScene.PinnedPivot(s, UIPivot.BottomLeft);
        }
        background.Color = new Color(0.5f, 0.5f, 0.5f, 1f);
        background.Depth = 0;
        fill.Depth = 1;
        fill.Kind = UIAtlasSprite.SpriteKind.Partial;
        fill.Shape = UIAtlasSprite.FillShape.Across;
    }

    void LateUpdate()
    {
        Debug.Log(string.Format(System.Globalization.CultureInfo.InvariantCulture,
                                "UIControls frame {0} time {1:F3} stepped {2} fill {3}", Time.frameCount, Time.time,
                                slider.SteppedValue, fill.FillFraction));
    }
}
