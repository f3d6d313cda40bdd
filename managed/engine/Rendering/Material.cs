using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A material: its shader and its colour and texture properties, by property name or ID.
    public class Material : Object
    {
        const string MainColorName = "_Color";
        const string MainTextureName = "_MainTex";

        /// A new material drawn with the shader.
        public Material(Shader shader)
        {
            Internal_CreateWithShader(this, shader);
        }

        /// A new material with the shader and properties of source.
        public Material(Material source)
        {
            Internal_CreateWithMaterial(this, source);
        }

        /// The shader the material draws with.
        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The main colour, the property "_Color".
        public Color color
        {
            get { return GetColor(MainColorName); }
            set { SetColor(MainColorName, value); }
        }

        /// The main texture, the property "_MainTex".
        public Texture mainTexture
        {
            get { return GetTexture(MainTextureName); }
            set { SetTexture(MainTextureName, value); }
        }

        /// The offset of the main texture's coordinates.
        public Vector2 mainTextureOffset
        {
            set { SetTextureOffset(MainTextureName, value); }
        }

        /// The scale of the main texture's coordinates.
        public Vector2 mainTextureScale
        {
            set { SetTextureScale(MainTextureName, value); }
        }

        /// Sets the colour property of that name.
        public void SetColor(string propertyName, Color color)
        {
            SetColor(Shader.PropertyToID(propertyName), color);
        }

        /// Sets the colour property of that ID (Shader.PropertyToID).
        public void SetColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetColor(this, nameID, ref color);
        }

        /// Sets the colour property of that name to (r, g, b, a).
        public void SetColor(string propertyName, float r, float g, float b, float a)
        {
            SetColor(propertyName, new Color(r, g, b, a));
        }

        /// The colour property of that name.
        public Color GetColor(string propertyName)
        {
            return GetColor(Shader.PropertyToID(propertyName));
        }

        /// The colour property of that ID (Shader.PropertyToID).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor(int nameID);

        /// Sets the texture property of that name.
        public void SetTexture(string propertyName, Texture texture)
        {
            SetTexture(Shader.PropertyToID(propertyName), texture);
        }

        /// Sets the texture property of that ID (Shader.PropertyToID).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int nameID, Texture texture);

        /// The texture property of that name.
        public Texture GetTexture(string propertyName)
        {
            return GetTexture(Shader.PropertyToID(propertyName));
        }

        /// The texture property of that ID (Shader.PropertyToID).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(int nameID);

        /// Sets the offset of the named texture property's coordinates.
        public void SetTextureOffset(string propertyName, Vector2 offset)
        {
            INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset);
        }

        /// Sets the scale of the named texture property's coordinates.
        public void SetTextureScale(string propertyName, Vector2 scale)
        {
            INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale);
        }

        /// The material's place in the drawing order.
        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Takes over every property value of mat.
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
