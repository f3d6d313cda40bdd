using QuarnEngine;

namespace QuarnFuzz
{
    // GUISkinReadFuzz: a skin whose stored fields (the twenty built-in styles, the custom styles,
    // the text-editing settings, the font reference) come from the fuzz input is indexed again and
    // every style it holds is looked up by name, measured. Everything must end without
    // an exception.
    public static class GUISkinDriver
    {
        static readonly GUIContent[] contents = {
            GUIContent.none, new GUIContent("Ag"), new GUIContent("two\nlines of text that wrap"),
        };

        public static GUISkin Create()
        {
            return ScriptableObject.CreateInstance<GUISkin>();
        }

        // The seed corpus (ScriptFuzzHost.h, WriteSeedsIfAsked): 0 a fresh skin; 1 a skin whose
        // button has margins, padding, a fixed height and word wrap, with two custom styles (one
        // named like a built-in style) and its own settings; null after them.
        public static object[] Seed(int n)
        {
            if (n > 1)
                return null;
            GUISkin skin = Create();
            if (n == 1)
            {
                GUIStyle button = new GUIStyle();
                button.name = "button";
                button.margin.left = 4;
                button.margin.right = 6;
                button.padding.top = 2;
                button.padding.bottom = 3;
                button.stretchWidth = true;
                button.fontSize = 13;
                button.alignment = TextAnchor.MiddleCenter;
                button.normal.textColor = new Color(0.2f, 0.4f, 0.6f, 1f);
                skin.button = button;
                GUIStyle custom = new GUIStyle();
                custom.name = "custom";
                custom.stretchHeight = true;
                GUIStyle label = new GUIStyle();
                label.name = "Label";
                skin.customStyles = new GUIStyle[] { custom, label, null };
            }
            return new object[] { skin };
        }

        public static void Exercise(GUISkin skin)
        {
            // Setting the custom styles indexes the skin again, as a loaded skin is.
            skin.customStyles = skin.customStyles;
            Use(skin.FindStyle("box"));
            Use(skin.FindStyle("custom"));
            Use(skin.FindStyle(""));
            foreach (GUIStyle style in skin)
            {
                Use(style);
                Use(skin.FindStyle(style.name));
            }
            GUIStyle[] custom = skin.customStyles;
            if (custom != null)
                foreach (GUIStyle style in custom)
                    Use(style);
            GUISettings settings = skin.settings;
            if (settings != null)
                sink += settings.cursorFlashSpeed + settings.cursorColor.r + settings.selectionColor.g;
            Object.DestroyImmediate(skin);
        }

        // What the measurements give is kept, so none of them is skipped.
        static float sink;

        static void Use(GUIStyle style)
        {
            if (style == null)
                return;
            sink += style.ToString().Length + style.lineHeight + (style.heightDependsOnWidth ? 1 : 0);
            sink += style.contentOffset.x + style.margin.horizontal + style.padding.Remove(new Rect(0, 0, 40, 20)).width;
            foreach (GUIContent content in contents)
            {
                float min, max;
                style.CalcMinMaxWidth(content, out min, out max);
                sink += style.CalcSize(content).x + style.CalcHeight(content, 30f) + min + max;
            }
        }
    }
}
