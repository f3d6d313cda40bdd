using QuarnEngine;

// Two number displays drawn with generated digit sprites: 2048 centred at (0, 0.7) and 128
// right-aligned from (0.6, -0.7), digits 0.4 units apart. Each digit's 16 x 24 pixel cell (0.2 x
// 0.3 units) is filled with the digit's own colour and carries its seven-segment shape in white, so
// the picture can be read by eye and checked by colour.
public class DigitPicture : MonoBehaviour
{
    public static readonly Color[] DigitColors =
    {
        new Color(1f, 0f, 0f, 1f), new Color(0f, 1f, 0f, 1f), new Color(0f, 0f, 1f, 1f), new Color(0f, 1f, 1f, 1f),
        new Color(1f, 1f, 0f, 1f), new Color(0.5f, 0f, 1f, 1f), new Color(1f, 0.5f, 0f, 1f), new Color(0f, 0.5f, 0f, 1f),
        new Color(1f, 0f, 1f, 1f), new Color(0.5f, 0.5f, 0.5f, 1f),
    };

    // Segments a to g of each digit.
    static readonly string[] Segments = { "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg" };

    const int CellWidth = 16, CellHeight = 24;

    void Start()
    {
        Texture2D texture = new Texture2D(CellWidth * 10, CellHeight);
        Color[] pixels = new Color[CellWidth * 10 * CellHeight];
        string[] names = new string[10];
        Rect[] regions = new Rect[10];
        Vector2[] anchors = new Vector2[10];
        for (int d = 0; d < 10; ++d)
        {
            for (int y = 0; y < CellHeight; ++y)
                for (int x = 0; x < CellWidth; ++x)
                    pixels[y * CellWidth * 10 + d * CellWidth + x] = Lit(d, x, y) ? Color.white : DigitColors[d];
            names[d] = "digit" + d;
            regions[d] = new Rect(d * CellWidth, 0f, CellWidth, CellHeight);
            anchors[d] = new Vector2(CellWidth / 2, CellHeight / 2);
        }
        texture.SetPixels(pixels);
        texture.filterMode = FilterMode.Point;
        texture.Apply();
        SkSpriteCatalog catalog = SkSpriteCatalog.CreateFromTexture(texture, SkCollectionSizing.FromPixelsPerMeter(80f), names, regions, anchors);

        GameObject prefab = new GameObject("digit prefab");
        SkPlainSprite.AddComponent(prefab, catalog, 0);
        prefab.transform.position = NumberDisplay.HiddenPosition;

        Show(prefab, 1, new Vector3(0f, 0.7f, 0f), 2048);
        Show(prefab, 2, new Vector3(0.6f, -0.7f, 0f), 128);
    }

    static void Show(GameObject prefab, int alignment, Vector3 at, int number)
    {
        GameObject owner = new GameObject("number " + number);
        owner.transform.position = at;
        NumberDisplay display = owner.AddComponent<NumberDisplay>();
        display.digitPrefab = prefab;
        display.spritePrefix = "digit";
        display.spacing = 40;
        display.alignment = alignment;
        display.SetNumber(number);
    }

    // Whether pixel (x, y) of a cell (y from the bottom) lies on one of the digit's segments: bars two
    // pixels thick inside a two-pixel margin.
    static bool Lit(int d, int x, int y)
    {
        string s = Segments[d];
        bool left = x >= 2 && x < 4, right = x >= 12 && x < 14, across = x >= 2 && x < 14;
        bool top = y >= 20 && y < 22, middle = y >= 11 && y < 13, bottom = y >= 2 && y < 4;
        bool upper = y >= 12 && y < 22, lower = y >= 2 && y < 13;
        return (s.IndexOf('a') >= 0 && top && across) || (s.IndexOf('b') >= 0 && right && upper) ||
               (s.IndexOf('c') >= 0 && right && lower) || (s.IndexOf('d') >= 0 && bottom && across) ||
               (s.IndexOf('e') >= 0 && left && lower) || (s.IndexOf('f') >= 0 && left && upper) ||
               (s.IndexOf('g') >= 0 && middle && across);
    }
}
