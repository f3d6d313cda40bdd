using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// A callback of the UpdateManager, called with the frame's delta, or the real-time step's, in seconds.
public delegate void UpdateCallback(float delta);

/// Calls registered callbacks in order once per frame (Update, LateUpdate) and once per real-time
/// step (on the unscaled clock, so also while the time scale is 0), and destroys objects after a
/// real-time delay. Lives on an object of its own that survives level loads and destroys it when
/// nothing is registered any more.
public class UpdateManager : MonoBehaviour
{
    /// One registered callback: what it calls, its owner and its place in the order.
    public class UpdateEntry
    {
        /// The callback called.
        public UpdateCallback callback;
        /// The behaviour the callback belongs to: skipped while it is disabled or inactive, dropped once it is destroyed; null for none.
        public MonoBehaviour owner;
        /// Its place in the order: lower runs first.
        public int order;
        /// Whether the callback was registered with an owner, so that the owner's destruction drops it.
        public bool hasOwner;
    }

    /// An object waiting for its delayed destruction.
    public class DelayedDestroy
    {
        /// The object to destroy.
        public Object doomed;
        /// The real-time clock reading, in seconds since start-up, after which it is destroyed.
        public float dueTime;
    }

    List<UpdateEntry> frameList = new List<UpdateEntry>();
    List<UpdateEntry> lateList = new List<UpdateEntry>();
    List<UpdateEntry> realtimeList = new List<UpdateEntry>();
    List<DelayedDestroy> destroyQueue = new List<DelayedDestroy>();
    float lastRealtime;

    // The walk runs over this copy, so callbacks that register others neither skip nor repeat
    // entries; it is reused to keep the walk free of allocations.
    readonly List<UpdateEntry> walkCopy = new List<UpdateEntry>();

    static UpdateManager instance;

    internal static UpdateManager Instance { get { return instance; } }

    static UpdateManager EnsureInstance()
    {
        if (instance == null)
        {
            instance = (UpdateManager)Object.FindObjectOfType(typeof(UpdateManager));
            if (instance == null && Application.isPlaying)
            {
                GameObject go = new GameObject(UIKitNames.UpdaterObjectName);
                Object.DontDestroyOnLoad(go);
                instance = go.AddComponent<UpdateManager>();
            }
        }
        return instance;
    }

    /// Sorts entries by falling order, so the walk from the end runs them by rising order.
    public static int CompareEntries(UpdateEntry a, UpdateEntry b)
    {
        if (a.order < b.order)
            return 1;
        if (a.order > b.order)
            return -1;
        return 0;
    }

    /// Registers a callback for every update, by rising order (all of order 0: newest first); a callback already registered stays as it is.
    public static void OnFrame(MonoBehaviour owner, int order, UpdateCallback callback)
    {
        UpdateManager m = EnsureInstance();
        if (m != null)
            m.Enlist(owner, order, callback, m.frameList);
    }

    /// Registers a callback for every late update, by rising order (all of order 0: newest first); a callback already registered stays as it is.
    public static void OnLateFrame(MonoBehaviour owner, int order, UpdateCallback callback)
    {
        UpdateManager m = EnsureInstance();
        if (m != null)
            m.Enlist(owner, order, callback, m.lateList);
    }

    /// Registers a callback for every real-time step (once a frame when at least a millisecond of real time has passed, also while the time scale is 0), with the real-time delta; a callback already registered stays as it is.
    public static void OnRealtime(MonoBehaviour owner, int order, UpdateCallback callback)
    {
        UpdateManager m = EnsureInstance();
        if (m != null)
            m.Enlist(owner, order, callback, m.realtimeList);
    }

    /// Destroys an object once a delay in seconds of real time has passed (0 or less: at the end of this frame); outside play mode at once.
    public static void DestroyLater(Object o, float delay)
    {
        if (o == null)
            return;
        if (!Application.isPlaying)
        {
            Object.DestroyImmediate(o);
            return;
        }
        if (delay > 0f)
        {
            UpdateManager m = EnsureInstance();
            DelayedDestroy d = new DelayedDestroy();
            d.doomed = o;
            d.dueTime = Time.realtimeSinceStartup + delay;
            m.destroyQueue.Add(d);
            return;
        }
        Object.Destroy(o);
    }

    void Enlist(MonoBehaviour owner, int order, UpdateCallback callback, List<UpdateEntry> list)
    {
        for (int i = 0; i < list.Count; ++i)
            if (list[i].callback == callback)
                return;
        UpdateEntry e = new UpdateEntry();
        e.callback = callback;
        e.owner = owner;
        e.order = order;
        e.hasOwner = owner != null;
        list.Add(e);
        if (order != 0)
            list.Sort(CompareEntries);
    }

    // Walks from the end, so a sorted list runs in ascending order and an unsorted one newest
    // first. Entries whose owner was destroyed leave the list; disabled or inactive owners are
    // skipped. Callbacks registered during the walk run from the next walk on.
    void RunList(List<UpdateEntry> list, float delta)
    {
        walkCopy.Clear();
        walkCopy.AddRange(list);
        for (int i = walkCopy.Count - 1; i >= 0; --i)
        {
            UpdateEntry e = walkCopy[i];
            if (e.hasOwner)
            {
                if (e.owner == null)
                {
                    list.Remove(e);
                    continue;
                }
                if (!e.owner.enabled || !UIKitHelpers.IsActive(e.owner.gameObject))
                    continue;
            }
            e.callback(delta);
        }
        walkCopy.Clear();
    }

    void Start()
    {
        if (Application.isPlaying)
        {
            lastRealtime = Time.realtimeSinceStartup;
            StartCoroutine(RealtimeLoop());
        }
    }

    void Update()
    {
        if (instance != this)
        {
            UIKitHelpers.DestroySafely(gameObject);
            return;
        }
        RunList(frameList, Time.deltaTime);
    }

    void LateUpdate()
    {
        RunList(lateList, Time.deltaTime);
        if (!Application.isPlaying)
            RealtimeStep();
    }

    IEnumerator RealtimeLoop()
    {
        while (Application.isPlaying)
        {
            if (!RealtimeStep())
                yield break;
            yield return null;
        }
    }

    bool RealtimeStep()
    {
        return RealtimeStepAt(Time.realtimeSinceStartup);
    }

    // One real-time step at a given reading of the real-time clock.
    internal bool RealtimeStepAt(float now)
    {
        float delta = now - lastRealtime;
        if (delta < 0.001f)
            return true;
        lastRealtime = now;
        RunList(realtimeList, delta);
        bool playing = Application.isPlaying;
        for (int i = destroyQueue.Count - 1; i >= 0; --i)
        {
            DelayedDestroy d = destroyQueue[i];
            if (!playing || d.dueTime < lastRealtime)
            {
                if (d.doomed != null)
                    UIKitHelpers.DestroySafely(d.doomed);
                d.doomed = null;
                destroyQueue.RemoveAt(i);
            }
        }
        if (frameList.Count == 0 && lateList.Count == 0 && realtimeList.Count == 0 && destroyQueue.Count == 0)
        {
            UIKitHelpers.DestroySafely(gameObject);
            return false;
        }
        return true;
    }

    internal void RunFrameList(float delta) { RunList(frameList, delta); }
    internal float LastRealtime { get { return lastRealtime; } set { lastRealtime = value; } }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    void OnApplicationQuit()
    {
        Object.DestroyImmediate(gameObject);
    }
}
