using QuarnEngine;

// Runs the six cases one after the other: in frame 6 + 2k it makes case k's left camera from the
// inactive template (the message it is destroyed in, and whether the camera alone or its game
// object goes), so that frame shows the case and the next one the screen without it.
public class SpawnCases : MonoBehaviour
{
    public GameObject template;

    static readonly string[] s_Messages = { "OnPreCull", "OnPreRender", "OnPostRender" };
    int m_Frame;
    GameObject m_Left;

    void Update()
    {
        m_Frame++;
        if (m_Left != null)
            Object.Destroy(m_Left);  // what a camera-only case left behind
        m_Left = null;
        int k = (m_Frame - 6) / 2;
        if (m_Frame < 6 || m_Frame % 2 != 0 || k >= 6)
            return;
        GameObject left = (GameObject)Object.Instantiate(template);
        left.name = "Left";
        DestroyInMessage script = left.GetComponent<DestroyInMessage>();
        script.message = s_Messages[k / 2];
        script.wholeObject = k % 2 == 1;
        script.label = "frame=" + m_Frame + " " + script.message + (script.wholeObject ? " object" : " camera");
        left.SetActive(true);
        m_Left = left;
    }
}
