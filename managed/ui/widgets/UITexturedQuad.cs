using QuarnEngine;

/// A widget that draws one whole texture, or a rectangle of it, as a single quad without an atlas.
/// Given a texture but no material it makes a material of its own from a shader (not saved with the
/// scene) and owns it: the material goes when another one is set or when the widget is destroyed.
/// Snapping sizes it to the texture's pixels.
public class UITexturedQuad : UIWidget
{
    /// The shader of the material the quad makes for itself; null takes its material's shader, else the kit's texture shader (QuadShader).
    public Shader quadShader;
    /// The texture drawn; null draws the material's texture (MainTexture).
    public Texture quadTexture;
    Material ownMaterial;
    /// The rectangle of the texture drawn, in texture coordinates (0 to 1; the whole texture by default) (UVRect).
    public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
    bool creatingMaterial;
    int premultipliedState = -1;

    /// The rectangle of the texture drawn, in texture coordinates; setting another redraws the quad.
    public Rect UVRect
    {
        get { return uvRect; }
        set
        {
            if (uvRect != value)
            {
                uvRect = value;
                MarkChanged();
            }
        }
    }

    /// The shader of the quad's material (its material's, else the kit's texture shader); setting it also changes the material's shader.
    public Shader QuadShader
    {
        get
        {
            if (quadShader == null)
            {
                Material m = Material;
                if (m != null)
                    quadShader = m.shader;
                if (quadShader == null)
                    quadShader = Shader.Find(UIKitNames.TextureShaderName);
            }
            return quadShader;
        }
        set
        {
            if (quadShader != value)
            {
                quadShader = value;
                Material m = Material;
                if (m != null)
                    m.shader = value;
                premultipliedState = -1;
            }
        }
    }

    /// Whether the quad made its material itself (it goes with the quad).
    public bool HasOwnMaterial { get { return ownMaterial != null; } }
    internal Material OwnMaterial { get { return ownMaterial; } }

    /// Whether the material's shader blends premultiplied alpha, so the colour is premultiplied.
    public bool UsesPremultipliedAlpha
    {
        get
        {
            if (premultipliedState == -1)
            {
                Material m = Material;
                premultipliedState = m != null && m.shader != null && m.shader.name.Contains(UIKitNames.PremultipliedMarker) ? 1 : 0;
            }
            return premultipliedState == 1;
        }
    }

    /// Always true: the quad keeps the material it is given.
    public override bool RetainsMaterial() { return true; }

    /// The quad's material: one is made from QuadShader and the texture when none is set; setting another destroys the one the quad made.
    public override Material Material
    {
        get
        {
            if (!creatingMaterial && AssignedMaterial == null)
            {
                creatingMaterial = true;
                Texture tex = MainTexture;
                if (tex != null)
                {
                    if (quadShader == null)
                        quadShader = Shader.Find(UIKitNames.TextureShaderName);
                    ownMaterial = NewOwnMaterial(quadShader);
                    ownMaterial.mainTexture = tex;
                    base.Material = ownMaterial;
                    premultipliedState = 0;
                }
                creatingMaterial = false;
            }
            return AssignedMaterial;
        }
        set
        {
            if (ownMaterial != null && ownMaterial != value)
            {
                UIKitHelpers.DestroySafely(ownMaterial);
                ownMaterial = null;
            }
            base.Material = value;
            premultipliedState = -1;
        }
    }

    /// The texture drawn: quadTexture, else the material's; setting it gives the material the texture (making a material when there is none) and moves the quad to the matching batch.
    public override Texture MainTexture
    {
        get { return quadTexture != null ? quadTexture : base.MainTexture; }
        set
        {
            if (OwnerPanel != null && AssignedMaterial != null)
                OwnerPanel.Unregister(this);
            if (AssignedMaterial == null)
            {
                ownMaterial = NewOwnMaterial(QuadShader);
                AssignedMaterial = ownMaterial;
            }
            OwnerPanel = null;
            AssignedTexture = value;
            quadTexture = value;
            AssignedMaterial.mainTexture = value;
            if (enabled)
                AttachToPanel();
        }
    }

    static Material NewOwnMaterial(Shader shader)
    {
        Material m = new Material(shader);
        m.hideFlags = HideFlags.DontSave;
        return m;
    }

    /// Appends the one quad over the widget's unit square (x 0 to 1, y 0 to -1) with the texture rectangle and the colour (premultiplied when the shader wants it).
    public override void FillGeometry(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors)
    {
        Color c = Color;
        c.a *= PanelAlpha;
        if (UsesPremultipliedAlpha)
            c = UIKitHelpers.PremultiplyAlpha(c);
        Color32 c32 = c;
        positions.Add(new Vector3(1f, 0f, 0f));
        positions.Add(new Vector3(1f, -1f, 0f));
        positions.Add(new Vector3(0f, -1f, 0f));
        positions.Add(new Vector3(0f, 0f, 0f));
        texCoords.Add(new Vector2(uvRect.xMax, uvRect.yMax));
        texCoords.Add(new Vector2(uvRect.xMax, uvRect.yMin));
        texCoords.Add(new Vector2(uvRect.xMin, uvRect.yMin));
        texCoords.Add(new Vector2(uvRect.xMin, uvRect.yMax));
        for (int i = 0; i < 4; ++i)
            colors.Add(c32);
    }

    /// Sizes the quad to the texture rectangle's pixels and snaps it onto whole pixels.
    public override void SnapToPixels()
    {
        Texture tex = MainTexture;
        if (tex != null)
            GetCachedTransform().localScale = new Vector3(tex.width * uvRect.width, tex.height * uvRect.height, 1f);
        base.SnapToPixels();
    }

    /// Destroys the material the quad made and leaves its panel.
    protected override void OnDestroy()
    {
        UIKitHelpers.DestroySafely(ownMaterial);
        ownMaterial = null;
        base.OnDestroy();
    }
}
