using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text.RegularExpressions;
using QuarnEngine;

/// A viewer of effect prefabs on a ground object with a renderer and a collider: browse the list,
/// spawn the current effect where the ground is pressed or repeatedly around the ground, and switch
/// the ground, slow motion and the camera orbit from a bar of immediate-mode controls.
public class EffectShowcase : MonoBehaviour
{
    public const string RepeatRoutine = "RepeatSpawns";
    public const string DefaultInterval = "0.5";
    /// What a decimal number cannot hold is removed from the interval field.
    public const string IntervalRejectPattern = "[^0-9.]";
    public const string GroundBSubstring = "Water";
    public const float SlowTimeScale = 0.33f;

    public Material groundMaterialA;
    public Material groundMaterialB;
    public GameObject[] effectPrefabs;
    internal List<KeyValuePair<string, float>> heightTable = DefaultHeights();
    public string intervalText = DefaultInterval;
    public bool sweepMode = true;
    public float sweepStep = 1f;
    public float spawnRange = 5f;
    public float sweepX = -5f;
    public int currentIndex;
    public bool repeating;
    public bool slowMotion;

    // Spawn heights by name prefix, walked in this order: the first matching prefix decides.
    static List<KeyValuePair<string, float>> DefaultHeights()
    {
        string[] keys = { "Spark", "Smoke", "Fire", "FireBall", "Explosion", "Fountain", "Steam", "Dust",
                          "Flame", "Ripple", "Puddle", "Lightning", "Blast", "Glow", "Comet", "Trail",
                          "Crack", "Scorch", "Decal", "Rain", "Swirl", "Bubble", "Snow", "Shockwave" };
        float[] heights = { 0.15f, 1f, 1f, 2f, 1.5f, 2.5f, 1f, 1f, 1f, 0.05f, 0.05f, 2f,
                            1.5f, 1f, 2f, 1f, 0.05f, 0.05f, 0.05f, 2f, 1f, 1f, 2.4f, 0.05f };
        List<KeyValuePair<string, float>> table = new List<KeyValuePair<string, float>>();
        for (int i = 0; i < keys.Length; ++i)
            table.Add(new KeyValuePair<string, float>(keys[i], heights[i]));
        return table;
    }

    public GameObject SpawnCurrent()
    {
        GameObject clone = (GameObject)Object.Instantiate(effectPrefabs[currentIndex]);
        clone.SetActive(true);
        for (int i = 0; i < clone.transform.childCount; ++i)
            clone.transform.GetChild(i).gameObject.SetActive(true);
        float height = 0f;
        for (int i = 0; i < heightTable.Count; ++i)
            if (clone.name.StartsWith(heightTable[i].Key))
            {
                height = heightTable[i].Value;
                break;
            }
        clone.transform.position = new Vector3(0f, height, 0f);
        return clone;
    }

    public void Previous()
    {
        if (--currentIndex < 0)
            currentIndex = effectPrefabs.Length - 1;
        ApplyGroundRule();
    }

    public void Next()
    {
        if (++currentIndex >= effectPrefabs.Length)
            currentIndex = 0;
        ApplyGroundRule();
    }

    void ApplyGroundRule()
    {
        string name = effectPrefabs[currentIndex].name;
        bool b = name.Contains(GroundBSubstring) || string.CompareOrdinal(name, heightTable[17].Key) == 0 ||
                 string.CompareOrdinal(name, heightTable[18].Key) == 0;
        GetComponent<Renderer>().material = b ? groundMaterialB : groundMaterialA;
    }

    // Spawns the current effect where the ray meets this object's own collider, lifted by its
    // table height; nothing without a hit.
    internal GameObject SpawnAtRay(Ray ray)
    {
        RaycastHit hit;
        if (!GetComponent<Collider>().Raycast(ray, out hit, 9999f))
            return null;
        GameObject clone = SpawnCurrent();
        clone.transform.position = hit.point + clone.transform.position;
        return clone;
    }

    void OnMousePress()
    {
        SpawnAtRay(Camera.main.ScreenPointToRay(Input.mousePosition));
    }

    // Places one repeated spawn: along the sweep line (x from -range stepping down, wrapping to
    // +range) or at a random point of the square around the ground.
    internal void PlaceRepeated(GameObject clone)
    {
        float y = clone.transform.position.y;
        if (sweepMode)
        {
            clone.transform.position = transform.position + new Vector3(sweepX, y, 0f);
            sweepX -= sweepStep;
            if (sweepX < -spawnRange)
                sweepX = spawnRange;
        }
        else
        {
            float rx = Random.Range(-spawnRange, spawnRange);
            float rz = Random.Range(-spawnRange, spawnRange);
            clone.transform.position = transform.position + new Vector3(rx, 0f, rz) + new Vector3(0f, y, 0f);
        }
    }

    IEnumerator RepeatSpawns()
    {
        while (true)
        {
            PlaceRepeated(SpawnCurrent());
            yield return new WaitForSeconds(float.Parse(intervalText, NumberStyles.AllowDecimalPoint | NumberStyles.AllowThousands,
                                                        CultureInfo.InvariantCulture));
        }
    }

    internal static string FilterInterval(string edited)
    {
        return Regex.Replace(edited, IntervalRejectPattern, "");
    }

    internal void ToggleSlowMotion()
    {
        slowMotion = !slowMotion;
        Time.timeScale = slowMotion ? SlowTimeScale : 1f;
    }

    internal void ToggleRepeating()
    {
        bool was = repeating;
        repeating = !repeating;
        if (was)
            StopCoroutine(RepeatRoutine);
        else
            StartCoroutine(RepeatRoutine);
    }

    void Update()
    {
        if (Input.GetKeyDown(KeyCode.LeftArrow))
            Previous();
        else if (Input.GetKeyDown(KeyCode.RightArrow))
            Next();
    }

    void OnGUI()
    {
        GUIAutoLayout.BeginArea(new Rect(5f, 20f, Screen.width - 10, 30f));
        GUIAutoLayout.BeginHorizontal();
        GUIAutoLayout.Label("Effect", GUIAutoLayout.Width(50f));
        if (GUIAutoLayout.Button("<", GUIAutoLayout.Width(20f)))
            Previous();
        GUIAutoLayout.Label(effectPrefabs[currentIndex].name, GUIAutoLayout.Width(190f));
        if (GUIAutoLayout.Button(">", GUIAutoLayout.Width(20f)))
            Next();
        GUIAutoLayout.Label("|");
        if (GUIAutoLayout.Button(ShowcaseOrbit.orbitEnabled ? "Stop orbit" : "Orbit", GUIAutoLayout.Width(140f)))
            ShowcaseOrbit.orbitEnabled = !ShowcaseOrbit.orbitEnabled;
        if (GUIAutoLayout.Button(repeating ? "Stop repeating" : "Repeat", GUIAutoLayout.Width(140f)))
            ToggleRepeating();
        intervalText = FilterInterval(GUIAutoLayout.TextField(intervalText, 10, GUIAutoLayout.Width(42f)));
        Renderer ground = GetComponent<Renderer>();
        if (GUIAutoLayout.Button(ground.enabled ? "Hide ground" : "Show ground", GUIAutoLayout.Width(90f)))
            ground.enabled = !ground.enabled;
        if (GUIAutoLayout.Button(slowMotion ? "Normal speed" : "Slow motion", GUIAutoLayout.Width(100f)))
            ToggleSlowMotion();
        GUIAutoLayout.EndHorizontal();
        GUIAutoLayout.EndArea();
    }
}

/// Turns its object around a centre about the world up axis while the shared switch is on.
public class ShowcaseOrbit : MonoBehaviour
{
    public static bool orbitEnabled = true;
    public Transform orbitCenter;
    public float degreesPerSecond = 30f;

    void Update()
    {
        if (orbitEnabled)
            transform.RotateAround(orbitCenter.position, new Vector3(0f, 1f, 0f), degreesPerSecond * Time.deltaTime);
    }
}
