using System.Collections;
using QuarnEngine;

/// A click on empty space moves `mover` between its start and the place `target` points to, while
/// the spinners tumble.
public class SkDemoClickMover : MonoBehaviour
{
    /// The object moved between its two places.
    public Transform mover;
    /// The object whose local position, taken from the mover's start, gives the second place.
    public Transform target;
    /// Objects turned at 360 degrees a second about a new random axis each frame; empty slots are skipped.
    public Transform[] spinners = new Transform[0];
    /// The mover's starting local position.
    public Vector3 positionA;
    /// The mover's second local position: its start minus the target's local position.
    public Vector3 positionB;
    /// Whether the mover is at (or bound for) its second place.
    public bool atB;
    /// Whether a move is under way; clicks are ignored meanwhile.
    public bool isMoving;

    void Start()
    {
        positionA = mover.localPosition;
        positionB = positionA - target.localPosition;
    }

    void Update()
    {
        if (Input.GetMouseButtonDown(0) && !isMoving && Camera.main != null &&
            !Physics.Raycast(Camera.main.ScreenPointToRay(Input.mousePosition)))
        {
            StartCoroutine(atB ? Move(positionB, positionA) : Move(positionA, positionB));
            atB = !atB;
        }
        foreach (Transform spinner in spinners)
            if (spinner != null)
                spinner.Rotate(Random.insideUnitSphere, Time.deltaTime * 360f);
    }

    IEnumerator Move(Vector3 from, Vector3 to)
    {
        isMoving = true;
        float elapsed = 0f;
        while (elapsed < 0.5f)
        {
            float k = Mathf.Clamp01(elapsed / 0.5f);
            mover.localPosition = Vector3.Lerp(from, to, 3f * k * k - 2f * k * k * k);
            yield return 0;
            elapsed += Time.deltaTime;
        }
        mover.localPosition = to;
        isMoving = false;
    }
}
