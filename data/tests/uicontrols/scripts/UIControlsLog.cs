using QuarnEngine;

// Logs what a control announces: the list's choices, the slider's values and any click.
public class UIControlsLog : MonoBehaviour
{
    void OnListSelection(string choice) { Debug.Log("OnListSelection " + choice); }
    void OnSliderValueChanged(float value) { Debug.Log("value " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
    void OnClicked() { Debug.Log("OnClicked " + gameObject.name); }
}
