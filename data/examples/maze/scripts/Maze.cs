using QuarnEngine;

// Sets the tile map's tiles from rows of text, the top row first: every cell gets the floor
// (sprite 0) on layer 0, and a '#' a wall (sprite 1) on layer 1, whose layer builds colliders.
// Then builds the map once.
public class Maze : MonoBehaviour
{
    public SkTileMapBehaviour map;
    public string[] rows = new string[0];

    const int Floor = 0, Wall = 1;

    void Start()
    {
        int walls = 0;
        for (int row = 0; row < rows.Length; row++)
        {
            int y = rows.Length - 1 - row;
            for (int x = 0; x < rows[row].Length; x++)
            {
                map.SetTile(x, y, 0, Floor);
                if (rows[row][x] == '#')
                {
                    map.SetTile(x, y, 1, Wall);
                    walls++;
                }
            }
        }
        map.Build();
        Debug.Log("Maze built: " + walls + " walls");
    }
}
