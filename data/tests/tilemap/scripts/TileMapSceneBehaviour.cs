using QuarnEngine;

// Drives the stored tile map: at start the corners of tile (3, 0) turn grey and the map is
// rebuilt; in frame 30 (Time.frameCount) tile (5, 5) gets the red sprite and the map is rebuilt again. Each step
// logs a line with what the map holds, and every Update its frame count.
public class TileMapSceneBehaviour : MonoBehaviour
{
    public SkTileMapBehaviour map;
    bool set;

    void Start()
    {
        Color grey = new Color(0.5f, 0.5f, 0.5f, 1f);
        for (int y = 0; y <= 1; y++)
            for (int x = 3; x <= 4; x++)
                map.cornerColors.SetColor(x, y, grey);
        map.Build();
        Debug.Log("TileMapScene built: " + map.renderRoot.name + ", tile (1, 0) = " + map.GetTile(1, 0, 0)
                  + ", chunks with tiles " + map.layers[0].CountChunksWithStorage());
    }

    void Update()
    {
        Debug.Log("TileMapScene frame " + Time.frameCount);
        if (!set && Time.frameCount >= 30)
        {
            set = true;
            map.SetTile(5, 5, 0, 0);
            map.Build();
            Debug.Log("TileMapScene tile (5, 5) set in frame " + Time.frameCount + ", chunks with tiles " + map.layers[0].CountChunksWithStorage());
        }
    }
}
