using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A material: its shader and its colour and texture properties, by property name or ID.
    public class Material : Object
    {
        const string MainColorName = "_Color";
        const string MainTextureName = "_MainTex";

        public Material(Shader shader)
        {
            Internal_CreateWithShader(this, shader);
        }

        public Material(Material source)
        {
            Internal_CreateWithMaterial(this, source);
        }

        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Color color
        {
            get { return GetColor(MainColorName); }
            set { SetColor(MainColorName, value); }
        }

        public Texture mainTexture
        {
            get { return GetTexture(MainTextureName); }
            set { SetTexture(MainTextureName, value); }
        }

        public Vector2 mainTextureOffset
        {
            set { SetTextureOffset(MainTextureName, value); }
        }

        public Vector2 mainTextureScale
        {
            set { SetTextureScale(MainTextureName, value); }
        }

        public void SetColor(string propertyName, Color color)
        {
            SetColor(Shader.PropertyToID(propertyName), color);
        }

        public void SetColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetColor(this, nameID, ref color);
        }

        public void SetColor(string propertyName, float r, float g, float b, float a)
        {
            SetColor(propertyName, new Color(r, g, b, a));
        }

        public Color GetColor(string propertyName)
        {
            return GetColor(Shader.PropertyToID(propertyName));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor(int nameID);

        public void SetTexture(string propertyName, Texture texture)
        {
            SetTexture(Shader.PropertyToID(propertyName), texture);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int nameID, Texture texture);

        public Texture GetTexture(string propertyName)
        {
            return GetTexture(Shader.PropertyToID(propertyName));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(int nameID);

        public void SetTextureOffset(string propertyName, Vector2 offset)
        {
            INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset);
        }

        public void SetTextureScale(string propertyName, Vector2 scale)
        {
            INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale);
        }

        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyPropertiesFromMaterial(Material mat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithShader(Material mono, Shader shader);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithMaterial(Material mono, Material source);
    }
}
