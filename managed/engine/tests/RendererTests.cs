// Renderers from scripts (on the host's stand-in renderer): material slots, instances and the
// 16-bit sorting order.
using System;

namespace QuarnEngine.Tests
{
    public class RendererTests
    {
        const int StandInRendererClassID = 228;

        static Renderer NewRenderer(string name)
        {
            Transform owner = Native.NewTransform(name, null);
            return (Renderer)Native.AddComponent(owner, StandInRendererClassID);
        }

        [Test]
        public void MaterialGivesOneInstanceOfTheSharedMaterial()
        {
            Renderer renderer = NewRenderer("Shown");
            Material shared = new Material(Shader.Find("Diffuse"));
            shared.name = "Paint";
            renderer.sharedMaterials = new Material[] { shared };
            Check.True(renderer.sharedMaterial == shared, "the shared slot");
            Material first = renderer.material;
            Check.True(first == renderer.material, "one instance");
            Check.Equal("Paint (Instance)", first.name, "instance name");
            Check.True(first != shared, "not the shared material");
            Check.True(renderer.sharedMaterial == first, "the slot now holds the instance");

            renderer.sharedMaterials = new Material[] { shared, shared, null };
            Check.Equal(3, renderer.materials.Length, "three slots give three materials");
            Check.Equal(3, renderer.sharedMaterials.Length, "and keep three");
            NullReferenceException e = Check.Throws<NullReferenceException>(() => renderer.sharedMaterials = null, "null array");
            Check.Equal("material array is null", e.Message, "its message");
            Check.Equal(3, renderer.sharedMaterials.Length, "unchanged");
            Native.DestroyGameObject(renderer);
        }

        [Test]
        public void SortingOrderKeepsSixteenBits()
        {
            Renderer renderer = NewRenderer("Sorted");
            int[] cases = { 70000, 4464, -1, -1, 32767, 32767, 32768, -32768 };
            for (int i = 0; i < cases.Length; i += 2)
            {
                renderer.sortingOrder = cases[i];
                Check.Equal(cases[i + 1], renderer.sortingOrder, "sortingOrder " + cases[i]);
            }
            Check.True(renderer.enabled, "enabled by default");
            renderer.enabled = false;
            Check.False(renderer.enabled, "disabled");
            Native.DestroyGameObject(renderer);
        }
    }
}
