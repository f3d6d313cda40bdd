using System.Globalization;
using QuarnEngine;

// Walks its game object one step per key press: the arrow keys or W A S D. Every step plays the
// AudioSource beside it and logs where the walker went; a step that would leave the meadow is
// refused with a bump instead. The steps taken are counted in a label at the screen's top left.
public class Walker : MonoBehaviour
{
    // How far one press moves, in world units (the camera shows 32 pixels a unit).
    public float step = 1;
    // How far from the middle the walker may go, in world units, left-right and up-down.
    public Vector2 bounds = new Vector2(9, 6);

    AudioSource m_Sound;
    int m_Steps;

    void Start()
    {
        m_Sound = GetComponent<AudioSource>();
        Debug.Log("Walker ready at " + Where() + ", step " + Text(step));
    }

    void Update()
    {
        if (Input.GetKeyDown(KeyCode.RightArrow) || Input.GetKeyDown(KeyCode.D))
            Walk(step, 0, "right");
        if (Input.GetKeyDown(KeyCode.LeftArrow) || Input.GetKeyDown(KeyCode.A))
            Walk(-step, 0, "left");
        if (Input.GetKeyDown(KeyCode.UpArrow) || Input.GetKeyDown(KeyCode.W))
            Walk(0, step, "up");
        if (Input.GetKeyDown(KeyCode.DownArrow) || Input.GetKeyDown(KeyCode.S))
            Walk(0, -step, "down");
    }

    void Walk(float dx, float dy, string direction)
    {
        Vector3 to = transform.position + new Vector3(dx, dy, 0);
        if (Mathf.Abs(to.x) > bounds.x || Mathf.Abs(to.y) > bounds.y)
        {
            Debug.Log("Walker bumped the edge going " + direction + " at " + Where());
            return;
        }
        transform.position = to;
        m_Steps++;
        m_Sound.Play();
        Debug.Log("Walker stepped " + direction + " to " + Where() + " and played " + m_Sound.clip.name);
    }

    // The label, drawn in the built-in font and the default skin, 10 pixels in from the top left.
    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 30), "Steps: " + m_Steps);
    }

    string Where()
    {
        Vector3 p = transform.position;
        return "(" + Text(p.x) + ", " + Text(p.y) + ")";
    }

    static string Text(float value)
    {
        return value.ToString("0.##", CultureInfo.InvariantCulture);
    }
}
