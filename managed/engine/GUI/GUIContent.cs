using System.Runtime.InteropServices;

namespace QuarnEngine
{
    /// The text, image and tooltip of a GUI control. The controls fill the shared temporaries
    /// instead of allocating; EndGUI clears them after every pass.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        string m_Text = string.Empty;
        Texture m_Image;
        string m_Tooltip = string.Empty;

        /// The empty content.
        public static GUIContent none = new GUIContent("");
        static GUIContent s_Text = new GUIContent();
        static GUIContent s_Image = new GUIContent();
        static GUIContent s_TextImage = new GUIContent();

        /// An empty content.
        public GUIContent() {}

        /// A content of the text.
        public GUIContent(string text)
        {
            m_Text = text;
        }

        /// A content of the picture.
        public GUIContent(Texture image)
        {
            m_Image = image;
        }

        /// A copy.
        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        /// The text shown.
        public string text { get { return m_Text; } set { m_Text = value; } }
        /// The picture shown.
        public Texture image { get { return m_Image; } }
        /// The tooltip.
        public string tooltip { get { return m_Tooltip; } }

        internal int hash
        {
            get { return !string.IsNullOrEmpty(m_Text) ? m_Text.GetHashCode() * 37 : 0; }
        }

        internal static GUIContent Temp(string t)
        {
            s_Text.m_Text = t;
            return s_Text;
        }

        internal static GUIContent Temp(Texture i)
        {
            s_Image.m_Image = i;
            return s_Image;
        }

        internal static GUIContent Temp(string t, Texture i)
        {
            s_TextImage.m_Text = t;
            s_TextImage.m_Image = i;
            return s_TextImage;
        }

        internal static GUIContent[] Temp(string[] texts)
        {
            GUIContent[] result = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; i++)
                result[i] = new GUIContent(texts[i]);
            return result;
        }

        internal static GUIContent[] Temp(Texture[] images)
        {
            GUIContent[] result = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; i++)
                result[i] = new GUIContent(images[i]);
            return result;
        }

        internal static void ClearStaticCache()
        {
            s_Text.m_Text = null;
            s_Image.m_Image = null;
            s_TextImage.m_Text = null;
            s_TextImage.m_Image = null;
        }
    }
}
