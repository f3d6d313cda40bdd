using System.Collections.Generic;
using QuarnEngine;

/// Inactive copies of effect prefabs made when the scene starts and handed out round-robin, keyed
/// by the prefab's instance ID. The lifetime behaviours on a copy deactivate it instead of
/// destroying it. A copy destroyed by someone else leaves the rotation.
public class EffectPool : MonoBehaviour
{
    /// The prefabs copied when the scene starts; each needs a count at the same index of
    /// poolCounts.
    public GameObject[] poolPrefabs = new GameObject[0];
    /// How many inactive copies of the prefab at the same index of poolPrefabs are made in Start.
    public int[] poolCounts = new int[0];
    Dictionary<int, List<GameObject>> instancesByPrefab = new Dictionary<int, List<GameObject>>();
    Dictionary<int, int> nextByPrefab = new Dictionary<int, int>();
    /// When set, the copies are hidden from the hierarchy.
    public bool hideInHierarchy;
    bool allLoaded;
    static EffectPool current;

    /// True once the newest pool has made the copies of its lists in its Start; throws while no
    /// pool is awake.
    public static bool AllLoaded { get { return current.allLoaded; } }

    void Awake()
    {
        if (current != null)
            Debug.LogWarning(EffectNames.SecondPoolWarning, this);
        current = this;
    }

    void Start()
    {
        allLoaded = false;
        for (int i = 0; i < poolPrefabs.Length; ++i)
            Preload(poolPrefabs[i], poolCounts[i]);
        allLoaded = true;
    }

    /// The newest pool's next copy of the prefab in turn, activated when activate is set; null,
    /// with an error in the log, for a prefab it holds no copy of.
    public static GameObject GetNext(GameObject prefab, bool activate)
    {
        return current.NextCopy(prefab, activate);
    }

    /// Makes count more inactive copies of the prefab in the newest pool.
    public static void Preload(GameObject prefab, int count)
    {
        current.AddCopies(prefab, count);
    }

    /// Destroys the newest pool's copies of the prefab and forgets it; a warning for a prefab it
    /// does not hold.
    public static void Unload(GameObject prefab)
    {
        current.RemoveCopies(prefab);
    }

    static string Describe(string head, GameObject prefab, int id)
    {
        return head + prefab.name + EffectNames.UnknownPrefabMiddle + id + EffectNames.UnknownPrefabTail;
    }

    /// Makes count inactive copies of the prefab in this pool, their lifetime behaviours set to
    /// deactivate rather than destroy them.
    public void AddCopies(GameObject prefab, int count)
    {
        int id = prefab.GetInstanceID();
        List<GameObject> copies;
        if (!instancesByPrefab.TryGetValue(id, out copies))
        {
            copies = new List<GameObject>();
            instancesByPrefab[id] = copies;
            nextByPrefab[id] = 0;
        }
        for (int n = 0; n < count; ++n)
        {
            GameObject copy = (GameObject)Object.Instantiate(prefab);
            copy.SetActive(false);
            ParticleFinishWatch[] watches = copy.GetComponentsInChildren<ParticleFinishWatch>(true);
            for (int i = 0; i < watches.Length; ++i)
                watches[i].deactivateOnly = true;
            LightFade[] fades = copy.GetComponentsInChildren<LightFade>(true);
            for (int i = 0; i < fades.Length; ++i)
                fades[i].destroyWhenDone = false;
            copies.Add(copy);
            if (hideInHierarchy)
                copy.hideFlags = HideFlags.HideInHierarchy;
        }
    }

    GameObject NextCopy(GameObject prefab, bool activate)
    {
        int id = prefab.GetInstanceID();
        List<GameObject> copies;
        if (!instancesByPrefab.TryGetValue(id, out copies))
        {
            Debug.LogError(Describe(EffectNames.UnknownPrefabHead, prefab, id), this);
            return null;
        }
        // Copies destroyed elsewhere leave the rotation; a pool with none left gives none.
        copies.RemoveAll(c => c == null);
        if (copies.Count == 0)
        {
            Debug.LogError(Describe(EffectNames.UnknownPrefabHead, prefab, id), this);
            return null;
        }
        int k = nextByPrefab[id];
        if (k >= copies.Count)
            k = 0;
        int next = k + 1;
        nextByPrefab[id] = next >= copies.Count ? 0 : next;
        GameObject copy = copies[k];
        if (activate)
            copy.SetActive(true);
        return copy;
    }

    /// Destroys this pool's copies of the prefab and forgets it; a warning for a prefab it does not
    /// hold.
    public void RemoveCopies(GameObject prefab)
    {
        int id = prefab.GetInstanceID();
        List<GameObject> copies;
        if (!instancesByPrefab.TryGetValue(id, out copies))
        {
            Debug.LogWarning(Describe(EffectNames.UnloadUnknownHead, prefab, id), this);
            return;
        }
        for (int n = copies.Count - 1; n >= 0; --n)
        {
            GameObject copy = copies[n];
            copies.RemoveAt(n);
            Object.Destroy(copy);
        }
        instancesByPrefab.Remove(id);
        nextByPrefab.Remove(id);
    }
}
