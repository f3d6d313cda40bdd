using QuarnEngine;

// The frame benchmark's scene (bench/sprites/run_spritebatch_frame.py), inert unless the
// environment names a mode in QUARN_SPRITEBATCH_BENCH: "batched" adds one static batcher of 1,000
// plain one-pixel sprites of one material, "separate" the same sprites as 1,000 plain sprites of
// their own; both over a grid of 40 x 25 pixels, without colliders.
public class SpriteBatchBenchScene : MonoBehaviour
{
    public const int Sprites = 1000, Columns = 40;

    void Start()
    {
        string mode = System.Environment.GetEnvironmentVariable("QUARN_SPRITEBATCH_BENCH");
        if (mode != "batched" && mode != "separate")
            return;
        Texture2D texture = new Texture2D(4, 4);
        Color[] pixels = new Color[16];
        for (int i = 0; i < pixels.Length; i++)
            pixels[i] = new Color(0f, 1f, 1f, 1f);
        texture.SetPixels(pixels);
        texture.Apply();
        SkSpriteCatalog catalog = SkSpriteCatalog.CreateFromTexture(texture, SkCollectionSizing.FromPixelsPerMeter(4f), new string[] { "dot" },
                                                                    new Rect[] { new Rect(0f, 0f, 4f, 4f) }, new Vector2[] { new Vector2(2f, 2f) });
        if (mode == "separate")
        {
            for (int i = 0; i < Sprites; i++)
            {
                GameObject owner = new GameObject("dot");
                owner.transform.position = Place(i);
                SkPlainSprite.AddComponent(owner, catalog, 0);
            }
        }
        else
        {
            SkBatchedSprite[] records = new SkBatchedSprite[Sprites];
            for (int i = 0; i < Sprites; i++)
            {
                SkBatchedSprite record = new SkBatchedSprite();
                record.catalog = catalog;
                record.offsetInParent = Place(i);
                record.toBatch = Matrix4x4.TRS(record.offsetInParent, Quaternion.identity, Vector3.one);
                records[i] = record;
            }
            GameObject owner = new GameObject("dots");
            owner.SetActive(false);
            SkStaticMeshBatcher batcher = owner.AddComponent<SkStaticMeshBatcher>();
            batcher.batchedSprites = records;
            batcher.dataVersion = SkStaticMeshBatcher.CurrentDataVersion;
            batcher.flags = 0;
            owner.SetActive(true);
        }
        Debug.Log("SpriteBatchBench " + mode + " with " + Sprites + " sprites");
    }

    static Vector3 Place(int i)
    {
        return new Vector3(-20f + i % Columns + 0.5f, -28f + i / Columns + 0.5f, 0f);
    }
}
