using System.Collections.Generic;
using QuarnEngine;

/// The fixed texts of the static batcher (its warnings).
public static class SkBatchNames
{
    /// The warning for a record whose parent index lies outside the records or in a cycle: {0} the
    /// batch's name, {1} the record.
    public const string BadParent = "Static batch \"{0}\": record {1} names a parent outside the records or in a cycle; it is placed as if it had none";
    /// The warning for a sprite record without a sprite definition, left out of the build: {0} the
    /// batch's name, {1} the record.
    public const string NoDefinition = "Static batch \"{0}\": record {1} has no sprite definition; it is left out";
    /// The warning for a label record without a drawable font or label data, left out of the build: {0}
    /// the batch's name, {1} the record.
    public const string NoFont = "Static batch \"{0}\": label record {1} has no font or no label data; it is left out";
    /// The warning for a record whose definition or font has no material, left out of the build: {0}
    /// the batch's name, {1} the record.
    public const string NoMaterial = "Static batch \"{0}\": record {1} has no material; it is left out";
    /// The warning when the batch's sprites select 2D physics: no collider is added, the outlines go to
    /// edgePaths; {0} the batch's name.
    public const string No2DColliders = "Static batch \"{0}\": its sprites select 2D physics, which has no edge colliders yet; no colliders were added";
}

/// Replaces many static kit objects by one mesh on this game object, one sub-mesh per run of equal
/// materials, and optionally by one mesh collider. Each object is a SkBatchedSprite record; Awake
/// orders the records for drawing and builds the mesh and colliders from them.
[RequiredComponent(typeof(MeshFilter), typeof(MeshRenderer))]
public class SkStaticMeshBatcher : MonoBehaviour, SkCollectionClient
{
    // A mesh whose colours are all opaque white goes without them (it draws white all the same).
    static readonly Color32[] NoColours = new Color32[0];

    /// The batcher's option bits in flags.
    public enum BatchFlags
    {
        /// Build one mesh collider from the records' colliders (set when added).
        MakeColliders = 1,
        /// Put every vertex of the drawn mesh at depth 0, and leave the records' depth offsets out of the
        /// collider.
        ZeroDepth = 2,
    }

    /// The version of the batch data this code writes; older data is migrated on the next build.
    public const int CurrentDataVersion = 3;

    /// The records of the objects the batch replaces, reordered for drawing on every build.
    public SkBatchedSprite[] batchedSprites;
    /// The settings of the batch's text labels, which Label records name by index.
    public SkLabelData[] labelData;
    /// The one collection of data older than version 3, moved into the records' catalog when migrated,
    /// then cleared.
    public SkSpriteCatalog legacyCollection;
    /// The batch's drawn mesh, made by the build and destroyed with the batcher.
    public Mesh renderMesh;
    /// The mesh of the batch's mesh collider, made again on every build; null without colliders.
    public Mesh colliderMesh;
    /// The version of the stored data; MigrateData brings it to CurrentDataVersion.
    public int dataVersion;
    /// The BatchFlags bits; MakeColliders when added.
    public int flags = (int)BatchFlags.MakeColliders;
    /// A scale applied to the whole batch, mesh and colliders, in the batch's space.
    public Vector3 scale = Vector3.one;

    // What each record resolves to in the current build (parallel to batchedSprites).
    [System.NonSerialized] SkSpriteEntry[] entries;
    [System.NonSerialized] SkBitmapFont[] fonts;
    [System.NonSerialized] bool[] buildable;

    /// The 2D outlines of the last build that selected 2D physics, in batch space: what the edge
    /// colliders would get, one point list per collider.
    [System.NonSerialized] public List<Vector2[]> edgePaths;

    /// True when any of the mask's BatchFlags bits is set.
    public bool HasFlag(int mask)
    {
        return (flags & mask) != 0;
    }

    /// Sets or clears the mask's BatchFlags bits and rebuilds the batch; nothing happens when they
    /// already read so.
    public void SetFlag(int mask, bool value)
    {
        if (HasFlag(mask) == value)
            return;
        if (value)
            flags |= mask;
        else
            flags &= ~mask;
        Rebuild();
    }

    /// True only for the legacy collection of data not yet migrated: the records' own collections are
    /// not compared.
    public bool DrawsFromCatalog(SkSpriteCatalog catalog)
    {
        return catalog == legacyCollection;
    }

    /// Rebuild, for a collection or font that changed.
    public void RebuildNow()
    {
        Rebuild();
    }

    void Awake()
    {
        Rebuild();
    }

    void OnDestroy()
    {
        if (renderMesh != null)
            Object.DestroyImmediate(renderMesh);
        if (colliderMesh != null)
            Object.DestroyImmediate(colliderMesh);
        renderMesh = null;
        colliderMesh = null;
    }

    /// Migrates old data, orders the records and builds the mesh and the colliders again; Awake runs
    /// it.
    public void Rebuild()
    {
        MigrateData();
        if (renderMesh == null)
        {
            renderMesh = new Mesh();
            renderMesh.hideFlags = (HideFlags)4;
            GetComponent<MeshFilter>().sharedMesh = renderMesh;
        }
        else
        {
            renderMesh.Clear();
        }
        if (colliderMesh != null)
        {
            Object.DestroyImmediate(colliderMesh);
            colliderMesh = null;
        }
        if (batchedSprites != null && batchedSprites.Length != 0)
        {
            OrderSpritesByMaterial();
            ReportUnbuildable();
            BuildRenderMesh();
            BuildColliders();
        }
    }

    /// Brings data of an older version to the current one (parents, kinds, collections, matrices);
    /// false when it already is current.
    public bool MigrateData()
    {
        if (dataVersion == CurrentDataVersion)
            return false;
        if (scale == Vector3.zero)
            scale = Vector3.one;
        bool any = batchedSprites != null && batchedSprites.Length != 0;
        if (dataVersion < 2 && any)
            foreach (SkBatchedSprite record in batchedSprites)
                record.parentIndex = -1;
        if (dataVersion < 3)
        {
            if (any)
            {
                foreach (SkBatchedSprite record in batchedSprites)
                {
                    if (record.entryIndex == -1)
                    {
                        record.kind = SkBatchedSprite.Kind.Empty;
                    }
                    else
                    {
                        record.kind = SkBatchedSprite.Kind.Plain;
                        if (record.catalog == null)
                            record.catalog = legacyCollection;
                    }
                }
                ComputeSpriteMatrices();
            }
            legacyCollection = null;
        }
        dataVersion = CurrentDataVersion;
        return true;
    }

    /// Every record's matrix into the batch: its parent's (identity without one) times its own
    /// translation-rotation-scale. Parents are computed before their children whatever the order
    /// of the records; a parent index outside the records (which is then cleared) or a parent
    /// cycle counts as no parent, with one warning.
    public void ComputeSpriteMatrices()
    {
        SkBatchedSprite[] records = batchedSprites;
        int n = records.Length;
        byte[] state = new byte[n];
        List<int> path = new List<int>();
        int faulty = -1;
        for (int i = 0; i < n; i++)
        {
            if (state[i] == 2)
                continue;
            path.Clear();
            int j = i;
            while (j != -1 && state[j] == 0)
            {
                state[j] = 1;
                path.Add(j);
                int p = records[j].parentIndex;
                if (p < -1 || p >= n)
                {
                    if (faulty < 0)
                        faulty = j;
                    records[j].parentIndex = -1;
                    p = -1;
                }
                j = p;
            }
            bool cycle = j != -1 && state[j] == 1;
            if (cycle && faulty < 0)
                faulty = path[path.Count - 1];
            for (int k = path.Count - 1; k >= 0; k--)
            {
                SkBatchedSprite record = records[path[k]];
                Matrix4x4 parent;
                if (k < path.Count - 1)
                    parent = records[path[k + 1]].toBatch;
                else if (j == -1 || cycle)
                    parent = Matrix4x4.identity;
                else
                    parent = records[j].toBatch;
                record.toBatch = parent * Matrix4x4.TRS(record.offsetInParent, record.turnInParent, record.scaleInParent);
                state[path[k]] = 2;
            }
        }
        if (faulty >= 0)
            Debug.LogWarning(string.Format(SkBatchNames.BadParent, name, faulty), this);
    }

    // Why a record cannot be built (0: it can).
    const int Buildable = 0, NoDefinition = 1, NoFont = 2, NoMaterial = 3;

    // Look-ups of one build, kept while consecutive records share them: a collection's
    // definitions (null for a missing or destroyed collection), and a material's render queue.
    [System.NonSerialized] SkSpriteCatalog lastCatalog;
    [System.NonSerialized] SkSpriteEntry[] lastDefinitions;
    [System.NonSerialized] Material lastQueueMaterial;
    [System.NonSerialized] int lastQueue;
    [System.NonSerialized] int[] faults;
    [System.NonSerialized] Material[] recordMaterials;

    SkSpriteEntry[] DefinitionsOf(SkSpriteCatalog catalog)
    {
        if (ReferenceEquals(catalog, null))
            return null;
        if (!ReferenceEquals(catalog, lastCatalog))
        {
            lastCatalog = catalog;
            lastDefinitions = catalog != null ? catalog.GetPlatformInst().definitions : null;
        }
        return lastDefinitions;
    }

    // The definition of a record when it has one the build can use, without raising.
    SkSpriteEntry DefinitionOf(SkBatchedSprite record)
    {
        if (record.entryIndex < 0)
            return null;
        SkSpriteEntry[] definitions = DefinitionsOf(record.catalog);
        return definitions != null && record.entryIndex < definitions.Length ? definitions[record.entryIndex] : null;
    }

    SkLabelData LabelDataOf(SkBatchedSprite record)
    {
        int i = record.labelDataIndex;
        return labelData != null && i >= 0 && i < labelData.Length ? labelData[i] : null;
    }

    static SkBitmapFont FontOf(SkLabelData data)
    {
        if (data == null || data.font == null)
            return null;
        SkBitmapFont variant = data.font.GetVariant();
        return variant != null && variant.PrepareGlyphs() ? variant : null;
    }

    [System.NonSerialized] SkSpriteEntry lastEntry;
    [System.NonSerialized] Material lastEntryMaterial;

    // The material a definition draws with (null when it has none or it was destroyed), kept
    // while consecutive records share the definition.
    Material EntryMaterial(SkSpriteEntry definition)
    {
        if (!ReferenceEquals(definition, lastEntry))
        {
            lastEntry = definition;
            Material material = definition.drawMaterial != null ? definition.drawMaterial : definition.material;
            lastEntryMaterial = material != null ? material : null;
        }
        return lastEntryMaterial;
    }

    static Material FontMaterial(SkBitmapFont font)
    {
        return font.materialInstance != null ? font.materialInstance : font.material;
    }

    /// The material the record draws with (its definition's, or its label font's), or null for an empty
    /// record or one that cannot be drawn.
    public Material MaterialOf(SkBatchedSprite record)
    {
        if (record.kind == SkBatchedSprite.Kind.Empty)
            return null;
        if (record.kind == SkBatchedSprite.Kind.Label)
        {
            SkBitmapFont font = FontOf(LabelDataOf(record));
            return font != null ? FontMaterial(font) : null;
        }
        SkSpriteEntry definition = DefinitionOf(record);
        return definition != null ? EntryMaterial(definition) : null;
    }

    int QueueOf(Material material)
    {
        if (!ReferenceEquals(material, lastQueueMaterial))
        {
            lastQueueMaterial = material;
            lastQueue = material.renderQueue;
        }
        return lastQueue;
    }

    // What each record resolves to: its definition or font and its material, or why the build
    // has no path for it. A sprite kind needs its definition, a label its label data and a
    // drawable font, and every drawn record a material.
    void Resolve(SkBatchedSprite record, out SkSpriteEntry entry, out SkBitmapFont font, out Material material, out int fault)
    {
        entry = null;
        font = null;
        material = null;
        fault = Buildable;
        if (record.kind == SkBatchedSprite.Kind.Empty)
            return;
        if (record.kind == SkBatchedSprite.Kind.Label)
        {
            font = FontOf(LabelDataOf(record));
            if (font == null)
            {
                fault = NoFont;
                return;
            }
            material = FontMaterial(font);
            if (material == null)
                material = null;
        }
        else
        {
            entry = DefinitionOf(record);
            if (entry == null)
            {
                fault = NoDefinition;
                return;
            }
            material = EntryMaterial(entry);
        }
        if (ReferenceEquals(material, null))
            fault = NoMaterial;
    }

    /// The records in drawing order: those of no material or of render queue 2000 first, then the
    /// others, then the empties, each group in its old order; parent indices follow their records.
    /// What each record resolves to is kept for the build in the same order.
    public void OrderSpritesByMaterial()
    {
        lastCatalog = null;
        lastDefinitions = null;
        lastQueueMaterial = null;
        lastEntry = null;
        SkBatchedSprite[] old = batchedSprites;
        int n = old.Length;
        SkSpriteEntry[] oldEntries = new SkSpriteEntry[n];
        SkBitmapFont[] oldFonts = new SkBitmapFont[n];
        Material[] oldMaterials = new Material[n];
        int[] oldFaults = new int[n];
        int[] group = new int[n];
        int[] groupCount = new int[3];
        for (int i = 0; i < n; i++)
        {
            Resolve(old[i], out oldEntries[i], out oldFonts[i], out oldMaterials[i], out oldFaults[i]);
            if (old[i].kind == SkBatchedSprite.Kind.Empty)
                group[i] = 2;
            else
                group[i] = ReferenceEquals(oldMaterials[i], null) || QueueOf(oldMaterials[i]) == 2000 ? 0 : 1;
            groupCount[group[i]]++;
        }
        int[] next = { 0, groupCount[0], groupCount[0] + groupCount[1] };
        int[] newIndex = new int[n];
        SkBatchedSprite[] ordered = new SkBatchedSprite[n];
        entries = new SkSpriteEntry[n];
        fonts = new SkBitmapFont[n];
        recordMaterials = new Material[n];
        faults = new int[n];
        for (int i = 0; i < n; i++)
        {
            int k = next[group[i]]++;
            newIndex[i] = k;
            ordered[k] = old[i];
            entries[k] = oldEntries[i];
            fonts[k] = oldFonts[i];
            recordMaterials[k] = oldMaterials[i];
            faults[k] = oldFaults[i];
        }
        int faulty = -1;
        for (int k = 0; k < n; k++)
        {
            SkBatchedSprite record = ordered[k];
            int p = record.parentIndex;
            if (p == -1)
                continue;
            if (p < -1 || p >= n)
            {
                if (faulty < 0)
                    faulty = k;
                record.parentIndex = -1;
                continue;
            }
            record.parentIndex = newIndex[p];
        }
        if (faulty >= 0)
            Debug.LogWarning(string.Format(SkBatchNames.BadParent, name, faulty), this);
        batchedSprites = ordered;
        buildable = new bool[n];
    }

    // The records the build has no path for are left out of counting, filling and colliders,
    // with one warning each (records after the first empty one are never built).
    void ReportUnbuildable()
    {
        for (int i = 0; i < batchedSprites.Length && batchedSprites[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            buildable[i] = faults[i] == Buildable;
            if (faults[i] == NoDefinition)
                Debug.LogWarning(string.Format(SkBatchNames.NoDefinition, name, i), this);
            else if (faults[i] == NoFont)
                Debug.LogWarning(string.Format(SkBatchNames.NoFont, name, i), this);
            else if (faults[i] == NoMaterial)
                Debug.LogWarning(string.Format(SkBatchNames.NoMaterial, name, i), this);
        }
    }

    bool Zero
    {
        get { return HasFlag((int)BatchFlags.ZeroDepth); }
    }

    Matrix4x4 BatchMatrix()
    {
        Matrix4x4 s = Matrix4x4.identity;
        s.m00 = scale.x;
        s.m11 = scale.y;
        s.m22 = scale.z;
        return s;
    }

    SkTextGeometry.Request LabelRequest(int i)
    {
        SkBatchedSprite record = batchedSprites[i];
        return SkTextGeometry.MakeRequest(LabelDataOf(record), fonts[i], record.labelText);
    }

    void CountRecord(int i, out int vertices, out int indices)
    {
        vertices = 0;
        indices = 0;
        SkBatchedSprite record = batchedSprites[i];
        SkSpriteEntry definition = entries[i];
        switch (record.kind)
        {
            case SkBatchedSprite.Kind.Plain:
                SkSpriteMeshWriter.CountPlain(out vertices, out indices, definition);
                break;
            case SkBatchedSprite.Kind.Repeated:
                SkSpriteMeshWriter.CountRepeat(out vertices, out indices, definition, record.pixelSize);
                break;
            case SkBatchedSprite.Kind.NineSlice:
                SkSpriteMeshWriter.CountNineSlice(out vertices, out indices, definition, record.TestOption(SkBatchedSprite.Option.HollowCentre));
                break;
            case SkBatchedSprite.Kind.Cropped:
                SkSpriteMeshWriter.CountCropped(out vertices, out indices, definition);
                break;
            case SkBatchedSprite.Kind.Label:
                SkTextGeometry.CountBuffers(LabelRequest(i), out vertices, out indices);
                break;
        }
    }

    /// Writes every buildable record, up to the first empty one, into the one mesh, one sub-mesh per
    /// run of equal materials, and gives the renderer those materials.
    public void BuildRenderMesh()
    {
        SkBatchedSprite[] records = batchedSprites;
        int n = records.Length;
        bool anyNormals = false, anyTangents = false, anyGradient = false;
        for (int i = 0; i < n && records[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            if (!buildable[i])
                continue;
            if (entries[i] != null)
            {
                anyNormals |= entries[i].normals != null && entries[i].normals.Length != 0;
                anyTangents |= entries[i].tangents != null && entries[i].tangents.Length != 0;
            }
            if (fonts[i] != null)
                anyGradient |= fonts[i].gradientTexture;
        }

        int[] vertexCounts = new int[n], indexCounts = new int[n];
        int total = 0, totalIndices = 0;
        for (int i = 0; i < n && records[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            if (!buildable[i])
                continue;
            CountRecord(i, out vertexCounts[i], out indexCounts[i]);
            total += vertexCounts[i];
            totalIndices += indexCounts[i];
        }

        // Every record writes straight into the combined arrays at its offset, and its vertices
        // are then moved into the batch where they lie.
        Vector3[] positions = new Vector3[total];
        Color32[] colors = new Color32[total];
        Vector2[] uvs = new Vector2[total];
        Vector3[] normals = anyNormals ? new Vector3[total] : null;
        Vector4[] tangents = anyTangents ? new Vector4[total] : null;
        Vector2[] gradientUvs = anyGradient ? new Vector2[total] : null;
        int[] indices = new int[totalIndices];

        Matrix4x4 s = BatchMatrix();
        bool unitScale = scale.x == 1f && scale.y == 1f && scale.z == 1f;
        bool zero = Zero;
        int offset = 0, indexOffset = 0;
        Material current = null;
        bool inRun = false;
        List<Material> materials = new List<Material>();
        List<int> runEnds = new List<int>();
        Vector3 one = Vector3.one;
        SkSpriteCatalog premultipliedOf = null;
        bool premultiplied = false;
        for (int i = 0; i < n && records[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            if (!buildable[i])
                continue;
            SkBatchedSprite record = records[i];
            int vertices = vertexCounts[i];
            Material material = recordMaterials[i];
            if (!inRun || (!ReferenceEquals(material, current) && material != current))
            {
                if (inRun)
                {
                    materials.Add(current);
                    runEnds.Add(indexOffset);
                }
                current = material;
                inRun = true;
            }

            Vector3 centre = Vector3.zero, extent = Vector3.zero;
            SkSpriteEntry definition = entries[i];
            switch (record.kind)
            {
                case SkBatchedSprite.Kind.Plain:
                    SkSpriteMeshWriter.WritePlain(positions, uvs, normals, tangents, offset, definition, one);
                    SkSpriteMeshWriter.WritePlainIndices(indices, indexOffset, offset, definition);
                    break;
                case SkBatchedSprite.Kind.Repeated:
                    SkSpriteMeshWriter.WriteRepeat(positions, uvs, offset, out centre, out extent, definition, one, record.pixelSize,
                                                   record.anchorCode, record.BoxCentreZ, record.BoxHalfDepth);
                    SkSpriteMeshWriter.WriteRepeatIndices(indices, indexOffset, offset, definition, record.pixelSize);
                    break;
                case SkBatchedSprite.Kind.NineSlice:
                    SkSpriteMeshWriter.WriteNineSlice(positions, uvs, offset, out centre, out extent, definition, one, record.pixelSize,
                                                      record.cornerLow.x, record.cornerLow.y, record.cornerHigh.x, record.cornerHigh.y,
                                                      record.anchorCode, record.BoxCentreZ, record.BoxHalfDepth);
                    SkSpriteMeshWriter.WriteNineSliceIndices(indices, indexOffset, offset, definition, record.TestOption(SkBatchedSprite.Option.HollowCentre));
                    break;
                case SkBatchedSprite.Kind.Cropped:
                    SkSpriteMeshWriter.WriteCropped(positions, uvs, offset, out centre, out extent, definition, one, record.cornerLow, record.cornerHigh,
                                                    record.BoxCentreZ, record.BoxHalfDepth);
                    SkSpriteMeshWriter.WriteCroppedIndices(indices, indexOffset, offset, definition);
                    break;
                case SkBatchedSprite.Kind.Label:
                    SkTextGeometry.Request r = LabelRequest(i);
                    SkTextGeometry.BuildGeometry(positions, uvs, gradientUvs, colors, offset, r);
                    ColourLabel(colors, offset, vertices, r.labelData, fonts[i]);
                    SkTextGeometry.BuildIndices(indices, indexOffset, offset, r);
                    break;
            }
            record.boxCentre = centre;
            record.boxHalfSize = extent;
            if (record.kind != SkBatchedSprite.Kind.Label && vertices > 0)
            {
                if (!ReferenceEquals(record.catalog, premultipliedOf))
                {
                    premultipliedOf = record.catalog;
                    premultiplied = record.catalog != null && record.catalog.colorsPremultiplied;
                }
                SkSpriteMeshWriter.FillColors(colors, offset, vertices, record.tint, premultiplied);
            }

            Matrix4x4 m = unitScale ? record.toBatch : s * record.toBatch;
            Vector3 k = record.meshScale;
            Quaternion turn = record.turnInParent;
            // The matrix of (the batch's scale x toBatch) with the mesh scale folded into its
            // columns, applied as an affine map when its last row is (0, 0, 0, 1).
            bool affine = m.m30 == 0f && m.m31 == 0f && m.m32 == 0f && m.m33 == 1f;
            float a00 = m.m00 * k.x, a01 = m.m01 * k.y, a02 = m.m02 * k.z, a03 = m.m03;
            float a10 = m.m10 * k.x, a11 = m.m11 * k.y, a12 = m.m12 * k.z, a13 = m.m13;
            float a20 = m.m20 * k.x, a21 = m.m21 * k.y, a22 = m.m22 * k.z, a23 = m.m23;
            for (int j = offset; j < offset + vertices; j++)
            {
                Vector3 p = positions[j];
                if (affine)
                    p = new Vector3(a00 * p.x + a01 * p.y + a02 * p.z + a03, a10 * p.x + a11 * p.y + a12 * p.z + a13,
                                    a20 * p.x + a21 * p.y + a22 * p.z + a23);
                else
                    p = m.MultiplyPoint(new Vector3(p.x * k.x, p.y * k.y, p.z * k.z));
                if (zero)
                    p.z = 0f;
                positions[j] = p;
                if (anyNormals)
                    normals[j] = turn * normals[j];
                if (anyTangents)
                {
                    Vector4 t = tangents[j];
                    Vector3 turned = turn * new Vector3(t.x, t.y, t.z);
                    tangents[j] = new Vector4(turned.x, turned.y, turned.z, t.w);
                }
            }
            offset += vertices;
            indexOffset += indexCounts[i];
        }
        if (inRun)
        {
            materials.Add(current);
            runEnds.Add(indexOffset);
        }

        if (renderMesh != null)
        {
            renderMesh.vertices = positions;
            renderMesh.uv = uvs;
            if (anyGradient)
                renderMesh.uv1 = gradientUvs;
            // All opaque white: no colour channel, which draws the same without a colour per pixel.
            renderMesh.colors32 = SkSpriteMeshWriter.AllOpaqueWhite(colors, 0, total) ? NoColours : colors;
            if (anyNormals)
                renderMesh.normals = normals;
            if (anyTangents)
                renderMesh.tangents = tangents;
            renderMesh.subMeshCount = runEnds.Count;
            int from = 0;
            for (int i = 0; i < runEnds.Count; i++)
            {
                int[] run = indices;
                if (runEnds.Count > 1)
                {
                    run = new int[runEnds[i] - from];
                    System.Array.Copy(indices, from, run, 0, run.Length);
                }
                renderMesh.SetTriangles(run, i);
                from = runEnds[i];
            }
            renderMesh.RecalculateBounds();
        }
        GetComponent<Renderer>().sharedMaterials = materials.ToArray();
    }

    /// The label's colours: its first colour on a glyph's upper two vertices, the second (or the
    /// first again) on the lower two, each channel scaled by the glyph's own colour; nothing for
    /// fonts that pack glyphs into channels.
    public static void ColourLabel(Color32[] colors, int start, int count, SkLabelData data, SkBitmapFont font)
    {
        if (font.packed)
            return;
        Color32 first = data.color;
        Color32 second = data.useGradient ? (Color32)data.color2 : first;
        for (int i = 0; i < count; i++)
        {
            Color32 c = (i & 3) < 2 ? first : second;
            Color32 g = colors[start + i];
            int r = c.r * g.r / 255, gr = c.g * g.g / 255, b = c.b * g.b / 255, a = c.a * g.a / 255;
            if (font.premultiplied)
            {
                r = a * r / 255;
                gr = a * gr / 255;
                b = a * b / 255;
            }
            colors[start + i] = new Color32((byte)r, (byte)gr, (byte)b, (byte)a);
        }
    }

    void ColliderShape(int i, out bool isMesh, out bool isBox)
    {
        SkBatchedSprite record = batchedSprites[i];
        SkSpriteEntry definition = entries[i];
        isMesh = isBox = false;
        if (!buildable[i] || definition == null)
            return;
        switch (record.kind)
        {
            case SkBatchedSprite.Kind.Plain:
                isMesh = definition.colliderKind == SkColliderKind.Mesh;
                isBox = definition.colliderKind == SkColliderKind.Box;
                break;
            case SkBatchedSprite.Kind.Repeated:
            case SkBatchedSprite.Kind.NineSlice:
            case SkBatchedSprite.Kind.Cropped:
                isBox = record.TestOption(SkBatchedSprite.Option.AddBox);
                break;
        }
    }

    void BoxOf(int i, out Vector3 centre, out Vector3 halfSize)
    {
        SkBatchedSprite record = batchedSprites[i];
        if (record.kind == SkBatchedSprite.Kind.Plain)
        {
            centre = entries[i].colliderPoints[0];
            halfSize = entries[i].colliderPoints[1];
        }
        else
        {
            centre = record.boxCentre;
            halfSize = record.boxHalfSize;
        }
    }

    /// Builds the batch's one mesh collider from the records' boxes and collider meshes when
    /// MakeColliders is set, removing it otherwise; leaves alone a mesh collider that is not the
    /// object's collider.
    public void BuildColliders()
    {
        MeshCollider meshCollider = GetComponent<MeshCollider>();
        bool make = HasFlag((int)BatchFlags.MakeColliders);
        if (meshCollider != null)
        {
            if (meshCollider != collider)
                return;
            if (!make)
            {
                Object.DestroyImmediate(meshCollider);
                meshCollider = null;
            }
        }
        if (!make)
            return;

        SkBatchedSprite[] records = batchedSprites;
        int vertexCount = 0, indexCount = 0, colliders2D = 0;
        bool use3D = true;
        for (int i = 0; i < records.Length && records[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            if (!buildable[i])
                continue;
            bool isMesh, isBox;
            ColliderShape(i, out isMesh, out isBox);
            SkSpriteEntry definition = entries[i];
            if (isMesh)
            {
                indexCount += definition.colliderTriangles.Length;
                vertexCount += definition.colliderPoints.Length;
                colliders2D += definition.polygonPaths.Length + definition.edgePaths.Length;
            }
            if (isBox)
            {
                indexCount += 36;
                vertexCount += 8;
                colliders2D += 1;
            }
            if (definition != null && definition.physicsKind == SkPhysicsKind.World2D)
                use3D = false;
        }
        if ((use3D && indexCount == 0) || (!use3D && colliders2D == 0))
        {
            DropMeshCollider(meshCollider);
            return;
        }
        if (use3D)
        {
            BuildMeshCollider3D(meshCollider, Zero, vertexCount, indexCount);
            return;
        }
        DropMeshCollider(meshCollider);
        edgePaths = BuildEdgePaths(colliders2D);
        Debug.LogWarning(string.Format(SkBatchNames.No2DColliders, name), this);
    }

    void DropMeshCollider(MeshCollider meshCollider)
    {
        if (colliderMesh != null)
            Object.DestroyImmediate(colliderMesh);
        colliderMesh = null;
        if (meshCollider != null)
            Object.DestroyImmediate(meshCollider);
    }

    /// Fills the collider mesh with the records' boxes and collider meshes of the given total counts
    /// and gives it to the mesh collider, adding one when null.
    public void BuildMeshCollider3D(MeshCollider meshCollider, bool zeroDepth, int vertexCount, int indexCount)
    {
        if (meshCollider == null)
            meshCollider = gameObject.AddComponent<MeshCollider>();
        if (colliderMesh == null)
        {
            colliderMesh = new Mesh();
            colliderMesh.hideFlags = (HideFlags)4;
        }
        else
        {
            colliderMesh.Clear();
        }
        Vector3[] vertices = new Vector3[vertexCount];
        int[] indices = new int[indexCount];
        int vertexOffset = 0, indexOffset = 0;
        Matrix4x4 s = BatchMatrix();
        SkBatchedSprite[] records = batchedSprites;
        for (int i = 0; i < records.Length && records[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            bool isMesh, isBox;
            ColliderShape(i, out isMesh, out isBox);
            if (!isMesh && !isBox)
                continue;
            SkBatchedSprite record = records[i];
            Matrix4x4 m = s * record.toBatch;
            if (zeroDepth)
                m.m23 = 0f;
            if (isMesh)
            {
                SkSpriteEntry definition = entries[i];
                SkSpriteMeshWriter.WriteMeshCollider(vertices, indices, vertexOffset, indexOffset, vertexOffset, definition, m, record.meshScale);
                vertexOffset += definition.colliderPoints.Length;
                indexOffset += definition.colliderTriangles.Length;
            }
            else
            {
                Vector3 centre, halfSize;
                BoxOf(i, out centre, out halfSize);
                SkSpriteMeshWriter.WriteBoxCollider(vertices, indices, vertexOffset, indexOffset, vertexOffset, centre, halfSize, m, record.meshScale);
                vertexOffset += 8;
                indexOffset += 36;
            }
        }
        colliderMesh.vertices = vertices;
        colliderMesh.triangles = indices;
        // A player without physics components adds none: the mesh is built all the same.
        if (meshCollider != null)
            meshCollider.sharedMesh = colliderMesh;
    }

    /// The point lists of the 2D colliders, in record order: a mesh definition's edge paths, then
    /// its polygon paths closed by their first point again; a box's four corners and the first
    /// again. Every point, scaled by the record's meshScale as the drawn vertices and the 3D
    /// colliders are, goes through the record's matrix as (x, y, 0).
    public List<Vector2[]> BuildEdgePaths(int count)
    {
        List<Vector2[]> paths = new List<Vector2[]>(count);
        Matrix4x4 s = BatchMatrix();
        SkBatchedSprite[] records = batchedSprites;
        for (int i = 0; i < records.Length && records[i].kind != SkBatchedSprite.Kind.Empty; i++)
        {
            bool isMesh, isBox;
            ColliderShape(i, out isMesh, out isBox);
            Matrix4x4 m = s * records[i].toBatch;
            Vector3 k = records[i].meshScale;
            if (isMesh)
            {
                foreach (SkColliderPath path in entries[i].edgePaths)
                    paths.Add(TransformPath(path.points, m, k, false));
                foreach (SkColliderPath path in entries[i].polygonPaths)
                    paths.Add(TransformPath(path.points, m, k, true));
            }
            if (isBox)
            {
                Vector3 centre, halfSize;
                BoxOf(i, out centre, out halfSize);
                Vector3 low = centre - halfSize, high = centre + halfSize;
                Vector2[] corners = { new Vector2(low.x, low.y), new Vector2(high.x, low.y), new Vector2(high.x, high.y), new Vector2(low.x, high.y) };
                paths.Add(TransformPath(corners, m, k, true));
            }
        }
        return paths;
    }

    static Vector2[] TransformPath(Vector2[] points, Matrix4x4 m, Vector3 scale, bool close)
    {
        int n = points.Length;
        Vector2[] result = new Vector2[close && n > 0 ? n + 1 : n];
        for (int k = 0; k < n; k++)
        {
            Vector3 p = m.MultiplyPoint(new Vector3(points[k].x * scale.x, points[k].y * scale.y, 0f));
            result[k] = new Vector2(p.x, p.y);
        }
        if (close && n > 0)
            result[n] = result[0];
        return result;
    }
}
