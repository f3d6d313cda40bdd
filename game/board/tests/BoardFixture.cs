using QuarnEngine;

namespace GameTests
{
    // A board on a fresh object with plain tile prefabs (one per value, 2 to 2048), at one layout
    // unit per world unit. Cells are given as the log prints them: rows top to bottom, each left
    // to right, -1 empty.
    public sealed class BoardFixture : System.IDisposable
    {
        public readonly GameObject owner;
        public readonly GameBoard board;
        readonly GameObject[] prefabs = new GameObject[11];
        readonly System.Collections.Generic.List<GameObject> made = new System.Collections.Generic.List<GameObject>();
        readonly float unitsPerPixel;

        public BoardFixture()
        {
            unitsPerPixel = Layout.unitsPerPixel;
            Layout.unitsPerPixel = 1f;
            owner = new GameObject("board");
            board = owner.AddComponent<GameBoard>();
            for (int k = 0; k < prefabs.Length; k++)
                prefabs[k] = new GameObject("tile" + (2 << k));
            board.tilePrefabs = prefabs;
            board.Clear();
            GameGlobals.score = 0;
        }

        // Writes the cells, with a plain tile object in each occupied one.
        public void Set(params int[] cells)
        {
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++)
                {
                    int v = cells[y * 4 + x];
                    board.values[x, y] = v;
                    board.tiles[x, y] = v > 0 ? new GameObject("cell" + x + y) : null;
                    if (v > 0)
                        made.Add(board.tiles[x, y]);
                }
        }

        public string Cells()
        {
            return GameSwitches.Board(board);
        }

        public void Dispose()
        {
            foreach (GameObject tile in made)
                if (tile != null)
                    Object.DestroyImmediate(tile);
            foreach (GameObject prefab in prefabs)
                Object.DestroyImmediate(prefab);
            Object.DestroyImmediate(owner);
            Layout.unitsPerPixel = unitsPerPixel;
            GameBoard.instance = null;
        }
    }
}
