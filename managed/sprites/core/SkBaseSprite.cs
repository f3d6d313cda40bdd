using System.Collections.Generic;
using QuarnEngine;

/// What batches and tile maps ask of everything that draws from a sprite collection.
public interface SkCollectionClient
{
    /// True when the object draws from that collection, so that its rebuild must follow the
    /// collection's.
    bool DrawsFromCatalog(SkSpriteCatalog catalog);
    /// Builds the object again from its collections at once.
    void RebuildNow();
}

/// Told that a sprite's definition or scale changed.
public delegate void SkSpriteSwapped(SkBaseSprite sprite);

/// The base of every sprite kind: a collection and the index of the current definition in it, a
/// vertex colour, a geometry scale, the renderer's sorting order, the sprite-changed event and the
/// colliders built from the definition. Each change runs the cheapest sufficient build step of the
/// subclass, synchronously.
public abstract class SkBaseSprite : MonoBehaviour, SkCollectionClient
{
    /// The sprite collection the sprite draws from.
    public SkSpriteCatalog collection;
    /// The collection's platform instance the sprite draws from, resolved from collection.
    [System.NonSerialized] public SkSpriteCatalog catalogInstance;
    /// The 3D box collider the sprite fits, found or added when its definition asks for one.
    [System.NonSerialized] protected BoxCollider boxCollider;
    /// The mesh collider the sprite fills, found or added when its definition asks for one.
    [System.NonSerialized] protected MeshCollider meshCollider;
    /// The scaled collider points last given to the mesh collider.
    [System.NonSerialized] protected Vector3[] meshColliderPositions;
    /// The mesh made for the mesh collider.
    [System.NonSerialized] protected Mesh meshColliderMesh;
    [System.NonSerialized] Renderer cachedRenderer;
    /// The vertex colour the sprite is tinted with.
    public Color color = new Color(1f, 1f, 1f, 1f);
    /// The scale of the sprite's geometry (a negative x or y flips it).
    public Vector3 scale = new Vector3(1f, 1f, 1f);
    /// The index of the current definition in the collection.
    public int spriteIndex;
    /// The renderer's sorting order, applied by InitCommon.
    public int sortingOrder;

    /// Raised after the sprite's definition or scale changed.
    public event SkSpriteSwapped spriteSwapped;

    /// Gives the renderer the current definition's material.
    public abstract void UpdateMaterial();
    /// Writes the colour into the mesh.
    public abstract void UpdateColors();
    /// Writes the current definition's positions, scaled, into the mesh.
    public abstract void UpdateVertices();
    /// Rebuilds the mesh for the current definition.
    public abstract void UpdateGeometry();
    /// The number of vertices in the sprite's mesh.
    public abstract int GetMeshVertexCount();
    /// Builds the sprite's mesh and material from scratch.
    public abstract void Build();

    /// Moves the sprite's edges by the deltas; this kind does nothing.
    public virtual void ResizeToBounds(Vector3 minDelta, Vector3 maxDelta)
    {
    }

    /// Moves the untrimmed box's lower-left and upper-right edges by the deltas (local units):
    /// the scale takes the new size and the object moves so that the lower-left edge lands where
    /// asked. With flattenZ the move keeps the object's depth.
    protected void ResizeUntrimmedBox(Vector3 minDelta, Vector3 maxDelta, bool flattenZ)
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        Vector3 c = definition.fullBounds[0], z = definition.fullBounds[1], s = scale;
        Vector3 oldMin = Vector3.MultiplyComponents(c - z * 0.5f, s);
        Vector3 newSize = Vector3.MultiplyComponents(z, s) + maxDelta - minDelta;
        Vector3 newScale = new Vector3(newSize.x / z.x, newSize.y / z.y, s.z);
        Vector3 scaledMin = new Vector3(Mathf.NearlyEqual(s.x, 0f) ? 0f : oldMin.x * newScale.x / s.x,
                                        Mathf.NearlyEqual(s.y, 0f) ? 0f : oldMin.y * newScale.y / s.y, 0f);
        Vector3 offset = oldMin + minDelta - scaledMin;
        if (flattenZ)
            offset.z = 0f;
        transform.position = transform.TransformPoint(offset);
        SetScale(new Vector3(newScale.x, newScale.y, s.z));
    }

    /// Whether the kind wants a box collider whatever its definition says (false here).
    public virtual bool WantsBoxCollider()
    {
        return false;
    }

    /// True when the sprite draws from that collection.
    public bool DrawsFromCatalog(SkSpriteCatalog catalog)
    {
        return collection == catalog;
    }

    /// The game object's renderer, looked up once.
    protected Renderer CachedRenderer
    {
        get
        {
            if (cachedRenderer == null)
                cachedRenderer = GetComponent<Renderer>();
            return cachedRenderer;
        }
    }

    /// The collection field.
    public SkSpriteCatalog GetCollection() { return collection; }
    /// The colour field.
    public Color GetColor() { return color; }
    /// The scale field.
    public Vector3 GetScale() { return scale; }
    /// The index of the current definition.
    public int GetSpriteIndex() { return spriteIndex; }
    /// True when the x scale is negative.
    public bool GetFlipX() { return scale.x < 0f; }
    /// True when the y scale is negative.
    public bool GetFlipY() { return scale.y < 0f; }

    /// Sets the collection without rebuilding anything.
    public void SetCollectionField(SkSpriteCatalog catalog)
    {
        collection = catalog;
        catalogInstance = catalog != null ? catalog.GetPlatformInst() : null;
    }

    /// SetSpriteById.
    public void SetSpriteIndexProperty(int index)
    {
        SetSpriteById(index);
    }

    /// The renderer's sorting order.
    public int GetSortingOrder()
    {
        return CachedRenderer.sortingOrder;
    }

    /// The collection's platform instance, resolved when it is not yet.
    protected SkSpriteCatalog ResolveInstance()
    {
        // Inside a sprite change the instance was resolved at its start and cannot have gone.
        if (changing)
            return catalogInstance;
        if (catalogInstance == null && collection != null)
            catalogInstance = collection.GetPlatformInst();
        return catalogInstance;
    }

    // True while SetSpriteById runs its build steps.
    [System.NonSerialized] bool changing;

    /// Calls the spriteSwapped handlers, when there are any.
    protected void RaiseSpriteSwapped()
    {
        SkSpriteSwapped handlers = spriteSwapped;
        if (handlers != null)
            handlers(this);
    }

    /// Sets the colour and writes it into the mesh; an equal colour changes nothing.
    public void SetColor(Color value)
    {
        if (!(value != color))
            return;
        color = value;
        ResolveInstance();
        UpdateColors();
    }

    /// Sets the scale, rewrites the vertices and the collider and raises spriteSwapped; an equal scale changes nothing.
    public void SetScale(Vector3 value)
    {
        if (!(value != scale))
            return;
        scale = value;
        ResolveInstance();
        UpdateVertices();
        RefreshCollider();
        RaiseSpriteSwapped();
    }

    /// Mirrors the sprite left to right (a negative x scale) or not.
    public void SetFlipX(bool flip)
    {
        Vector3 s = scale;
        s.x = flip ? -Mathf.Abs(s.x) : Mathf.Abs(s.x);
        SetScale(s);
    }

    /// Mirrors the sprite top to bottom (a negative y scale) or not.
    public void SetFlipY(bool flip)
    {
        Vector3 s = scale;
        s.y = flip ? -Mathf.Abs(s.y) : Mathf.Abs(s.y);
        SetScale(s);
    }

    /// Sets the renderer's sorting order.
    public void SetSortingOrder(int order)
    {
        Renderer target = CachedRenderer;
        if (order == target.sortingOrder)
            return;
        sortingOrder = order;
        target.sortingOrder = order;
    }

    /// Shows the collection's definition at that index (clamped to the collection), rebuilding what it must, and raises spriteSwapped.
    public void SetSpriteById(int newId)
    {
        if (newId == spriteIndex)
            return;
        SkSpriteCatalog inst = ResolveInstance();
        int count = inst.definitions.Length;
        int oldIndex = spriteIndex;
        newId = count == 0 ? -1 : Mathf.Clamp(newId, 0, count - 1);
        if (newId < 0)
        {
            // An empty collection: no definition to show, nothing to build.
            spriteIndex = -1;
            return;
        }
        SkSpriteEntry next = inst.definitions[newId];
        bool sameTopology = oldIndex >= 0 && oldIndex < count && GetMeshVertexCount() == next.positions.Length &&
                            inst.definitions[oldIndex].customGeometry == next.customGeometry;
        spriteIndex = newId;
        changing = true;
        try
        {
            if (sameTopology)
                UpdateVertices();
            else
                UpdateGeometry();
            UpdateMaterial();
            RefreshCollider();
        }
        finally
        {
            changing = false;
        }
        RaiseSpriteSwapped();
    }

    /// Shows the definition of that name; false, with an error logged, when the collection has none.
    public bool SetSpriteByName(string name)
    {
        int index = collection.IndexOfNameOr(name, -1);
        if (index == -1)
        {
            Debug.LogError("SkBaseSprite on \"" + gameObject.name + "\": no sprite named \"" + name + "\"", this);
            return false;
        }
        SetSpriteById(index);
        return true;
    }

    /// Switches to the collection and shows its definition at the index.
    public void SetCollectionAndSprite(SkSpriteCatalog catalog, int index)
    {
        bool switched = catalog != collection;
        if (switched)
        {
            collection = catalog;
            catalogInstance = catalog.GetPlatformInst();
            spriteIndex = -1;
        }
        SetSpriteById(index);
        if (switched)
            UpdateMaterial();
    }

    /// Switches to the collection and shows its definition of that name; false, with an error logged, when it has none.
    public bool SetCollectionAndSpriteByName(SkSpriteCatalog catalog, string name)
    {
        int index = catalog.IndexOfNameOr(name, -1);
        if (index == -1)
        {
            Debug.LogError("SkBaseSprite on \"" + gameObject.name + "\": no sprite named \"" + name + "\"", this);
            return false;
        }
        SetCollectionAndSprite(catalog, index);
        return true;
    }

    /// The index of the definition of that name in the collection.
    public int IndexOfName(string name)
    {
        return ResolveInstance().IndexOfName(name);
    }

    /// The current definition, or null (no collection, or an index outside it).
    public SkSpriteEntry GetCurrentDefinition()
    {
        SkSpriteCatalog inst = ResolveInstance();
        if (inst == null)
            return null;
        // An empty collection leaves the index at -1: there is no current definition.
        if (spriteIndex < 0 || spriteIndex >= inst.definitions.Length)
            return null;
        return inst.definitions[spriteIndex];
    }

    /// The same as GetCurrentDefinition.
    public SkSpriteEntry ActiveEntry()
    {
        return GetCurrentDefinition();
    }

    /// The current definition's vertex count.
    public int ActiveVertexCount()
    {
        return GetCurrentDefinition().positions.Length;
    }

    /// The current definition's index count.
    public int ActiveIndexCount()
    {
        return GetCurrentDefinition().indices.Length;
    }

    /// The current definition's bounds (trimmed), scaled, in local space.
    public Bounds GetBounds()
    {
        return GetBounds(GetCurrentDefinition());
    }

    /// The definition's trimmed bounds, scaled by the sprite's scale, in local space.
    protected Bounds GetBounds(SkSpriteEntry definition)
    {
        return ScaledBounds(definition.bounds);
    }

    /// The current definition's untrimmed bounds, scaled, in local space.
    public Bounds GetFullBounds()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        return ScaledBounds(definition.fullBounds);
    }

    Bounds ScaledBounds(Vector3[] pair)
    {
        Vector3 centre = Vector3.MultiplyComponents(pair[0], scale);
        Vector3 size = Vector3.MultiplyComponents(pair[1], new Vector3(Mathf.Abs(scale.x), Mathf.Abs(scale.y), Mathf.Abs(scale.z)));
        return new Bounds(centre, size);
    }

    /// The bounds with their centre moved to depth -0.01 per layer.
    public static Bounds LayerShiftedBounds(Bounds bounds, int layer)
    {
        Vector3 centre = bounds.center;
        centre.z = -(layer * 0.01f);
        return new Bounds(centre, bounds.size);
    }

    /// Scales the sprite for pixel-exact display by the kit camera of its layer (else the main camera), keeping the signs of its scale; with no camera an error is logged.
    public void SnapToPixelSize()
    {
        float s = 1f;
        SkOrthoCamera kitCamera = SkOrthoCamera.FindForLayer(gameObject.layer);
        if (kitCamera != null)
        {
            if (collection.version < 2)
                Debug.LogError("Sprite collection \"" + collection.collectionName + "\" is too old for pixel-perfect sizing: rebuild it", this);
            float d = transform.position.z - kitCamera.transform.position.z;
            s = kitCamera.UnitsPerPixelAt(d) * collection.orthoSizeReciprocal * collection.designHalfHeight;
        }
        else if (Camera.main != null)
        {
            Camera main = Camera.main;
            if (main.orthographic)
            {
                s = main.orthographicSize;
            }
            else
            {
                float d = transform.position.z - main.transform.position.z;
                s = SkPixelScaleCamera.ViewHalfHeightAt(main.fieldOfView, d);
            }
            s *= collection.orthoSizeReciprocal;
        }
        else
        {
            Debug.LogError("SkBaseSprite on \"" + gameObject.name + "\": no camera to size the sprite by", this);
        }
        SetScale(new Vector3(SignOf(scale.x) * s, SignOf(scale.y) * s, SignOf(scale.z) * s));
    }

    static float SignOf(float value)
    {
        return value < 0f ? -1f : 1f;
    }

    /// The renderer draws with the current definition's material; the renderer hands back the
    /// same managed object for the same material, so a reference comparison tells.
    protected void ApplyDefinitionMaterial()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        Renderer target = CachedRenderer;
        if (definition != null && !ReferenceEquals(target.sharedMaterial, definition.drawMaterial))
            target.material = definition.drawMaterial;
    }

    /// A mesh made at run time, never saved with the scene.
    protected static Mesh NewRuntimeMesh()
    {
        Mesh made = new Mesh();
        made.hideFlags = (HideFlags)4;
        return made;
    }

    /// The depth a sized sprite's area reports: the box collider's, else 1 unit around z 0.
    protected void BoxDepth(out float zCentre, out float zHalfDepth)
    {
        zCentre = 0f;
        zHalfDepth = 0.5f;
        if (boxCollider != null)
        {
            zCentre = boxCollider.center.z;
            zHalfDepth = boxCollider.size.z * 0.5f;
        }
    }

    /// Fits the existing 3D box collider to a sized sprite's area; creates none.
    protected void FitBoxCollider(bool fit, Vector3 centre, Vector3 extent)
    {
        if (!fit || boxCollider == null)
            return;
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition != null && definition.physicsKind == SkPhysicsKind.World3D)
        {
            boxCollider.size = extent * 2f;
            boxCollider.center = centre;
        }
    }

    /// Sets a sized sprite's rebuilt arrays on its mesh, with the bounds moved for the sorting order.
    protected void SendSizedMesh(Mesh target, Vector3[] positions, Color32[] colors, Vector2[] uvs, Vector3[] normals, Vector4[] tangents, int[] indices)
    {
        target.vertices = positions;
        target.colors32 = colors;
        target.uv = uvs;
        target.normals = normals;
        target.tangents = tangents;
        target.triangles = indices;
        target.RecalculateBounds();
        target.bounds = LayerShiftedBounds(target.bounds, sortingOrder);
        GetComponent<MeshFilter>().sharedMesh = target;
    }

    /// Resolves the collection and applies the sorting order (the sprite kinds run it when they start).
    public void InitCommon()
    {
        if (collection != null)
            catalogInstance = collection.GetPlatformInst();
        CachedRenderer.sortingOrder = sortingOrder;
    }

    /// Builds the sprite again from its collection (the first definition when the index is out of range) and raises spriteSwapped.
    public virtual void RebuildNow()
    {
        if (collection == null)
            return;
        catalogInstance = collection.GetPlatformInst();
        if (spriteIndex < 0 || spriteIndex >= catalogInstance.definitions.Length)
            SetSpriteById(0);
        Build();
        RaiseSpriteSwapped();
    }

    /// Adds a sprite of kind T to the game object, showing the collection's definition at the index, built.
    public static T AddComponent<T>(GameObject owner, SkSpriteCatalog catalog, int index) where T : SkBaseSprite
    {
        T sprite = owner.AddComponent<T>();
        sprite.spriteIndex = -1;
        sprite.SetCollectionAndSprite(catalog, index);
        sprite.Build();
        return sprite;
    }

    /// AddComponent with the definition of that name; null, with an error logged, when the collection has none.
    public static T AddComponentByName<T>(GameObject owner, SkSpriteCatalog catalog, string name) where T : SkBaseSprite
    {
        int index = catalog.IndexOfNameOr(name, -1);
        if (index == -1)
        {
            Debug.LogError("No sprite named \"" + name + "\" in sprite collection \"" + catalog.collectionName + "\"");
            return null;
        }
        return AddComponent<T>(owner, catalog, index);
    }

    /// A new game object with a sprite of kind T showing the region of the texture (a collection made for it); null when none can be made.
    public static GameObject CreateFromTexture<T>(Texture texture, SkCollectionSizing sizing, Rect region, Vector2 anchor) where T : SkBaseSprite
    {
        SkSpriteCatalog catalog = SkCatalogBuilder.CreateForRegion(texture, sizing, region, anchor);
        if (catalog == null)
            return null;
        GameObject owner = new GameObject();
        AddComponent<T>(owner, catalog, 0);
        return owner;
    }

    /// Positions of the current definition times the scale; normals and tangents unchanged (not
    /// flipped for a negative scale), when the given arrays are not empty.
    public void FillVertexArrays(Vector3[] positions, Vector3[] normals, Vector4[] tangents)
    {
        FillVertexArrays(GetCurrentDefinition(), positions, normals, tangents);
    }

    /// Fills the arrays from the definition: positions times the scale, normals and tangents copied
    /// when their arrays are not empty.
    protected void FillVertexArrays(SkSpriteEntry definition, Vector3[] positions, Vector3[] normals, Vector4[] tangents)
    {
        Vector3[] source = definition.positions;
        for (int i = 0; i < source.Length; i++)
            positions[i] = new Vector3(source[i].x * scale.x, source[i].y * scale.y, source[i].z * scale.z);
        if (normals.Length != 0)
            for (int i = 0; i < source.Length; i++)
                normals[i] = definition.normals[i];
        if (tangents.Length != 0)
            for (int i = 0; i < source.Length; i++)
                tangents[i] = definition.tangents[i];
    }

    /// Fills colors with the sprite's colour for every vertex of the current definition.
    public void FillColors(Color32[] colors)
    {
        FillColors(GetCurrentDefinition(), colors);
    }

    /// Fills colors with the sprite's colour for every vertex of the definition (premultiplied when the
    /// collection says so).
    protected void FillColors(SkSpriteEntry definition, Color32[] colors)
    {
        SkSpriteMeshWriter.FillColors(colors, 0, definition.positions.Length, color, ResolveInstance().colorsPremultiplied);
    }

    /// Fits the 3D collider to the current definition, when the definition has collider data.
    public virtual void RefreshCollider()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        // No collider data: colliders are left alone.
        if (definition == null || definition.physicsKind != SkPhysicsKind.World3D || definition.colliderKind == SkColliderKind.NotSet)
            return;
        if (definition.colliderKind == SkColliderKind.Box && boxCollider == null)
        {
            boxCollider = GetComponent<BoxCollider>();
            if (boxCollider == null)
                boxCollider = gameObject.AddComponent<BoxCollider>();
        }
        if (boxCollider == null)
            return;
        if (definition.colliderKind == SkColliderKind.Box)
        {
            boxCollider.center = Vector3.MultiplyComponents(definition.colliderPoints[0], scale);
            boxCollider.size = Vector3.MultiplyComponents(definition.colliderPoints[1] * 2f, scale);
        }
        else
        {
            // Parked out of reach rather than removed.
            boxCollider.center = new Vector3(0f, 0f, -100000f);
            boxCollider.size = Vector3.zero;
        }
    }

    /// Adds the collider the current definition asks for, when it has none, and fits it.
    public virtual void EnsureCollider()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null || definition.colliderKind == SkColliderKind.NotSet)
            return;
        if (definition.physicsKind == SkPhysicsKind.World2D)
        {
            RefreshCollider();
            return;
        }
        if (GetComponent<Collider>() != null)
        {
            boxCollider = GetComponent<BoxCollider>();
            meshCollider = GetComponent<MeshCollider>();
        }
        if ((WantsBoxCollider() || definition.colliderKind == SkColliderKind.Box) && meshCollider == null)
        {
            if (boxCollider == null)
                boxCollider = gameObject.AddComponent<BoxCollider>();
            RefreshCollider();
            return;
        }
        if (definition.colliderKind == SkColliderKind.Mesh && boxCollider == null)
        {
            if (meshCollider == null)
                meshCollider = gameObject.AddComponent<MeshCollider>();
            if (meshColliderMesh == null)
                meshColliderMesh = new Mesh();
            meshColliderMesh.Clear();
            meshColliderPositions = new Vector3[definition.colliderPoints.Length];
            for (int i = 0; i < meshColliderPositions.Length; i++)
                meshColliderPositions[i] = Vector3.MultiplyComponents(definition.colliderPoints[i], scale);
            meshColliderMesh.vertices = meshColliderPositions;
            meshColliderMesh.triangles = scale.x * scale.y * scale.z >= 0f ? definition.colliderTriangles : definition.colliderTrianglesMirrored;
            // Set through null so the collider re-reads a mesh it already holds.
            meshCollider.sharedMesh = null;
            meshCollider.sharedMesh = meshColliderMesh;
            meshCollider.convex = definition.colliderIsConvex;
            meshCollider.smoothSphereCollisions = definition.colliderSmoothSpheres;
            if (rigidbody != null)
                rigidbody.centerOfMass = Vector3.zero;
            RefreshCollider();
            return;
        }
        if (definition.colliderKind != SkColliderKind.NoCollider && Application.isPlaying)
            Debug.LogError("SkBaseSprite on \"" + gameObject.name + "\": the sprite's collider kind " + definition.colliderKind +
                           " does not fit the colliders on the game object", this);
        RefreshCollider();
    }

}
