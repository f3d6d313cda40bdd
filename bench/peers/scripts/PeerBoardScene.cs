using System.IO;
using QuarnEngine;

// The engine's side of the three-way bench scene (bench/peers/run_peers.py): a 640 x 1136 board,
// one unit one pixel, drawn by the sprite kit's plain sprites: the background, sixteen tiles of
// their own 128 x 128 textures shown at 140 x 140, and three counters of eight digits from one
// atlas of ten 32 x 48 cells. Every frame the tiles slide (a 40-frame swing of up to 18 pixels,
// turning right, down, left, up) and the counters take new values. The floor (floor.cpp) and the
// peer project (godot/) place everything by the same numbers.
// Environment: QUARN_PEERS_PICTURES=DIR writes the pictures as PNG into DIR at the start (for the
// other two programs); QUARN_PEERS_HOLD=F keeps the scene at frame F (still set every frame), so a
// frame captured at any present can be compared.
public class PeerBoardScene : MonoBehaviour
{
    public Texture2D background;
    public Texture2D[] tiles;
    public Texture2D digits;

    const int Digits = 8, CellW = 32, CellH = 48, Cycle = 40;
    const float BackgroundDepth = 2f, TileDepth = 1f;
    const float TileSize = 140f, Pitch = 152f, BoardX = 22f, BoardY = 442f, Swing = 18f;
    static readonly int[] BoxX = { 40, 330, 40 }, BoxY = { 90, 90, 250 }, BoxW = { 270, 270, 560 };

    Transform[] tileTransforms;
    SkPlainSprite[] digitSprites;
    int frame, hold = -1;

    void Start()
    {
        string pictures = System.Environment.GetEnvironmentVariable("QUARN_PEERS_PICTURES");
        if (!string.IsNullOrEmpty(pictures))
            WritePictures(pictures);
        string held = System.Environment.GetEnvironmentVariable("QUARN_PEERS_HOLD");
        if (!string.IsNullOrEmpty(held))
            hold = int.Parse(held);

        SkCollectionSizing sizing = SkCollectionSizing.FromPixelsPerMeter(1f);
        Whole(background, sizing, "background").transform.position = ToWorld(0f, 0f, BackgroundDepth);
        tileTransforms = new Transform[tiles.Length];
        for (int i = 0; i < tiles.Length; i++)
        {
            GameObject tile = Whole(tiles[i], sizing, "tile");
            tile.transform.localScale = new Vector3(TileSize / tiles[i].width, TileSize / tiles[i].height, 1f);
            tileTransforms[i] = tile.transform;
        }
        string[] names = new string[10];
        Rect[] cells = new Rect[10];
        Vector2[] anchors = new Vector2[10];
        for (int d = 0; d < 10; d++)
        {
            names[d] = d.ToString();
            cells[d] = new Rect(d * CellW, 0f, CellW, CellH);
            anchors[d] = Vector2.zero;
        }
        SkSpriteCatalog atlas = SkSpriteCatalog.CreateFromTexture(digits, sizing, names, cells, anchors);
        digitSprites = new SkPlainSprite[Digits * BoxX.Length];
        for (int k = 0; k < BoxX.Length; k++)
            for (int d = 0; d < Digits; d++)
            {
                GameObject owner = new GameObject("digit");
                owner.transform.position = ToWorld(BoxX[k] + (BoxW[k] - Digits * CellW) * 0.5f + d * CellW, BoxY[k] + 70f, 0f);
                digitSprites[k * Digits + d] = SkPlainSprite.AddComponent(owner, atlas, 0);
            }
        Debug.Log("PeerBoardScene " + (1 + tiles.Length + digitSprites.Length) + " sprites");
    }

    void Update()
    {
        int f = hold >= 0 ? hold : frame;
        frame++;
        int turn = (f / Cycle) % 4;
        float swing = Swing * Mathf.Sin((float)System.Math.PI * (f % Cycle) / Cycle);
        float dx = turn == 0 ? swing : (turn == 2 ? -swing : 0f);
        float dy = turn == 1 ? swing : (turn == 3 ? -swing : 0f);
        for (int i = 0; i < tileTransforms.Length; i++)
            tileTransforms[i].position = ToWorld(BoardX + (i % 4) * Pitch + dx, BoardY + (i / 4) * Pitch + dy, TileDepth);
        long[] values = { f * 29L + 2048L, 87654321L - f * 13L, f / Cycle };
        for (int k = 0; k < values.Length; k++)
        {
            long v = values[k];
            for (int d = Digits - 1; d >= 0; d--)
            {
                digitSprites[k * Digits + d].SetSpriteById((int)(v % 10));
                v /= 10;
            }
        }
    }

    // A point of the board's pixels (from the top left, y downward) in the world (the screen's
    // centre at the origin, y upward), `depth` farther from the camera. The sprites blend, so they
    // are drawn farthest first: the background, then the tiles, then the digits, as the other two
    // programs draw them in that order.
    static Vector3 ToWorld(float x, float y, float depth)
    {
        return new Vector3(x - 320f, 568f - y, depth);
    }

    static GameObject Whole(Texture2D texture, SkCollectionSizing sizing, string name)
    {
        SkSpriteCatalog catalog = SkSpriteCatalog.CreateFromTexture(texture, sizing, new string[] { name },
            new Rect[] { new Rect(0f, 0f, texture.width, texture.height) }, new Vector2[] { Vector2.zero });
        GameObject owner = new GameObject(name);
        SkPlainSprite.AddComponent(owner, catalog, 0);
        return owner;
    }

    void WritePictures(string folder)
    {
        Directory.CreateDirectory(folder);
        File.WriteAllBytes(Path.Combine(folder, "background.png"), background.EncodeToPNG());
        for (int i = 0; i < tiles.Length; i++)
            File.WriteAllBytes(Path.Combine(folder, string.Format("tile_{0:D2}.png", i + 1)), tiles[i].EncodeToPNG());
        File.WriteAllBytes(Path.Combine(folder, "digits.png"), digits.EncodeToPNG());
        Debug.Log("PeerBoardScene wrote its pictures to " + folder);
    }
}
