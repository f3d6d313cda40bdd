using QuarnEngine;

// In frame 3 asks for two screenshots in the same frame: "a.png" at the window's size, then
// "b.png" at twice the size, which replaces the first request. In frame 6 asks for "c.png" with
// the factor 20 (taken as 16) and in frame 9 for "d.png" with -3 (taken as 0).
public class ScreenshotShots : MonoBehaviour
{
    void Update()
    {
        switch (Time.frameCount)
        {
        case 3:
            Application.CaptureScreenshot("a.png");
            Application.CaptureScreenshot("b.png", 2);
            Debug.Log("Shots asked for a.png and b.png");
            break;
        case 6:
            Application.CaptureScreenshot("c.png", 20);
            break;
        case 9:
            Application.CaptureScreenshot("d.png", -3);
            break;
        }
    }
}
