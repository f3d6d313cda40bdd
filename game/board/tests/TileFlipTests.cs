using QuarnEngine;
using QuarnEngine.Tests;

namespace GameTests
{
    public class TileFlipTests
    {
        // A tile as the prefabs make it: a four-vertex mesh on its filter, and the flip.
        static TileFlip Tile(Vector3[] corners)
        {
            GameObject tile = new GameObject("flipping tile");
            Mesh mesh = new Mesh();
            mesh.vertices = corners;
            tile.AddComponent<MeshFilter>().sharedMesh = mesh;
            TileFlip flip = tile.AddComponent<TileFlip>();
            flip.mesh = mesh;
            flip.speed = 3000f;
            for (int i = 0; i < 4; i++)
                flip.baseVertices[i] = new Vector3(corners[i].x, corners[i].y, flip.depth);
            return flip;
        }

        static void Frame(int sleepMilliseconds)
        {
            if (sleepMilliseconds > 0)
                System.Threading.Thread.Sleep(sleepMilliseconds);
            Native.UpdateTime();
            Native.RunDelayedCalls();
        }

        // The game-over bonus flips a tile in before its flip-out has ended (and a flip may start
        // during a flip in the other direction): the later flip wins and ends at rest, face-on after
        // a flip-in, edge-on after a flip-out, its mesh unskewed.
        [Test]
        public void AFlipStartedDuringAnotherEndsAtItsOwnEnd()
        {
            Vector3[] corners = { new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(-1f, 1f, 0f), new Vector3(1f, 1f, 0f) };
            // First flip, second flip, the angle the tile must rest at.
            object[][] cases =
            {
                new object[] { "out then in", true, 0f },
                new object[] { "in then out", false, 90f },
            };
            foreach (object[] c in cases)
            {
                string name = (string)c[0];
                bool outFirst = (bool)c[1];
                float rest = (float)c[2];
                TileFlip flip = Tile(corners);
                // Two frames at once: the first loop's first steps turn it by a hair, so it is
                // still under way when the second flip starts.
                Frame(0);
                Frame(0);
                if (outFirst)
                    flip.FlipOut();
                else
                    flip.FlipIn();
                Frame(0);
                if (outFirst)
                    flip.FlipIn();
                else
                    flip.FlipOut();
                for (int i = 0; i < 60; i++)
                    Frame(5);
                Check.Near(rest, flip.transform.eulerAngles.y, 0.01f, name + ": the tile rests at the second flip's end");
                Vector3[] now = flip.mesh.vertices;
                for (int i = 0; i < 4; i++)
                    Check.True(now[i] == flip.baseVertices[i], name + ": vertex " + i + " unskewed, " + now[i]);
                Frame(5);
                Check.Near(rest, flip.transform.eulerAngles.y, 0.01f, name + ": and stays there");
                Object.DestroyImmediate(flip.gameObject);
            }
        }
    }
}
