using System.Collections;
using QuarnEngine;

/// Panels that fly in from below and out again, a toggle that tips over, a shake, and an intro
/// that flies an object in and out.
public class SkDemoPanels : SkDemoTransitions
{
    /// The object ShakeAndShow shakes.
    public Transform shakeTarget;
    /// The panel that flies in from below and out again; hidden at start-up.
    public Transform panel;
    /// The object that flies in at start-up and out three seconds later.
    public Transform flyer;
    /// The panel's world position when shown, taken at start-up.
    public Vector3 panelRestPosition = Vector3.zero;

    /// Tips the toggle's object over to -66 degrees about x when it is on, back to 0 when off, over half a
    /// second.
    public void Toggled(SkUIToggleButton toggle)
    {
        StartCoroutine(RotateX(toggle.transform, toggle.IsChecked ? -66f : 0f, 0.5f));
    }

    Vector3 Lowered()
    {
        return new Vector3(panelRestPosition.x, -2.5f, panelRestPosition.z);
    }

    /// Shows the panel and flies it up from below to its rest position in 0.15 s.
    public void ShowPanel()
    {
        panel.gameObject.SetActive(true);
        panel.position = Lowered();
        StartCoroutine(MoveTo(panel, panelRestPosition, 0.15f));
    }

    /// Flies the panel down in 0.15 s, then hides it.
    public void HidePanel()
    {
        StartCoroutine(HidePanelRoutine());
    }

    IEnumerator HidePanelRoutine()
    {
        yield return StartCoroutine(MoveTo(panel, Lowered(), 0.15f));
        panel.gameObject.SetActive(false);
    }

    /// Shakes shakeTarget for a second and shows the panel 0.3 s into it.
    public void ShakeAndShow()
    {
        StartCoroutine(ShakeAndShowRoutine());
    }

    IEnumerator ShakeAndShowRoutine()
    {
        StartCoroutine(Shake(shakeTarget, Vector3.one, Vector3.one, 1f));
        yield return new WaitForSeconds(0.3f);
        ShowPanel();
    }

    IEnumerator Start()
    {
        panelRestPosition = panel.position;
        panel.gameObject.SetActive(false);
        Vector3 p = flyer.position;
        flyer.position = p + 10f * flyer.up;
        StartCoroutine(MoveTo(flyer, p, 1f));
        yield return new WaitForSeconds(3f);
        StartCoroutine(MoveTo(flyer, p - 10f * flyer.up, 1f));
    }
}
