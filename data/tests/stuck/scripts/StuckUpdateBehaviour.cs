using System.Threading;
using QuarnEngine;

// Stores the frame number in the preferences every frame; on frame `stuckFrame` it also stores a
// text and never returns from Update. A run that finds the text stored by an earlier run logs
// what it reads back instead and keeps running normally.
public class StuckUpdateBehaviour : MonoBehaviour
{
    public int stuckFrame = 30;

    int m_Frame;
    bool m_ReadBack;

    void Start()
    {
        if (!PlayerPrefs.HasKey("stuckText"))
            return;
        m_ReadBack = true;
        Debug.Log("StuckUpdate read back frame=" + PlayerPrefs.GetInt("stuckFrame") + " text=" +
                  PlayerPrefs.GetString("stuckText"));
    }

    void Update()
    {
        if (m_ReadBack)
            return;
        ++m_Frame;
        PlayerPrefs.SetInt("stuckFrame", m_Frame);
        if (m_Frame < stuckFrame)
            return;
        PlayerPrefs.SetString("stuckText", "stored in the frame that never ended");
        Debug.Log("StuckUpdate stuck at frame " + m_Frame);
        // Never returns (sleeping, so the stuck frame does not take a processor meanwhile).
        while (m_Frame > 0)
            Thread.Sleep(10);
    }
}
