using System.Collections;
using System.Threading;
using QuarnEngine;

// Forces a full collection every frame while a managed worker thread allocates without pause.
// The preload thread stays attached and idle for `idleFrames` frames after the boot load; then
// the second level loads additively on it, collections going on before, during and after. Logs a line
// every `reportEvery` frames and one when the load has finished.
public class CollectEveryFrameBehaviour : MonoBehaviour
{
    public int idleFrames = 120;
    public int reportEvery = 100;

    static volatile bool s_Stop;
    static long s_WorkerAllocations;

    int m_Frame;
    int m_Collections;
    Thread m_Worker;
    readonly object[] m_Garbage = new object[64];

    IEnumerator Start()
    {
        m_Worker = new Thread(Allocate);
        m_Worker.IsBackground = true;
        m_Worker.Start();
        while (m_Frame < idleFrames)
            yield return null;
        Debug.Log("Collector loading level 1 at frame " + m_Frame);
        // Read on the preload thread while the next frame's start waits for it, the worker
        // allocating (and so collecting) all the while.
        Application.LoadLevelAdditive(1);
        yield return null;
        Debug.Log("Collector loaded level 1 at frame " + m_Frame + " after " + m_Collections + " collections");
    }

    static void Allocate()
    {
        object[] ring = new object[256];
        int i = 0;
        while (!s_Stop)
        {
            ring[i++ & 255] = new int[32];
            Interlocked.Increment(ref s_WorkerAllocations);
        }
    }

    void Update()
    {
        ++m_Frame;
        for (int i = 0; i < m_Garbage.Length; ++i)
            m_Garbage[i] = new float[16];
        System.GC.Collect();
        ++m_Collections;
        if (m_Frame % reportEvery == 0)
            Debug.Log("Collector frame=" + m_Frame + " collections=" + m_Collections + " worker allocating=" +
                      (Interlocked.Read(ref s_WorkerAllocations) > 0 ? "yes" : "no"));
    }

    void OnDestroy()
    {
        s_Stop = true;
        if (m_Worker != null)
            m_Worker.Join();
    }
}
