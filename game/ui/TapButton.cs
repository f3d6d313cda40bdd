using System.Collections;
using QuarnEngine;

// A rectangle-hit button: a press inside its rectangle shrinks it, a release near the press sends its
// message to the target (at most once every 0.2 s). Colliders under the pointer that do not carry the
// marker name block it.
public class TapButton : MonoBehaviour
{
    // The name of the objects whose colliders belong to buttons.
    public const string MarkerName = "TapButtonHit";

    public static bool inputEnabled = true;

    public GameObject target;
    public string methodName = "";
    public Transform centreSource;
    public Vector3 centre;
    public float pressedScale = 0.9f;
    public Vector2 halfSize = new Vector2(50f, 50f);
    public Vector2 scaledHalfSize;
    public Vector3 pressPoint = new Vector3(float.MaxValue, float.MaxValue, 0f);
    public Vector3 releasePoint;
    public bool ready = true;
    public float tolerance = 0.05f;

    void Start()
    {
        inputEnabled = true;
        scaledHalfSize = halfSize * Layout.unitsPerPixel;
        ready = true;
    }

    // A button shown again takes a press at once: hiding it (the pause panel's Resume hides the
    // panel) stops its click routine before that routine made it ready again, and the button
    // would never answer another tap.
    void OnEnable()
    {
        ready = true;
    }

    void Update()
    {
        if (!inputEnabled || target == null)
            return;
        if (centreSource != null)
            centre = centreSource.position;
        Camera main = Camera.main;
        if (main == null)
            return;
        Vector3 pointer = Input.mousePosition;
        if (Input.GetMouseButtonDown(0))
        {
            pressPoint = main.ScreenToWorldPoint(pointer);
            if (Inside(pressPoint) && !Blocked(main, pointer))
                transform.localScale = new Vector3(pressedScale, pressedScale, pressedScale);
        }
        if (Input.GetMouseButtonUp(0))
        {
            releasePoint = main.ScreenToWorldPoint(pointer);
            transform.localScale = Vector3.one;
            if (Inside(pressPoint) && Mathf.Abs(pressPoint.x - releasePoint.x) <= tolerance &&
                Mathf.Abs(pressPoint.y - releasePoint.y) <= tolerance && !Blocked(main, pointer) && ready)
                StartCoroutine(ClickRoutine());
        }
    }

    // A press from the keyboard: the message a tap's release sends, under the same input lock and
    // the same 0.2 s between two; false when the button takes none now.
    public bool Press()
    {
        if (!inputEnabled || target == null || !ready || !gameObject.activeInHierarchy)
            return false;
        StartCoroutine(ClickRoutine());
        return true;
    }

    bool Inside(Vector3 p)
    {
        return Mathf.Abs(p.x - centre.x) <= scaledHalfSize.x && Mathf.Abs(p.y - centre.y) <= scaledHalfSize.y;
    }

    // Whether a collider of another name lies under the pointer.
    static bool Blocked(Camera main, Vector3 pointer)
    {
        foreach (RaycastHit hit in Physics.RaycastAll(main.ScreenPointToRay(pointer)))
            if (hit.collider == null || hit.collider.gameObject.name != MarkerName)
                return true;
        return false;
    }

    public IEnumerator ClickRoutine()
    {
        ready = false;
        target.SendMessage(methodName, gameObject, SendMessageOptions.RequireReceiver);
        yield return new WaitForSeconds(0.2f);
        ready = true;
    }
}
