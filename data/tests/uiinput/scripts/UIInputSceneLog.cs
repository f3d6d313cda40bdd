using QuarnEngine;

// Logs what a field does: "submitted <field>: <text>" for each submit and, when watching its
// label, "<field> label: <text>" each time the label's text changes.
public class UIInputSceneLog : MonoBehaviour
{
    public bool watchLabel;
    UIInputField field;
    string shown;

    void Start()
    {
        field = GetComponent<UIInputField>();
        shown = field.textLabel.Text;
    }

    void LateUpdate()
    {
        if (!watchLabel || field == null)
            return;
        string now = field.textLabel.Text;
        if (now != shown)
        {
            shown = now;
            Debug.Log(gameObject.name + " label: " + now);
        }
    }

    void OnSubmitted(string text)
    {
        Debug.Log("submitted " + gameObject.name + ": " + text);
    }
}
