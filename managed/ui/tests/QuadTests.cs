using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class QuadTests
    {
        [Test]
        public void ATexturedQuadOwnsItsMaterialAndSnapsToTheTexture()
        {
            GameObject top = new GameObject("quad root");
            Texture2D tex = new Texture2D(256, 128);
            Material outside = new Material(Shader.Find("Quarn/UI Premultiplied"));
            try
            {
                top.AddComponent<UIDrawPanel>();
                GameObject go = new GameObject("quad");
                go.transform.parent = top.transform;
                UITexturedQuad quad = go.AddComponent<UITexturedQuad>();
                Check.True(quad.Material == null, "no texture: no material");
                Check.False(quad.HasOwnMaterial, "nothing made");

                quad.quadTexture = tex;
                Material own = quad.Material;
                Check.True(own != null && quad.HasOwnMaterial, "made from the texture");
                Check.Equal(UIKitNames.TextureShaderName, own.shader.name, "with the plain UI shader");
                Check.True(own.mainTexture == tex, "showing the texture");
                Check.False(quad.UsesPremultipliedAlpha, "plain alpha");
                Check.True(ReferenceEquals(own, quad.Material), "made once");

                quad.UVRect = new Rect(0f, 0f, 0.5f, 0.5f);
                quad.SnapToPixels();
                Check.True(go.transform.localScale == new Vector3(128f, 64f, 1f), "half the texture each way: " + go.transform.localScale);

                quad.Panel.LateUpdate();
                Check.False(quad.IsDirty, "built");
                quad.UVRect = new Rect(0f, 0f, 0.5f, 0.5f);
                Check.False(quad.IsDirty, "the same rectangle marks nothing");
                quad.UVRect = new Rect(0.25f, 0f, 0.5f, 0.5f);
                Check.True(quad.IsDirty, "a new one does");

                // Texture coordinates follow the rectangle, corners in the kit's order.
                UIList<Vector3> p = new UIList<Vector3>();
                UIList<Vector2> uv = new UIList<Vector2>();
                UIList<Color32> c = new UIList<Color32>();
                quad.FillGeometry(p, uv, c);
                Check.Equal(4, p.count, "one quad");
                Check.True(uv[0] == new Vector2(0.75f, 0.5f) && uv[2] == new Vector2(0.25f, 0f), "uv corners: " + uv[0] + " " + uv[2]);

                quad.Material = outside;
                Native.RunDelayedCalls();
                Check.True(own == null, "the own material is destroyed");
                Check.False(quad.HasOwnMaterial, "and forgotten");
                Check.True(quad.UsesPremultipliedAlpha, "tested again on the new shader");
            }
            finally
            {
                Object.DestroyImmediate(top);
                Object.DestroyImmediate(outside);
                Object.DestroyImmediate(tex);
                Native.RunDelayedCalls();
            }
        }

        [Test]
        public void SettingTheTextureMakesAMaterialAndDestroyingTheQuadFreesIt()
        {
            GameObject top = new GameObject("quad root");
            Texture2D tex = new Texture2D(8, 8);
            try
            {
                top.AddComponent<UIDrawPanel>();
                GameObject go = new GameObject("quad");
                go.transform.parent = top.transform;
                UITexturedQuad quad = go.AddComponent<UITexturedQuad>();
                quad.MainTexture = tex;
                Material own = quad.Material;
                Check.True(own != null && own.mainTexture == tex && quad.HasOwnMaterial, "made by the texture setter");
                Check.True(quad.MainTexture == tex, "the texture");
                Object.DestroyImmediate(go);
                Native.RunDelayedCalls();
                Check.True(own == null, "destroyed with the widget");
            }
            finally
            {
                Object.DestroyImmediate(top);
                Object.DestroyImmediate(tex);
            }
        }
    }
}
