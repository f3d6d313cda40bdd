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
    /// The name of the coroutine that spawns the current effect again and again.
    public const string RepeatRoutine = "RepeatSpawns";
    /// The interval field's first text: seconds between repeated spawns.
    public const string DefaultInterval = "0.5";
    /// What a decimal number cannot hold is removed from the interval field.
    public const string IntervalRejectPattern = "[^0-9.]";
    /// A prefab whose name holds this text is shown on the second ground material.
    public const string GroundBSubstring = "Water";
    /// The time scale slow motion runs at.
    public const float SlowTimeScale = 0.33f;

    /// The ground's material for most effects.
    public Material groundMaterialA;
    /// The ground's material for effects whose name holds GroundBSubstring or is exactly Scorch or
    /// Decal.
    public Material groundMaterialB;
    /// The effect prefabs browsed, in order.
    public GameObject[] effectPrefabs;
    internal List<KeyValuePair<string, float>> heightTable = DefaultHeights();
    /// The interval field's text: seconds between repeated spawns, digits and points only.
    public string intervalText = DefaultInterval;
    /// When set, repeated spawns step along a line through the ground; otherwise they fall at
    /// random in the square around it.
    public bool sweepMode = true;
    /// The distance each repeated spawn moves down the sweep line.
    public float sweepStep = 1f;
    /// Half the side of the square repeated spawns fall in, and the sweep line's half length.
    public float spawnRange = 5f;
    /// The sweep line's next x offset from the ground; wraps from -spawnRange to spawnRange.
    public float sweepX = -5f;
    /// The index in effectPrefabs of the effect shown.
    public int currentIndex;
    /// Whether the current effect is spawned again at each interval.
    public bool repeating;
    /// Whether the game runs at SlowTimeScale.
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

    /// Makes an active copy of the current effect prefab (its direct children activated too) at the
    /// world origin, raised by the height its name prefix has in the table.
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

    /// Goes to the previous effect, wrapping to the last, and sets the ground's material for it.
    public void Previous()
    {
        if (--currentIndex < 0)
            currentIndex = effectPrefabs.Length - 1;
        ApplyGroundRule();
    }

    /// Goes to the next effect, wrapping to the first, and sets the ground's material for it.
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
    /// The switch every orbit follows; the showcase's bar toggles it.
    public static bool orbitEnabled = true;
    /// The transform whose position the object turns around.
    public Transform orbitCenter;
    /// The orbit's speed in degrees per second.
    public float degreesPerSecond = 30f;

    void Update()
    {
        if (orbitEnabled)
            transform.RotateAround(orbitCenter.position, new Vector3(0f, 1f, 0f), degreesPerSecond * Time.deltaTime);
    }
}
