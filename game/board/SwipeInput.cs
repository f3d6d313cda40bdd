using System.Collections.Generic;
using QuarnEngine;

// Turns a drag of the primary pointer into a move direction: while the button is held the pointer
// is sampled in world units from the drag's first point, and once the drag reaches a tenth of the
// half view width its angle picks up, right, down or left by 45-degree sectors (45 degrees exactly
// counts as horizontal). Lifting the button drops a direction the board has not taken.
public class SwipeInput : MonoBehaviour
{
    // The directions: 0 up, 1 right, 2 down, 3 left, and none.
    public const int NoDirection = 4;

    public int direction;

    public static Vector3 pointerPosition;
    public static bool pressedThisFrame;
    public static bool releasedThisFrame;
    public static bool tracking;
    public static List<Vector3> points = new List<Vector3>();
    public static int lastIndex = -1;
    public static SwipeInput instance;

    void Awake()
    {
        instance = this;
    }

    void Start()
    {
        direction = NoDirection;
    }

    void Update()
    {
        Detect();
    }

    public void ResetSwipe()
    {
        direction = NoDirection;
        tracking = false;
    }

    static void EmptyPoints()
    {
        for (int i = points.Count - 1; i >= 0; i--)
            points.RemoveAt(i);
    }

    public void Detect()
    {
        pointerPosition = Input.mousePosition;
        pressedThisFrame = Input.GetMouseButtonDown(0);
        releasedThisFrame = Input.GetMouseButtonUp(0);
        if (pressedThisFrame)
        {
            tracking = true;
            pressedThisFrame = false;
        }
        if (tracking)
        {
            points.Add(Camera.main.ScreenToWorldPoint(pointerPosition));
            lastIndex++;
            if (lastIndex >= 1)
            {
                Vector3 first = points[0], last = points[lastIndex];
                float threshold = Layout.viewHalfWidth / 10f;
                if (Vector3.Distance(first, last) >= threshold)
                {
                    direction = Classify(last.x - first.x, last.y - first.y, direction);
                    lastIndex = -1;
                    EmptyPoints();
                }
            }
        }
        if (releasedThisFrame)
        {
            lastIndex = -1;
            tracking = false;
            EmptyPoints();
            direction = NoDirection;
            releasedThisFrame = false;
        }
        // A direction key is a swipe made at once: the board takes it as it takes a drag's.
        int key = KeyControls.Direction();
        if (key != NoDirection && KeyControls.BoardTakesKey())
            direction = key;
    }

    // The direction of a drag (dx, dy), world y up. A vertical drag (dx = 0) is up or down, as a
    // mouse or a script makes it; only a drag without length (or not a number) keeps the current one.
    public static int Classify(float dx, float dy, int current)
    {
        float angle = Mathf.Atan(dy / dx) * 180f / 3.1415927f;
        if (dx > 0f)
            return angle > 45f ? 0 : angle < -45f ? 2 : 1;
        if (dx < 0f)
            return angle < -45f ? 0 : angle > 45f ? 2 : 3;
        if (dy > 0f)
            return 0;
        if (dy < 0f)
            return 2;
        return current;
    }
}
