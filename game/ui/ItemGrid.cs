using System.Collections.Generic;
using System.Globalization;
using QuarnEngine;

// Lays its direct children out on a grid of fixed cells, a line at a time; re-lays them every
// tenth frame so that children activated later find their place.
public class ItemGrid : MonoBehaviour
{
    // 0 horizontal lines, else vertical.
    public int arrangement;
    public int maxPerLine;
    public float cellWidth = 0.22f;
    public float cellHeight = 0.22f;
    public bool repositionNow;
    public bool sorted;
    public bool hideInactive = true;
    public bool started;

    void Start()
    {
        started = true;
        Reposition();
    }

    void Update()
    {
        if (repositionNow)
        {
            repositionNow = false;
            Reposition();
        }
        if (Time.frameCount % 10 == 1)
            Reposition();
    }

    public void Reposition()
    {
        if (!started)
        {
            repositionNow = true;
            return;
        }
        Transform own = transform;
        List<Transform> children = new List<Transform>();
        for (int i = 0; i < own.childCount; ++i)
        {
            Transform child = own.GetChild(i);
            if (!hideInactive || child.gameObject.activeSelf)
                children.Add(child);
        }
        if (sorted)
            children.Sort((a, b) => string.Compare(a.name, b.name, CultureInfo.CurrentCulture, CompareOptions.None));

        int x = 0, y = 0;
        foreach (Transform child in children)
        {
            float depth = child.localPosition.z;
            child.localPosition = arrangement == 0 ? new Vector3(cellWidth * x, -cellHeight * y, depth)
                                                   : new Vector3(cellWidth * y, -cellHeight * x, depth);
            x++;
            if (maxPerLine > 0 && x >= maxPerLine)
            {
                x = 0;
                y++;
            }
        }
    }
}
