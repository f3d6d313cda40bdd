using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Places a terrain asset in the scene at its game object's position. While enabled the terrain
    /// is drawn by every camera whose culling mask holds the game object's layer; the last one
    /// enabled is the active terrain. Neighbours along -X, +X, -Z and +Z share patch levels and
    /// normals across their borders.
    public sealed class Terrain : MonoBehaviour
    {
        /// The terrain asset drawn: heights, splat maps, trees and details (null: nothing is
        /// drawn). Like every field here it is read when the terrain is enabled.
        public TerrainData terrainData;
        /// Screen-space error in pixels the patch levels may show.
        public float heightmapPixelError = 5;
        /// The level refinement stops at (0: the finest patches).
        public int heightmapMaximumLOD = 0;
        /// Beyond this distance patches draw with the base map alone.
        public float basemapDistance = 1000;
        /// The lightmap the terrain's patches, trees and details use (-1: none).
        public int lightmapIndex = -1;
        /// Trees farther than this from the camera are not drawn, in world units (0: no trees).
        public float treeDistance = 5000;
        /// Trees farther than this from the camera are drawn as billboards, in world units.
        public float treeBillboardDistance = 50;
        /// The distance over which a tree fades between mesh and billboard, in world units.
        public float treeCrossFadeLength = 5;
        /// Details (grass and small meshes) farther than this from the camera are not drawn, in
        /// world units.
        public float detailObjectDistance = 80;
        /// The share of the details drawn, 0 to 1 (values outside are clamped).
        public float detailObjectDensity = 1;
        /// Whether the terrain's patches cast shadows.
        public bool castShadows = true;
        /// Whether trees and details are drawn at all.
        public bool drawTreesAndFoliage = true;
        /// A material whose shader and properties the terrain's splat materials take (null: the
        /// built-in terrain shaders).
        public Material materialTemplate;
        /// The terrain along -X, matched at the border (null: none).
        public Terrain leftNeighbor;
        /// The terrain along +X, matched at the border (null: none).
        public Terrain rightNeighbor;
        /// The terrain along -Z, matched at the border (null: none).
        public Terrain bottomNeighbor;
        /// The terrain along +Z, matched at the border (null: none).
        public Terrain topNeighbor;

        void OnEnable()
        {
            Internal_Enable(this, terrainData, materialTemplate, heightmapPixelError, heightmapMaximumLOD,
                            basemapDistance, lightmapIndex, castShadows, drawTreesAndFoliage);
            Internal_SetDistances(this, treeDistance, treeBillboardDistance, treeCrossFadeLength,
                                  detailObjectDistance, detailObjectDensity);
            Internal_SetNeighbors(this, leftNeighbor, rightNeighbor, bottomNeighbor, topNeighbor);
        }

        void OnDisable()
        {
            Internal_Disable(this);
        }

        /// The terrain enabled last, or null.
        public static extern Terrain activeTerrain
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The height of the terrain below a world position (its y unused), in world units.
        public float SampleHeight(Vector3 worldPosition)
        {
            return Internal_SampleHeight(this, ref worldPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Enable(Terrain self, TerrainData data, Material materialTemplate, float pixelError,
                                           int maximumLOD, float basemapDistance, int lightmapIndex, bool castShadows,
                                           bool drawTreesAndFoliage);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetDistances(Terrain self, float treeDistance, float treeBillboardDistance,
                                                 float treeCrossFadeLength, float detailDistance, float detailDensity);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetNeighbors(Terrain self, Terrain left, Terrain right, Terrain bottom, Terrain top);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Disable(Terrain self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_SampleHeight(Terrain self, ref Vector3 worldPosition);
    }
}
