// The particle system API: the alive test and playback of one system and of its tree of systems,
// and the start settings from scripts.
namespace QuarnEngine.Tests
{
    public class ParticleSystemTests
    {
        // A stopped system on a new game object, under parent when one is given.
        static ParticleSystem Stopped(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.parent = parent;
            ParticleSystem system = go.AddComponent<ParticleSystem>();
            Native.StopParticleSystem(system);
            return system;
        }

        [Test]
        public void AStoppedSystemIsAliveOncePlayed()
        {
            GameObject fresh = new GameObject("Fresh");
            ParticleSystem played = fresh.AddComponent<ParticleSystem>();
            Check.True(played.IsAlive(false), "a system added from code plays on awake");

            ParticleSystem system = Stopped("One", null);
            Check.False(system.IsAlive(false), "stopped");
            system.Play(false);
            Check.True(system.IsAlive(false), "alive after Play, before any particle");
            Object.DestroyImmediate(fresh);
            Object.DestroyImmediate(system.gameObject);
        }

        [Test]
        public void PlayWithChildrenStopsAtAChildWithoutASystem()
        {
            ParticleSystem root = Stopped("Root", null);
            GameObject plain = new GameObject("Plain");
            plain.transform.parent = root.transform;
            ParticleSystem grandchild = Stopped("Grandchild", plain.transform);
            ParticleSystem child = Stopped("Child", root.transform);

            root.Play(true);
            Check.True(root.IsAlive(false), "the root plays");
            Check.True(child.IsAlive(false), "a child with a system plays");
            Check.False(grandchild.IsAlive(false), "a grandchild under a child without a system does not");

            Native.StopParticleSystem(root);
            Check.False(root.IsAlive(false), "the root alone is stopped");
            Check.True(root.IsAlive(true), "alive with children: the child lives");
            Native.StopParticleSystem(child);
            Check.False(root.IsAlive(true), "nothing in the tree lives");

            child.Play(false);
            Check.False(root.IsAlive(false), "Play without children starts only that system");
            Object.DestroyImmediate(root.gameObject);
        }

        [Test]
        public void StartSettingsFromScripts()
        {
            ParticleSystem system = Stopped("Settings", null);
            Check.Equal(1.0f, system.startSpeed, "default start speed");
            system.startSpeed = 3.5f;
            system.startSize = 0.25f;
            system.gravityModifier = 2.0f;
            system.enableEmission = false;
            Check.Equal(3.5f, system.startSpeed, "start speed");
            Check.Equal(0.25f, system.startSize, "start size");
            Check.Equal(2.0f, system.gravityModifier, "gravity modifier");
            Object.DestroyImmediate(system.gameObject);
        }
    }
}
