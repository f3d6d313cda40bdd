using System.Globalization;
using System.Text;
using QuarnEngine;

// Logs what the scripts' input API shows: the left mouse button (Input.GetMouseButton(0)), the
// mouse position (Input.mousePosition) and every touch of Input.touches with its finger, phase,
// position and movement during the frame; a touch that ends also gives how far it travelled since
// it began. A line is logged on the frames whose reading differs from the previous frame's, so
// the log does not depend on how many frames pass between two input events.
public class InputLogBehaviour : MonoBehaviour
{
    const int kFingerCount = 16;

    string m_Last;
    readonly Vector2[] m_BeganAt = new Vector2[kFingerCount];

    void Update()
    {
        StringBuilder text = new StringBuilder("InputLog button=");
        text.Append(Input.GetMouseButton(0) ? "held" : "up");
        Vector3 mouse = Input.mousePosition;
        text.Append(" mouse=").Append(Text(new Vector2(mouse.x, mouse.y)));
        Touch[] touches = Input.touches;
        text.Append(" touches=[");
        for (int i = 0; i < touches.Length; ++i)
        {
            Touch touch = touches[i];
            int finger = touch.fingerId;
            bool known = finger >= 0 && finger < kFingerCount;
            if (known && touch.phase == TouchPhase.Began)
                m_BeganAt[finger] = touch.position;
            text.Append(i == 0 ? "" : ", ").Append(finger.ToString(CultureInfo.InvariantCulture)).Append(' ')
                .Append(touch.phase.ToString()).Append(" at ").Append(Text(touch.position))
                .Append(" delta ").Append(Text(touch.deltaPosition));
            if (known && touch.phase == TouchPhase.Ended)
                text.Append(" dragged ").Append(Text(touch.position - m_BeganAt[finger]));
        }
        text.Append("]");
        string line = text.ToString();
        if (line != m_Last)
            Debug.Log(line);
        m_Last = line;
    }

    // Shortest round-trip text, independent of the culture, so logs compare exactly.
    static string Text(Vector2 value)
    {
        return "(" + value.x.ToString("R", CultureInfo.InvariantCulture) + ", " +
               value.y.ToString("R", CultureInfo.InvariantCulture) + ")";
    }
}
