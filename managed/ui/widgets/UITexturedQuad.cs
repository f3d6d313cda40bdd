using QuarnEngine;

/// A widget that draws one whole texture, or a rectangle of it, as a single quad without an atlas.
/// Given a texture but no material it makes a material of its own from a shader (not saved with the
/// scene) and owns it: the material goes when another one is set or when the widget is destroyed.
/// Snapping sizes it to the texture's pixels.
public class UITexturedQuad : UIWidget
{
    public Shader quadShader;
    public Texture quadTexture;
    Material ownMaterial;
    public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
    bool creatingMaterial;
    int premultipliedState = -1;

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

    public bool HasOwnMaterial { get { return ownMaterial != null; } }
    internal Material OwnMaterial { get { return ownMaterial; } }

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

    public override bool RetainsMaterial() { return true; }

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

    public override void SnapToPixels()
    {
        Texture tex = MainTexture;
        if (tex != null)
            GetCachedTransform().localScale = new Vector3(tex.width * uvRect.width, tex.height * uvRect.height, 1f);
        base.SnapToPixels();
    }

    protected override void OnDestroy()
    {
        UIKitHelpers.DestroySafely(ownMaterial);
        ownMaterial = null;
        base.OnDestroy();
    }
}
