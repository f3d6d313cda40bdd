using System.Collections.Generic;
using QuarnEngine;
using SkRuntime.TileMap;

/// One render mesh per chunk: its tiles' sprite geometry placed in their cells, turned by the
/// tile flags, tinted by the corner colours, one sub-mesh per catalog material in use.
public static class SkTileMapMeshBuilder
{
    /// Builds the render mesh of every chunk with tiles on the layers that are built: every chunk when forced,
    /// else those whose tiles or colour block changed.
    public static void BuildAll(SkTileMapBehaviour tileMap, bool editMode, bool forced)
    {
        bool skipPrefabTiles = !editMode;
        bool incremental = !forced;
        SkTileMapData data = tileMap.data;
        SkTileMapLayerInfo[] records = data.GetLayerInfos();
        CornerColorGrid colors = tileMap.cornerColors;
        bool hasColors = colors != null && !colors.IsEmpty();
        int count = Mathf.Min(records.Length, tileMap.layers.Length);
        for (int i = 0; i < count; i++)
        {
            Layer layer = tileMap.layers[i];
            SkTileMapLayerInfo record = records[i];
            if (layer.IsEmpty)
                continue;
            // The colour blocks follow the map's partition; a layer of another partition cannot
            // take its colours from them.
            bool colorsFit = hasColors && colors.partitionWidth == layer.partitionWidth && colors.partitionHeight == layer.partitionHeight;
            bool useColor = colorsFit && record.useColor;
            for (int cy = 0; cy < layer.chunkCountY; cy++)
            {
                for (int cx = 0; cx < layer.chunkCountX; cx++)
                {
                    TileChunk chunk = layer.GetChunk(cx, cy);
                    CornerColorBlock block = colorsFit && cx < colors.blockCountX && cy < colors.blockCountY ? colors.GetBlock(cx, cy) : null;
                    bool colorDirty = block != null && block.dirty;
                    if (incremental && !colorDirty && !chunk.dirty)
                        continue;
                    if (chunk.mesh != null)
                        chunk.mesh.Clear();
                    if (chunk.IsEmpty)
                        continue;
                    if (editMode || !record.excludeFromBuild)
                        BuildForChunk(tileMap, layer, chunk, block, useColor, skipPrefabTiles, cx * layer.partitionWidth, cy * layer.partitionHeight);
                }
            }
        }
    }

    /// Builds one chunk's render mesh: each tile's sprite geometry in its cell, turned by its flags, tinted by
    /// the corner colours when useColor, one sub-mesh per material in use; tiles with a prefab are left out
    /// when skipPrefabTiles.
    public static void BuildForChunk(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, CornerColorBlock colorBlock,
                                     bool useColor, bool skipPrefabTiles, int baseX, int baseY)
    {
        SkTileMapData data = tileMap.data;
        SkSpriteCatalog catalog = tileMap.GetCollectionInst();
        SkSpriteEntry[] definitions = catalog.definitions;
        Material[] catalogMaterials = catalog.materials ?? new Material[0];
        var vertices = new List<Vector3>();
        var vertexColors = new List<Color>();
        var uvs = new List<Vector2>();
        var indexLists = new List<int>[catalogMaterials.Length];
        for (int i = 0; i < indexLists.Length; i++)
            indexLists[i] = new List<int>();
        SkSpriteEntry first = catalog.FirstValidDefinition();
        bool hasNormals = first != null && first.normals != null && first.normals.Length != 0;
        Color clear = useColor && tileMap.cornerColors != null ? tileMap.cornerColors.clearColor : Color.white;
        Color clearColor = (Color)(Color32)clear;
        if (colorBlock == null || colorBlock.IsEmpty)
            useColor = false;
        Color[] blockColors = null;
        if (useColor)
        {
            blockColors = new Color[colorBlock.colors.Length];
            for (int i = 0; i < blockColors.Length; i++)
                blockColors[i] = colorBlock.colors[i];
        }
        int pw = layer.partitionWidth, ph = layer.partitionHeight;
        int stride = pw + 1;
        Vector3 tileSize = data.tileSize;
        GameObject[] prefabs = data.tilePrefabs;
        int startX, endX, stepX, startY, endY, stepY;
        SkTileMapBehaviour.GetVisitOrder(data.chunkOrder, pw, ph, out startX, out endX, out stepX, out startY, out endY, out stepY);
        for (int y = startY; y != endY; y += stepY)
        {
            float rowShift = data.RowShift(baseY + y);
            for (int x = startX; x != endX; x += stepX)
            {
                int word = chunk.tiles[y * pw + x];
                int spriteId = SkTileMapBehaviour.GetRawTile(word);
                if (spriteId < 0 || spriteId >= definitions.Length)
                    continue;
                if (skipPrefabTiles && prefabs != null && spriteId < prefabs.Length && prefabs[spriteId] != null)
                    continue;
                bool flipX = SkTileMapBehaviour.TestTileFlag(word, SkTileMapBehaviour.TileFlagFlipX);
                bool flipY = SkTileMapBehaviour.TestTileFlag(word, SkTileMapBehaviour.TileFlagFlipY);
                bool rotate90 = SkTileMapBehaviour.TestTileFlag(word, SkTileMapBehaviour.TileFlagRotate90);
                Vector3 cellPos = new Vector3(tileSize.x * (x + rowShift), tileSize.y * y, 0f);
                SkSpriteEntry def = definitions[spriteId];
                int vertexBase = vertices.Count;
                Color c00 = clearColor, c10 = clearColor, c01 = clearColor, c11 = clearColor;
                if (useColor)
                {
                    c00 = blockColors[y * stride + x];
                    c10 = blockColors[y * stride + x + 1];
                    c01 = blockColors[(y + 1) * stride + x];
                    c11 = blockColors[(y + 1) * stride + x + 1];
                }
                Vector3 boundsCentre = def.bounds != null && def.bounds.Length != 0 ? def.bounds[0] : Vector3.zero;
                for (int k = 0; k < def.positions.Length; k++)
                {
                    Vector3 q = SkTileMapBehaviour.TransformTileVertex(tileMap, def, def.positions[k], flipX, flipY, rotate90);
                    Color color = clearColor;
                    if (useColor)
                    {
                        Vector3 r = q - boundsCentre + tileSize * 0.5f;
                        float u = Mathf.Clamp01(r.x / tileSize.x);
                        float v = Mathf.Clamp01(r.y / tileSize.y);
                        color = Color.Lerp(Color.Lerp(c00, c10, u), Color.Lerp(c01, c11, u), v);
                    }
                    vertices.Add(cellPos + q);
                    vertexColors.Add(color);
                    uvs.Add(k < def.uvs.Length ? def.uvs[k] : Vector2.zero);
                }
                int slot = def.materialSlot;
                if (slot < 0 || slot >= indexLists.Length)
                    continue;
                bool reverse = flipX != flipY;
                int[] indices = def.indices;
                for (int j = 0; j < indices.Length; j++)
                    indexLists[slot].Add(vertexBase + indices[reverse ? indices.Length - 1 - j : j]);
            }
        }
        if (chunk.mesh == null)
            chunk.mesh = BuildTools.CreateMesh();
        Mesh mesh = chunk.mesh;
        mesh.vertices = vertices.ToArray();
        mesh.uv = uvs.ToArray();
        mesh.colors = vertexColors.ToArray();
        Material[] instances = catalog.drawMaterials ?? catalogMaterials;
        var used = new List<Material>();
        var usedLists = new List<int[]>();
        for (int i = 0; i < indexLists.Length; i++)
        {
            if (indexLists[i].Count == 0)
                continue;
            used.Add(i < instances.Length ? instances[i] : null);
            usedLists.Add(indexLists[i].ToArray());
        }
        if (used.Count > 0)
        {
            mesh.subMeshCount = used.Count;
            Renderer renderer = chunk.gameObject != null ? chunk.gameObject.renderer : null;
            if (renderer != null)
                renderer.sharedMaterials = used.ToArray();
            for (int i = 0; i < usedLists.Count; i++)
                mesh.SetTriangles(usedLists[i], i);
        }
        mesh.RecalculateBounds();
        if (hasNormals)
            mesh.RecalculateNormals();
        if (chunk.gameObject != null)
        {
            MeshFilter filter = chunk.gameObject.GetComponent<MeshFilter>();
            if (filter != null)
                filter.sharedMesh = mesh;
        }
    }
}
