using QuarnEngine;

/// Plays a clip on each of its item's events that has one: the press, the press end, the tap and
/// the touch lift. Clips are read at enable and disable, so a clip set while enabled takes effect
/// at the next enable.
public class SkUIItemSound : SkUIControl
{
    public AudioClip pressSound;
    public AudioClip upSound;
    public AudioClip clickSound;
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
