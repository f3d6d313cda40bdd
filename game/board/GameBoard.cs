using System;
using QuarnEngine;

// The 4 x 4 board: the tile values, the tile objects that show them, one move's slides and merges,
// the random spawning of new tiles and the position of each cell in the scene. Cells are [x, y]:
// x the column from the left, y the row from the top; -1 marks an empty cell. Directions: 0 up,
// 1 right, 2 down, 3 left, 4 none. The turn flow and its routines are in GameBoardFlow.cs.
public partial class GameBoard : MonoBehaviour
{
    public GameObject cover;
    public GameObject bonusEffectPrefab;
    // Entry k shows the value 2 to the power k + 1 (2 up to 2048 at least).
    public GameObject[] tilePrefabs;
    public GameObject spawnEffectPrefab;

    public int[,] values = new int[4, 4];
    public int[,] scratchValues = new int[4, 4];
    public GameObject[,] tiles = new GameObject[4, 4];
    public bool[,] mergedThisMove = new bool[4, 4];
    // Per direction: the step of x, then the step of y.
    public int[,] directionTable = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
    public float cellPitchX = 222.6f;
    public float cellPitchY = 290.7f;
    public int currentDirection = -1;
    public bool busy;

    public static GameBoard instance;

    // Guards of the traversal and the destination search: they stop after 1001 rounds whatever the
    // direction data (a valid table needs 17 and at most 4).
    const int RoundLimit = 1000;

    void Awake()
    {
        SeedRandom();
    }

    // The wake-up message: this board becomes the scene's, and the engine's generator is seeded
    // with the low 32 bits of the local date-time tick count (or the test switch's seed).
    public void SeedRandom()
    {
        instance = this;
        int seed = unchecked((int)DateTime.Now.Ticks);
        int given;
        if (GameSwitches.TryGetSeed(out given))
            seed = given;
        QuarnEngine.Random.seed = seed;
        Debug.Log("GameBoard seed " + seed);
    }

    void Start()
    {
        Time.timeScale = 1f;
        if (SoundManager.instance != null)
            SoundManager.instance.PlayMusic(SoundManager.instance.music);
        busy = true;
        Clear();
        int[] given = GameSwitches.StartBoard();
        if (given != null)
            PlaceBoard(given);
        else
            Spawn(2);
        GameSwitches.LogStart(this);
    }

    public void Clear()
    {
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
            {
                values[x, y] = -1;
                scratchValues[x, y] = -1;
                tiles[x, y] = null;
            }
    }

    // Test tooling: starts the game from the given cells (rows top to bottom, each left to right)
    // through the tile-appear routine, as spawned tiles arrive.
    void PlaceBoard(int[] cells)
    {
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                if (cells[y * 4 + x] > 0)
                    StartCoroutine(TileAppearRoutine(x, y, cells[y * 4 + x]));
    }

    // The cell and value of the latest spawned tile (read by the move log).
    public int lastSpawnX = -1, lastSpawnY = -1, lastSpawnValue = -1;

    public void Spawn(int count)
    {
        if (CountEmpty() == 0)
            return;
        for (int i = 0; i < count; i++)
        {
            int x = QuarnEngine.Random.Range(0, 4);
            int y = QuarnEngine.Random.Range(0, 4);
            while (values[x, y] >= 0)
            {
                x = QuarnEngine.Random.Range(0, 4);
                y = QuarnEngine.Random.Range(0, 4);
            }
            int value = SpawnValue(QuarnEngine.Random.Range(0, 100));
            lastSpawnX = x;
            lastSpawnY = y;
            lastSpawnValue = value;
            StartCoroutine(TileAppearRoutine(x, y, value));
        }
    }

    // The value a spawn draw r in [0, 100) gives: nine in ten are 2, the rest 4.
    public static int SpawnValue(int r)
    {
        return r < 90 ? 2 : 4;
    }

    public int CountEmpty()
    {
        int empty = 0;
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
                if (values[x, y] == -1)
                    empty++;
        return empty;
    }

    public void ClearMerged()
    {
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
                mergedThisMove[x, y] = false;
    }

    public void CopyValues()
    {
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
                scratchValues[x, y] = values[x, y];
    }

    // The traversal's start cell and steps: tiles nearest the wall they move toward come first.
    public void DirectionSetup(ref int x, ref int y, ref int stepX, ref int stepY, int direction)
    {
        switch (direction)
        {
            case 0:
                y = 0;
                stepY = 1;
                break;
            case 1:
                x = 3;
                stepX = -1;
                break;
            case 2:
                y = 3;
                stepY = -1;
                break;
            case 3:
                x = 0;
                stepX = 1;
                break;
        }
    }

    // Advances (x, y) to the next cell of the traversal; false once x has left the board.
    static bool NextCell(ref int x, ref int y, int stepX, int stepY)
    {
        y += stepY;
        if (y < 0 || y > 3)
        {
            x += stepX;
            y = y < 0 ? 3 : 0;
        }
        return x >= 0 && x <= 3;
    }

    BoardCell StepOf(int direction)
    {
        return new BoardCell(directionTable[direction, 0], directionTable[direction, 1]);
    }

    static bool Inside(int x, int y)
    {
        return x >= 0 && x <= 3 && y >= 0 && y <= 3;
    }

    // Where the tile at (x, y) of the grid ends up: the last empty cell before a wall or an
    // obstacle, an equal tile not yet merged this move, or (x, y) itself.
    public BoardCell FindDestination(int[,] grid, int x, int y, BoardCell step)
    {
        BoardCell result = new BoardCell(0, 0);
        int cx = x, cy = y;
        for (int rounds = 0; rounds <= RoundLimit; rounds++)
        {
            cx += step.x;
            cy += step.y;
            if (!Inside(cx, cy))
            {
                cx -= step.x;
                cy -= step.y;
                break;
            }
            if (grid[cx, cy] < 0)
                continue;
            if (grid[cx, cy] == grid[x, y] && !mergedThisMove[cx, cy])
                break;
            cx -= step.x;
            cy -= step.y;
            break;
        }
        result.x = cx;
        result.y = cy;
        return result;
    }

    public void Move()
    {
        int d = currentDirection;
        ClearMerged();
        BoardCell step = StepOf(d);
        int x = 0, y = 0, stepX = 1, stepY = 1;
        DirectionSetup(ref x, ref y, ref stepX, ref stepY, d);
        for (int rounds = 0; rounds <= RoundLimit; rounds++)
        {
            if (values[x, y] != -1)
            {
                BoardCell dest = FindDestination(values, x, y, step);
                if (dest.x != x || dest.y != y)
                {
                    if (values[x, y] == values[dest.x, dest.y])
                    {
                        mergedThisMove[dest.x, dest.y] = true;
                        StartCoroutine(MergeSlideRoutine(tiles[x, y], dest.x, dest.y));
                        StartCoroutine(MergeScoreRoutine(dest.x, dest.y, values[dest.x, dest.y] << 1));
                        values[x, y] = -1;
                        tiles[x, y] = null;
                    }
                    else if (values[dest.x, dest.y] == -1)
                    {
                        values[dest.x, dest.y] = values[x, y];
                        tiles[dest.x, dest.y] = tiles[x, y];
                        values[x, y] = -1;
                        tiles[x, y] = null;
                        StartCoroutine(SlideRoutine(tiles[dest.x, dest.y], dest.x, dest.y));
                    }
                }
            }
            if (!NextCell(ref x, ref y, stepX, stepY))
                break;
        }
    }

    public bool CanMove(int d)
    {
        ClearMerged();
        CopyValues();
        BoardCell step = StepOf(d);
        int x = 0, y = 0, stepX = 1, stepY = 1;
        DirectionSetup(ref x, ref y, ref stepX, ref stepY, d);
        for (int rounds = 0; rounds <= RoundLimit; rounds++)
        {
            if (scratchValues[x, y] != -1)
            {
                BoardCell dest = FindDestination(scratchValues, x, y, step);
                if ((dest.x != x || dest.y != y) &&
                    (scratchValues[x, y] == scratchValues[dest.x, dest.y] || values[dest.x, dest.y] == -1))
                    return true;
            }
            if (!NextCell(ref x, ref y, stepX, stepY))
                break;
        }
        return false;
    }

    // A cell centre relative to the board: the columns centred on X = 0, the rows on Y = 0; lower
    // rows lie nearer the camera.
    public Vector3 CellPosition(int x, int y)
    {
        float s = Layout.unitsPerPixel;
        return new Vector3((-1.5f * cellPitchX + x * cellPitchX) * s, (1.5f * cellPitchY - y * cellPitchY) * s,
                           -0.1f * (y - 4));
    }
}
