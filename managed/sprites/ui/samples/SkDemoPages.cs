using System.Collections;
using QuarnEngine;

/// A two-page view: next flies the second page in and fills a gauge over two seconds of UI time,
/// after which the gauge follows a slider; back returns to the first page.
public class SkDemoPages : SkDemoTransitions
{
    public SkUIItem nextButton;
    public GameObject pageOne;
    public SkUIItem backButton;
    public GameObject pageTwo;
    public SkUIProgressGauge gauge;
    public SkUIScrollbar slider;
    public GameObject currentPage;
    public float loadTime;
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

    public void Back()
    {
        loadTime = 0f;
        HideAnimated(pageTwo.transform);
        ShowAnimated(pageOne.transform);
        currentPage = pageOne;
    }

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
