// Materials, shaders and lights from scripts: creation, main colour and texture, property IDs,
// copying, and the light's clamped intensity.
using System;

namespace QuarnEngine.Tests
{
    public class MaterialTests
    {
        [Test]
        public void ShadersAreFoundByNameAndPropertyNamesHaveIDs()
        {
            Shader diffuse = Shader.Find("Diffuse");
            Check.True(diffuse != null, "the shipped Diffuse shader");
            Check.Equal("Diffuse", diffuse.name, "its name");
            Check.True(Shader.Find("No Such Shader") == null, "an unknown name");
            Check.Equal(-1, Shader.PropertyToID(null), "null");
            Check.Equal(Shader.PropertyToID("_Color"), Shader.PropertyToID("_Color"), "one ID per name");
            Check.True(Shader.PropertyToID("_Color") != Shader.PropertyToID("_MainTex"), "distinct names");
        }

        [Test]
        public void MaterialsKeepMainColourAndTexture()
        {
            Material material = new Material(Shader.Find("Diffuse"));
            Check.Equal("Diffuse", material.name, "named after its shader");
            Check.Equal("Diffuse", material.shader.name, "its shader");
            material.color = Color.green;
            Check.Equal(Color.green, material.GetColor("_Color"), "main colour by name");
            Check.Equal(Color.green, material.GetColor(Shader.PropertyToID("_Color")), "by ID");
            Texture2D texture = new Texture2D(2, 2);
            material.mainTexture = texture;
            Check.True(material.GetTexture("_MainTex") == texture, "main texture");
            material.mainTexture = null;
            Check.True(material.mainTexture == null, "cleared");

            Material copy = new Material(material);
            Check.Equal(Color.green, copy.color, "a copy keeps the colour");
            Check.Throws<NullReferenceException>(() => new Material((Shader)null), "a null shader");
        }

        [Test]
        public void CopyingFromADestroyedMaterialLogs()
        {
            Material material = new Material(Shader.Find("Diffuse"));
            Material gone = new Material(Shader.Find("Diffuse"));
            gone.color = Color.red;
            material.color = new Color(0f, 0f, 1f, 1f);
            Native.DestroyObject(gone);
            CapturedLog log = CapturedLog.Of(() => material.CopyPropertiesFromMaterial(gone));
            Check.True(log.Only("Trying to copy properties from null material."), "destroyed source");
            Check.Equal(new Color(0f, 0f, 1f, 1f), material.color, "unchanged");
        }

        [Test]
        public void LightIntensityStaysWithinZeroToEight()
        {
            Transform owner = Native.NewTransform("Lamp", null);
            Light light = (Light)Native.AddComponent(owner, 108);
            float[] cases = { 10f, 8f, -1f, 0f, 2.5f, 2.5f };
            for (int i = 0; i < cases.Length; i += 2)
            {
                light.intensity = cases[i];
                Check.Equal(cases[i + 1], light.intensity, "intensity " + cases[i]);
            }
            light.color = Color.red;
            Check.Equal(Color.red, light.color, "colour");
            Native.DestroyGameObject(owner);
        }
    }
}
