using System.Collections;
using QuarnEngine;

/// Plays the clips of the sprite animator on its object from a column of GUI buttons, and pops up
/// a label that tells each frame event, opaque for half a second and fading out over the next.
public class SkDemoAnimationPlayer : MonoBehaviour
{
    /// The line logged when the "wave" clip finishes.
    public const string CompletedText = "The sample clip has finished";
    const string EventWords = " played ";
    const string EventTextWords = " with the event ";

    /// The sprite animator on the object, found at start-up; without one no buttons show.
    public SkSpriteAnimator animator;
    /// The label that pops up with each frame event's text; hidden at start-up.
    public SkLabelMesh popupLabel;

    void Start()
    {
        animator = GetComponent<SkSpriteAnimator>();
        if (animator != null)
            animator.FrameEventFired += HandleFrameEvent;
        if (popupLabel != null)
            popupLabel.gameObject.SetActive(false);
    }

    void OnGUI()
    {
        if (animator == null)
            return;
        GUIAutoLayout.BeginVertical(GUIAutoLayout.MaxWidth(100f));
        GUIAutoLayout.Label("Clips");
        if (GUIAutoLayout.Button("walk"))
            animator.PlayByName("walk");
        GUIAutoLayout.BeginHorizontal();
        if (GUIAutoLayout.Button("run"))
            animator.PlayByName("run");
        if (GUIAutoLayout.Button("jump"))
            animator.PlayByName("jump");
        GUIAutoLayout.EndHorizontal();
        GUIAutoLayout.Space(20f);
        GUIAutoLayout.Label("Once");
        if (GUIAutoLayout.Button("wave"))
        {
            animator.PlayByName("wave");
            animator.ClipCompleted = HandleCompleted;
        }
        GUIAutoLayout.EndVertical();
    }

    void HandleFrameEvent(SkSpriteAnimator source, SkSpriteAnimationClip clip, int frame)
    {
        string eventText = clip.frameList != null && frame >= 0 && frame < clip.frameList.Length ? clip.frameList[frame].eventText : "";
        StartCoroutine(Popup(source.gameObject.name + EventWords + clip.clipName + EventTextWords + eventText));
    }

    void HandleCompleted(SkSpriteAnimator source, SkSpriteAnimationClip clip)
    {
        Debug.Log(CompletedText);
        source.PlayByName("walk");
    }

    /// The popup's opacity that many seconds after it showed: full for the first half second, then linearly out.
    public static float PopupAlpha(float elapsed)
    {
        return Mathf.Clamp01(2f * (1f - elapsed));
    }

    /// A coroutine that shows the popup label with the text, fades it by PopupAlpha over one second of game
    /// time, then hides it.
    public IEnumerator Popup(string text)
    {
        popupLabel.SetText(text);
        popupLabel.FlushPendingCommits();
        popupLabel.gameObject.SetActive(true);
        float elapsed = 0f;
        while (elapsed < 1f)
        {
            float alpha = PopupAlpha(elapsed);
            Color first = popupLabel.GetColor(), second = popupLabel.GetColor2();
            first.a = alpha;
            second.a = alpha;
            popupLabel.SetColor(first);
            popupLabel.SetColor2(second);
            yield return 0;
            elapsed += Time.deltaTime;
        }
        popupLabel.gameObject.SetActive(false);
    }
}
