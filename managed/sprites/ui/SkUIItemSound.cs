using QuarnEngine;

/// Plays a clip on each of its item's events that has one: the press, the press end, the tap and
/// the touch lift. Clips are read at enable and disable, so a clip set while enabled takes effect
/// at the next enable.
public class SkUIItemSound : SkUIControl
{
    /// The clip played when the item is pressed; null plays nothing.
    public AudioClip pressSound;
    /// The clip played when the item's press ends, lifted or cancelled; null plays nothing.
    public AudioClip upSound;
    /// The clip played when the item is tapped; null plays nothing.
    public AudioClip clickSound;
    /// The clip played when the touch that pressed the item lifts, wherever it is; null plays nothing.
    public AudioClip releaseSound;

    void OnEnable()
    {
        if (sourceItem == null)
            return;
        if (pressSound != null) sourceItem.OnPressStart += PlayPress;
        if (upSound != null) sourceItem.OnPressEnd += PlayUp;
        if (clickSound != null) sourceItem.OnTap += PlayClick;
        if (releaseSound != null) sourceItem.OnTouchLift += PlayRelease;
    }

    void OnDisable()
    {
        if (sourceItem == null)
            return;
        if (pressSound != null) sourceItem.OnPressStart -= PlayPress;
        if (upSound != null) sourceItem.OnPressEnd -= PlayUp;
        if (clickSound != null) sourceItem.OnTap -= PlayClick;
        if (releaseSound != null) sourceItem.OnTouchLift -= PlayRelease;
    }

    void PlayPress() { SkUISoundPlayer.Shared.PlayClip(pressSound); }
    void PlayUp() { SkUISoundPlayer.Shared.PlayClip(upSound); }
    void PlayClick() { SkUISoundPlayer.Shared.PlayClip(clickSound); }
    void PlayRelease() { SkUISoundPlayer.Shared.PlayClip(releaseSound); }
}
