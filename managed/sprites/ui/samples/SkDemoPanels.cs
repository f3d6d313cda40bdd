using System.Collections;
using QuarnEngine;

/// Panels that fly in from below and out again, a toggle that tips over, a shake, and an intro
/// that flies an object in and out.
public class SkDemoPanels : SkDemoTransitions
{
    public Transform shakeTarget;
    public Transform panel;
    public Transform flyer;
    public Vector3 panelRestPosition = Vector3.zero;

    public void Toggled(SkUIToggleButton toggle)
    {
        StartCoroutine(RotateX(toggle.transform, toggle.IsChecked ? -66f : 0f, 0.5f));
    }

    Vector3 Lowered()
    {
        return new Vector3(panelRestPosition.x, -2.5f, panelRestPosition.z);
    }

    public void ShowPanel()
    {
        panel.gameObject.SetActive(true);
        panel.position = Lowered();
        StartCoroutine(MoveTo(panel, panelRestPosition, 0.15f));
    }

    public void HidePanel()
    {
        StartCoroutine(HidePanelRoutine());
    }

    IEnumerator HidePanelRoutine()
    {
        yield return StartCoroutine(MoveTo(panel, Lowered(), 0.15f));
        panel.gameObject.SetActive(false);
    }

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
