using QuarnEngine;

namespace QuarnUI.Tests
{
    // A widget that draws one plain quad over its whole extent, in the kit's corner order
    // (top-right, bottom-right, bottom-left, top-left).
    public class UITestQuad : UIWidget
    {
        public override void FillGeometry(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors)
        {
            positions.Add(new Vector3(1f, 0f, 0f));
            positions.Add(new Vector3(1f, -1f, 0f));
            positions.Add(new Vector3(0f, -1f, 0f));
            positions.Add(new Vector3(0f, 0f, 0f));
            texCoords.Add(new Vector2(1f, 1f));
            texCoords.Add(new Vector2(1f, 0f));
            texCoords.Add(new Vector2(0f, 0f));
            texCoords.Add(new Vector2(0f, 1f));
            Color32 c = Color;
            for (int i = 0; i < 4; ++i)
                colors.Add(c);
        }
    }

    public static class UIFixtures
    {
        public static Material Material(string name)
        {
            Material m = new Material(Shader.Find("Quarn/UI"));
            m.name = name;
            return m;
        }

        // An atlas of the material with a 32 x 32 framed sprite "button" (8 px borders) at the
        // top-left of its texture.
        public static UISpriteAtlas ButtonAtlas(Material m)
        {
            UISpriteAtlas atlas = new GameObject("atlas").AddComponent<UISpriteAtlas>();
            atlas.AtlasMaterial = m;
            UISpriteRecord r = new UISpriteRecord();
            r.recordName = "button";
            r.outerArea = new Rect(0f, 0f, 32f, 32f);
            r.innerArea = new Rect(8f, 8f, 16f, 16f);
            atlas.SpriteRecords.Add(r);
            return atlas;
        }

        public static T Widget<T>(GameObject parent, string name, Material material, int depth) where T : UIWidget
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            go.transform.localScale = new Vector3(100f, 100f, 1f);
            T w = go.AddComponent<T>();
            w.Depth = depth;
            w.Material = material;
            return w;
        }

        public static UIList<Vector3> Quads(int vertices, out UIList<Vector2> uv, out UIList<Color32> colors)
        {
            UIList<Vector3> p = new UIList<Vector3>();
            uv = new UIList<Vector2>();
            colors = new UIList<Color32>();
            for (int i = 0; i < vertices; ++i)
            {
                p.Add(new Vector3(i, 0f, 0f));
                uv.Add(Vector2.zero);
                colors.Add(new Color32(255, 255, 255, 255));
            }
            return p;
        }

        public static string Join(int[] values)
        {
            string s = "";
            for (int i = 0; values != null && i < values.Length; ++i)
                s += (i > 0 ? "," : "") + values[i];
            return s;
        }
    }
}
