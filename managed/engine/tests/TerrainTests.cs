// The Terrain behaviour: enabling places its terrain in the scene as the active one, disabling
// takes it out again.
namespace QuarnEngine.Tests
{
    public class TerrainTests
    {
        [Test]
        public void AnEnabledTerrainIsActiveAndADisabledOneIsGone()
        {
            GameObject first = new GameObject("First ground");
            Terrain a = first.AddComponent<Terrain>();
            Check.True(Terrain.activeTerrain == a, "the enabled terrain is active");
            GameObject second = new GameObject("Second ground");
            Terrain b = second.AddComponent<Terrain>();
            Check.True(Terrain.activeTerrain == b, "the last one enabled is active");
            b.enabled = false;
            Check.True(Terrain.activeTerrain == null, "disabled, it is gone");
            a.enabled = false;
            a.enabled = true;
            Check.True(Terrain.activeTerrain == a, "enabled again");
            Check.Equal(0f, a.SampleHeight(Vector3.zero), "no terrain data: no height");
            Native.DestroyGameObject(a);
            Native.DestroyGameObject(b);
            Check.True(Terrain.activeTerrain == null, "destroyed, it is gone");
        }
    }
}
