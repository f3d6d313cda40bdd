using System.Text;
using QuarnEngine;

// Moves its game object one unit a frame along the arrow keys held down (Input.GetKey), as a
// game's held-key movement does. A line is logged on the frames whose keys held, pressed
// (Input.GetKeyDown) or released (Input.GetKeyUp) differ from the previous frame's, with where the
// object stands after the frame's move, so the log shows how many frames each key was held.
public class HeldKeyMover : MonoBehaviour
{
    static readonly KeyCode[] s_Keys = {KeyCode.LeftArrow, KeyCode.RightArrow, KeyCode.DownArrow, KeyCode.UpArrow};
    static readonly string[] s_Names = {"left", "right", "down", "up"};

    string m_Last;

    void Update()
    {
        int dx = (Input.GetKey(KeyCode.RightArrow) ? 1 : 0) - (Input.GetKey(KeyCode.LeftArrow) ? 1 : 0);
        int dy = (Input.GetKey(KeyCode.UpArrow) ? 1 : 0) - (Input.GetKey(KeyCode.DownArrow) ? 1 : 0);
        transform.position += new Vector3(dx, dy, 0);

        string keys = "held=" + Keys(0) + " pressed=" + Keys(1) + " released=" + Keys(2);
        if (keys != m_Last)
        {
            Vector3 p = transform.position;
            Debug.Log("HeldKeys " + keys + " at (" + (int)p.x + ", " + (int)p.y + ")");
        }
        m_Last = keys;
    }

    // The keys held (0), pressed this frame (1) or released this frame (2), as "[left, up]".
    static string Keys(int which)
    {
        StringBuilder text = new StringBuilder("[");
        for (int i = 0; i < s_Keys.Length; ++i)
        {
            bool on = which == 0 ? Input.GetKey(s_Keys[i]) : which == 1 ? Input.GetKeyDown(s_Keys[i]) : Input.GetKeyUp(s_Keys[i]);
            if (on)
                text.Append(text.Length > 1 ? ", " : "").Append(s_Names[i]);
        }
        return text.Append("]").ToString();
    }
}
