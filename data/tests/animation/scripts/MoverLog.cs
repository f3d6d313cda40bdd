using System.Globalization;
using QuarnEngine;

// Logs in LateUpdate the x its game object's Animation moves it to, at frames 15, 30, 60 and 90
// of play, with whether the animation still plays. The player runs at 60 frames a second; a
// level's first frames take the time manager's irregular first steps, so the clip is rewound on
// frame 3, once the clock runs at its regular step, and frames of play count from there. At frame
// 90 of play the script plays the clip again, sets its state to 0.25 and samples, and logs whether
// x then reads exactly 0.25. With a body (a renderer out of every camera's view) it does not
// rewind; it moves the body into view once the time reaches revealAt and logs x on the frame after.
public class MoverLog : MonoBehaviour
{
    public string label = "Mover";
    public Transform body;
    public float revealAt = -1;

    int frame;
    int playFrame = -1;
    int revealedFrame = -1;

    void Awake()
    {
        Application.targetFrameRate = 60;
    }

    void LateUpdate()
    {
        ++frame;
        Animation moving = animation;
        if (frame == 3)
        {
            playFrame = 0;
            if (body == null)
                moving.Rewind();
            return;
        }
        if (playFrame < 0)
            return;
        ++playFrame;
        float x = transform.localPosition.x;
        if (playFrame == 15 || playFrame == 30 || playFrame == 60 || playFrame == 90 || playFrame == revealedFrame + 1)
            Debug.Log(label + " frame=" + playFrame + " x=" + x.ToString("F4", CultureInfo.InvariantCulture) + " playing=" +
                      moving.isPlaying);
        if (playFrame == 90 && body == null)
        {
            moving.Play("Move");
            AnimationState state = moving["Move"];
            state.time = 0.25f;
            moving.Sample();
            Debug.Log(label + " played again and sampled at 0.25 exact=" + (transform.localPosition.x == 0.25f));
        }
        if (body != null && revealedFrame < 0 && Time.time >= revealAt)
        {
            body.localPosition = Vector3.zero;
            revealedFrame = playFrame;
            Debug.Log(label + " revealed frame=" + playFrame);
        }
    }
}
