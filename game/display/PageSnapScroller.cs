using QuarnEngine;

// After a drag of a horizontal scroll area, moves its content to the nearest page stop (one stop per
// child of this object) once the content has come to rest.
public class PageSnapScroller : MonoBehaviour
{
    public Transform content;
    public SkUIScrollableArea area;
    public float[] pageStops = new float[0];
    public int pageCount;
    public bool snapping;
    public float target;
    public float lastX = -100f;
    public float speed = 1f;
    public int direction;
    public bool released;

    void Start()
    {
        pageCount = transform.childCount;
        pageStops = new float[pageCount];
        for (int i = 0; i < pageCount; ++i)
            pageStops[i] = -transform.GetChild(i).localPosition.x;
        area = GetComponent<SkUIScrollableArea>();
        snapping = false;
        released = false;
        lastX = -100f;
    }

    void Update()
    {
        Step(Input.GetMouseButtonUp(0), Time.deltaTime);
    }

    // One frame: whether the pointer went up this frame, and the frame's length.
    public void Step(bool pointerUp, float frameTime)
    {
        if (pointerUp)
            released = true;
        float x = content.position.x;
        if (released)
        {
            if (Mathf.Abs(x - lastX) < 0.001f)
            {
                int i = 0;
                while (i < pageCount && !(pageStops[i] < lastX))
                    i++;
                direction = -1;
                if (i == 0 || i == pageCount)
                {
                    released = false;
                    return;
                }
                target = pageStops[i];
                if ((pageStops[i - 1] - lastX) < (lastX - pageStops[i]))
                {
                    direction = 1;
                    target = pageStops[i - 1];
                }
                snapping = true;
                released = false;
            }
            else
            {
                lastX = x;
            }
        }
        else if (snapping)
        {
            if (direction == 1)
            {
                if (x >= target)
                {
                    snapping = false;
                    SetContentX(target);
                }
                else
                    SetContentX(x + speed * frameTime);
            }
            else
            {
                if (x <= target)
                {
                    snapping = false;
                    SetContentX(target);
                }
                else
                    SetContentX(x - speed * frameTime);
            }
        }
    }

    void SetContentX(float x)
    {
        Vector3 p = content.position;
        content.position = new Vector3(x, p.y, p.z);
    }
}
