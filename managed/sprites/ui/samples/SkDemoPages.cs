using System.Collections;
using QuarnEngine;

/// A two-page view: next flies the second page in and fills a gauge over two seconds of UI time,
/// after which the gauge follows a slider; back returns to the first page.
public class SkDemoPages : SkDemoTransitions
{
    /// The item whose tap shows the second page.
    public SkUIItem nextButton;
    /// The first page, shown at start-up.
    public GameObject pageOne;
    /// The item whose tap returns to the first page.
    public SkUIItem backButton;
    /// The second page, hidden at start-up.
    public GameObject pageTwo;
    /// The gauge filled on the second page.
    public SkUIProgressGauge gauge;
    /// The scrollbar the gauge follows once filled; may be null (then it sinks to 0).
    public SkUIScrollbar slider;
    /// The page shown or being shown.
    public GameObject currentPage;
    /// The UI time since the second page was asked for, in seconds.
    public float loadTime;
    /// The gauge's speed while it follows the slider (kept for the smoothing).
    public float followVelocity;

    void Start()
    {
        if (pageOne != null)
            pageOne.SetActive(true);
        if (pageTwo != null)
            pageTwo.SetActive(false);
    }

    void OnEnable()
    {
        if (nextButton != null)
            nextButton.OnTap += Next;
        if (backButton != null)
            backButton.OnTap += Back;
    }

    void OnDisable()
    {
        if (nextButton != null)
            nextButton.OnTap -= Next;
        if (backButton != null)
            backButton.OnTap -= Back;
    }

    /// Flies the first page out and the second in and, when coming from the first page, starts filling the
    /// gauge.
    public void Next()
    {
        loadTime = 0f;
        if (currentPage != pageTwo)
        {
            gauge.Level = 0f;
            currentPage = pageTwo;
            StartCoroutine(LoadingRoutine());
        }
        HideAnimated(pageOne.transform);
        ShowAnimated(pageTwo.transform);
    }

    /// Flies the second page out and the first in.
    public void Back()
    {
        loadTime = 0f;
        HideAnimated(pageTwo.transform);
        ShowAnimated(pageOne.transform);
        currentPage = pageOne;
    }

    /// A coroutine that fills the gauge over two seconds of UI time, then keeps it gliding towards the slider's
    /// value, while the second page is current.
    public IEnumerator LoadingRoutine()
    {
        while (currentPage == pageTwo && gauge.Level < 1f)
        {
            gauge.Level = loadTime / 2f;
            yield return 0;
            loadTime += SkUIClock.deltaTime;
        }
        while (currentPage == pageTwo)
        {
            gauge.Level = Mathf.SmoothDamp(gauge.Level, slider == null ? 0f : slider.GetValue(), ref followVelocity, 0.5f,
                                           float.PositiveInfinity, SkUIClock.deltaTime);
            yield return 0;
        }
    }
}
