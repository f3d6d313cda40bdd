using QuarnEngine;
using QuarnEngine.Tests;

namespace GameTests
{
    public class BoardTests
    {
        // The cell at index i (0 at the wall) of line `line` for a move in direction d.
        static void CellOf(int d, int line, int i, out int x, out int y)
        {
            x = d == 3 ? i : d == 1 ? 3 - i : line;
            y = d == 0 ? i : d == 2 ? 3 - i : line;
        }

        [Test]
        public void EachRowOfTheTableMovesTheSameWayInAllFourDirections()
        {
            // From the wall the tiles move toward: before, after, score gained.
            int[][] rows =
            {
                new[] { 2, 2, 2, -1 }, new[] { 4, 2, -1, -1 }, new[] { 4 },
                new[] { 2, 2, 4, -1 }, new[] { 4, 4, -1, -1 }, new[] { 4 },
                new[] { 4, 4, 4, 4 }, new[] { 8, 8, -1, -1 }, new[] { 16 },
                new[] { 2, -1, -1, 2 }, new[] { 4, -1, -1, -1 }, new[] { 4 },
            };
            string[] names = { "up", "right", "down", "left" };
            for (int r = 0; r < rows.Length; r += 3)
                for (int d = 0; d < 4; d++)
                    for (int line = 0; line < 4; line += 3)
                        using (BoardFixture f = new BoardFixture())
                        {
                            int[] cells = new int[16];
                            for (int i = 0; i < 16; i++)
                                cells[i] = -1;
                            int x, y;
                            for (int i = 0; i < 4; i++)
                            {
                                CellOf(d, line, i, out x, out y);
                                cells[y * 4 + x] = rows[r][i];
                            }
                            f.Set(cells);
                            string what = string.Join(" ", System.Array.ConvertAll(rows[r], v => v.ToString())) + " " + names[d] +
                                          " line " + line;
                            Check.True(f.board.CanMove(d), what + ": can move");
                            f.board.currentDirection = d;
                            f.board.Move();
                            for (int i = 0; i < 4; i++)
                            {
                                CellOf(d, line, i, out x, out y);
                                Check.Equal(rows[r + 1][i], f.board.values[x, y], what + ": cell " + i + " from the wall");
                            }
                            Check.Equal(rows[r + 2][0], GameGlobals.score, what + ": score");
                            Check.Equal(System.Array.FindAll(rows[r + 1], v => v != -1).Length, 16 - f.board.CountEmpty(),
                                        what + ": no other cell changed");
                        }
        }

        [Test]
        public void AFullBoardWithoutPairsCannotMoveAndOnePairIsEnough()
        {
            int[] stuck = { 2, 4, 8, 16, 32, 64, 128, 256, 2, 4, 8, 16, 32, 64, 128, 256 };
            using (BoardFixture f = new BoardFixture())
            {
                f.Set(stuck);
                string before = f.Cells();
                for (int d = 0; d < 4; d++)
                {
                    Check.False(f.board.CanMove(d), "no move in direction " + d);
                    f.board.currentDirection = d;
                    f.board.Move();
                    Check.Equal(before, f.Cells(), "Move changes nothing in direction " + d);
                }
                Check.Equal(0, GameGlobals.score, "no score");
            }
            using (BoardFixture f = new BoardFixture())
            {
                int[] pair = (int[])stuck.Clone();
                pair[1] = 2;  // (1, 0) now equals its left neighbour (0, 0): the only pair
                f.Set(pair);
                string before = f.Cells();
                Check.True(f.board.CanMove(3), "left merges the pair");
                Check.True(f.board.CanMove(1), "right too");
                Check.False(f.board.CanMove(0), "up has no pair");
                Check.False(f.board.CanMove(2), "down neither");
                Check.Equal(before, f.Cells(), "the test changes no cell");
            }
        }

        [Test]
        public void CellPositionsCentreTheBoardAndLowerRowsLieNearer()
        {
            using (BoardFixture f = new BoardFixture())
            {
                Vector3[] expected = { new Vector3(-333.9f, 436.05f, 0.4f), new Vector3(333.9f, -436.05f, 0.1f),
                                       new Vector3(-111.3f, -145.35f, 0.2f) };
                int[][] cells = { new[] { 0, 0 }, new[] { 3, 3 }, new[] { 1, 2 } };
                for (int i = 0; i < cells.Length; i++)
                {
                    Vector3 p = f.board.CellPosition(cells[i][0], cells[i][1]);
                    string what = "cell (" + cells[i][0] + ", " + cells[i][1] + ") at " + p;
                    Check.True(Mathf.Abs(p.x - expected[i].x) < 1e-3f && Mathf.Abs(p.y - expected[i].y) < 1e-3f &&
                               Mathf.Abs(p.z - expected[i].z) < 1e-6f, what);
                }
                Layout.unitsPerPixel = 0.5f;
                Check.True(Mathf.Abs(f.board.CellPosition(0, 0).x + 166.95f) < 1e-3f, "x and y scale with the layout");
                Check.True(Mathf.Abs(f.board.CellPosition(0, 0).z - 0.4f) < 1e-6f, "z does not");
            }
        }

        [Test]
        public void NineInTenSpawnsAreTwos()
        {
            Check.Equal(2, GameBoard.SpawnValue(0), "r = 0");
            Check.Equal(2, GameBoard.SpawnValue(89), "r = 89");
            Check.Equal(4, GameBoard.SpawnValue(90), "r = 90");
            Check.Equal(4, GameBoard.SpawnValue(99), "r = 99");
        }

        static string Spawned(int seed)
        {
            using (BoardFixture f = new BoardFixture())
            {
                QuarnEngine.Random.seed = seed;
                f.board.Spawn(2);
                return f.Cells();
            }
        }

        [Test]
        public void SeededStartsDrawXThenYRedrawAndThenTheValue()
        {
            Check.Equal("-1,-1,-1,-1,-1,-1,2,-1,-1,-1,2,-1,-1,-1,-1,-1", Spawned(0), "seed 0: 2 at (2, 2), then 2 at (2, 1)");
            Check.Equal("-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,4,2,-1,-1,-1", Spawned(42), "seed 42: 4 at (3, 2), then 2 at (0, 3)");

            // The draws behind seed 42: x, y, r for the first tile; the second tile's first cell is
            // the first one again and is drawn anew (x first).
            QuarnEngine.Random.seed = 42;
            int[] draws = { QuarnEngine.Random.Range(0, 4), QuarnEngine.Random.Range(0, 4), QuarnEngine.Random.Range(0, 100),
                            QuarnEngine.Random.Range(0, 4), QuarnEngine.Random.Range(0, 4), QuarnEngine.Random.Range(0, 4),
                            QuarnEngine.Random.Range(0, 4) };
            Check.True(draws[0] == 3 && draws[1] == 2 && draws[2] >= 90, "first tile: 4 at (3, 2)");
            Check.True(draws[3] == 3 && draws[4] == 2, "the second tile's first cell is taken");
            Check.True(draws[5] == 0 && draws[6] == 3, "redrawn to (0, 3)");
        }

        [Test]
        public void TwoTilesSpawnOnDistinctCellsAndAFullBoardTakesNone()
        {
            for (int seed = 1; seed <= 40; seed++)
            {
                string cells = Spawned(seed);
                string[] parts = cells.Split(',');
                int tiles = 0;
                foreach (string p in parts)
                    if (p != "-1")
                    {
                        tiles++;
                        Check.True(p == "2" || p == "4", "seed " + seed + ": a 2 or a 4, not " + p);
                    }
                Check.Equal(2, tiles, "seed " + seed + ": two tiles on distinct cells: " + cells);
            }
            using (BoardFixture f = new BoardFixture())
            {
                f.Set(2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 2);
                string before = f.Cells();
                f.board.Spawn(1);
                Check.Equal(before, f.Cells(), "a full board takes no tile");
            }
        }

        [Test]
        public void SeedAndBoardSwitchesParse()
        {
            int v;
            string[][] good = { new[] { "7", "7" }, new[] { "-3", "-3" }, new[] { "0x2A", "42" }, new[] { "-0x10", "-16" },
                                new[] { "0xFFFFFFFF", "-1" } };
            foreach (string[] g in good)
            {
                Check.True(GameSwitches.ParseInt(g[0], out v), g[0]);
                Check.Equal(int.Parse(g[1]), v, g[0]);
            }
            foreach (string bad in new[] { "", "x", "0x", "1.5", "99999999999" })
                Check.False(GameSwitches.ParseInt(bad, out v), "'" + bad + "' is no int");
            try
            {
                GameSwitches.SetArgumentsForTesting(new[] { "player", "-GAME-SEED", "-12", "-start-game" });
                int seed;
                Check.True(GameSwitches.TryGetSeed(out seed) && seed == -12, "a negative seed after the switch");
                Check.True(GameSwitches.TakeStartGame(), "start-game once");
                Check.False(GameSwitches.TakeStartGame(), "and only once");
                Check.True(GameSwitches.StartBoard() == null, "no board given");
                GameSwitches.SetArgumentsForTesting(new[] { "player", "-game-board", "2,4,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,1024" });
                int[] cells = GameSwitches.StartBoard();
                Check.True(cells != null && cells[0] == 2 && cells[1] == 4 && cells[15] == 1024, "sixteen cells");
                CapturedLog log = CapturedLog.Of(() =>
                {
                    GameSwitches.SetArgumentsForTesting(new[] { "player", "-game-board", "2,3" });
                    Check.True(GameSwitches.StartBoard() == null, "too few cells");
                });
                Check.Equal(1, log.Texts.Length, "warned");
            }
            finally
            {
                GameSwitches.SetArgumentsForTesting(null);
            }
        }
    }
}
