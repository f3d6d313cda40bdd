using System.Globalization;
using QuarnEngine;

// Logs what the scripts see of game controller 1: the A button (joystick button 14) through its
// own key and the any-controller key, the pause button (button 0), and the left stick's vertical
// axis (axis 1 of joystick 1, the input manager's "Pad1 Vertical"). A line is written on the
// frames whose reading differs from the previous frame's, and the number of frames the pause
// button was down once it is up again.
public class PadLog : MonoBehaviour
{
    string m_Last = "";
    int m_PauseFrames;

    void Update()
    {
        string line = "Pad A=" + Held(KeyCode.Joystick1Button14) + "/" + Held(KeyCode.JoystickButton14) +
                      " pause=" + Held(KeyCode.Joystick1Button0) + "/" + Held(KeyCode.JoystickButton0) +
                      " vertical=" + Input.GetAxis("Pad1 Vertical").ToString("R", CultureInfo.InvariantCulture);
        if (line != m_Last)
            Debug.Log(line);
        m_Last = line;
        // How many frames the pause button showed, once it is released again.
        if (Input.GetKey(KeyCode.Joystick1Button0))
            ++m_PauseFrames;
        else if (m_PauseFrames > 0)
        {
            Debug.Log("Pad pause was down for " + m_PauseFrames + " frame(s)");
            m_PauseFrames = 0;
        }
    }

    static string Held(KeyCode key)
    {
        return Input.GetKey(key) ? "down" : "up";
    }
}
