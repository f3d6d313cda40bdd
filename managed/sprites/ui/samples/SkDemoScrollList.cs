using System.Collections;
using QuarnEngine;

/// A scroll list filled with generated entries: ten along a scroll area's content with an end
/// marker after them, ten more in a container's layout group; more are added on request.
public class SkDemoScrollList : SkDemoTransitions
{
    static readonly string[] FirstWords = { "Amber", "Brisk", "Cobalt", "Dusty", "Eager", "Frosty", "Golden", "Hidden", "Ivory", "Jolly" };
    static readonly string[] SecondWords = {
        "Badger", "Canyon", "Delta", "Ember", "Falcon", "Garden", "Harbor", "Island", "Jungle", "Kettle", "Lantern", "Meadow",
        "Nugget", "Orchard", "Pebble", "Quarry", "River", "Summit", "Tundra", "Valley", "Willow", "Yonder", "Zephyr",
        "Beacon", "Comet", "Dune", "Glacier" };
    const string NameSeparator = " ";
    const string NameChild = "name";
    const string ScoreChild = "score";
    const string PriceChild = "price";
    const string SpriteChild = "sprite";
    const string ScoreText = " points";
    const string PriceText = " coins";

    /// The entry copied for each generated entry; detached and hidden at start-up.
    public SkUILayoutRect itemPrefab;
    /// The scroll area whose content gets entries side by side, and whose content length follows them.
    public SkUIScrollableArea scrollArea;
    /// The marker kept after the scroll area's last entry.
    public SkUILayoutRect endMarker;
    /// The scroll area whose content group gets entries before its last one.
    public SkUIScrollableArea container;

    float itemWidth;
    float nextX;

    void Start()
    {
        itemPrefab.transform.parent = null;
        itemPrefab.gameObject.SetActive(false);
        itemWidth = (itemPrefab.GetMaxBounds() - itemPrefab.GetMinBounds()).x;
        for (int i = 0; i < 10; i++)
            AppendToArea();
        for (int i = 0; i < 10; i++)
            AddToContainer();
    }

    void AppendToArea()
    {
        SkUILayoutRect copy = (SkUILayoutRect)Object.Instantiate(itemPrefab);
        copy.transform.parent = scrollArea.contentObject.transform;
        copy.transform.localPosition = new Vector3(nextX, 0f, 0f);
        copy.gameObject.SetActive(true);
        Fill(copy);
        nextX += itemWidth;
        Vector3 marker = endMarker.transform.localPosition;
        endMarker.transform.localPosition = new Vector3(nextX, marker.y, marker.z);
        scrollArea.SetContentLength(nextX + (endMarker.GetMaxBounds() - endMarker.GetMinBounds()).x);
    }

    void AddToContainer()
    {
        SkUILayoutRect copy = (SkUILayoutRect)Object.Instantiate(itemPrefab);
        InsertBeforeLast(container.contentGroup, copy);
        copy.gameObject.SetActive(true);
        Fill(copy);
    }

    /// Inserts the layout as a fixed-size entry one below the entry count, so that the group's last entry stays
    /// last; an empty group takes the layout at index 0.
    public static void InsertBeforeLast(SkUILayoutGroup group, SkUILayoutRect layout)
    {
        group.InsertLayout(layout, SkUILayoutEntry.FixedSizeEntry(), System.Math.Max(group.layoutEntries.Count - 1, 0));
    }

    static void Fill(SkUILayoutRect item)
    {
        string name = FirstWords[Random.Range(0, FirstWords.Length)] + NameSeparator + SecondWords[Random.Range(0, SecondWords.Length)];
        Color color = new Color32((byte)Random.Range(192, 255), (byte)Random.Range(192, 255), (byte)Random.Range(192, 255), 255);
        SetLabel(item, NameChild, name);
        SetLabel(item, ScoreChild, Random.Range(100, 512) + ScoreText);
        SetLabel(item, PriceChild, Random.Range(2, 40) * 10 + PriceText);
        Transform sprite = item.transform.FindByName(SpriteChild);
        SkBaseSprite drawn = sprite == null ? null : sprite.GetComponent<SkBaseSprite>();
        if (drawn != null)
            drawn.SetColor(color);
    }

    static void SetLabel(SkUILayoutRect item, string child, string text)
    {
        Transform found = item.transform.FindByName(child);
        SkLabelMesh label = found == null ? null : found.GetComponent<SkLabelMesh>();
        if (label != null)
            label.SetText(text);
    }

    /// A coroutine that appends one to four entries to the scroll area, 0.2 s apart.
    public IEnumerator AddItems()
    {
        int count = Random.Range(1, 5);
        for (int i = 0; i < count; i++)
        {
            AppendToArea();
            yield return new WaitForSeconds(0.2f);
        }
    }

    /// A coroutine that adds one to four entries to the container, 0.2 s apart.
    public IEnumerator AddContainerItems()
    {
        int count = Random.Range(1, 5);
        for (int i = 0; i < count; i++)
        {
            AddToContainer();
            yield return new WaitForSeconds(0.2f);
        }
    }
}
