using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Bones per vertex of a skinned renderer; the engine stores and returns the number unchanged.
    public enum SkinQuality
    {
        /// As many bones as the current quality settings give.
        Auto = 0,
        /// One bone per vertex.
        Bone1 = 1,
        /// Two bones per vertex.
        Bone2 = 2,
        /// Four bones per vertex.
        Bone4 = 4
    }

    /// The renderer of a mesh deformed by bones and blend shapes (class ID 137). With no bones
    /// listed, the nearest Animator's skeleton drives the mesh. `BakeMesh` writes the current pose
    /// into another mesh.
    public class SkinnedMeshRenderer : Renderer
    {
        /// The transforms that deform the mesh, in the order of its bind poses (empty: the nearest
        /// Animator's skeleton).
        public extern Transform[] bones
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The bone the bounds are measured in (null: the renderer's own transform).
        public extern Transform rootBone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// How many bones move each vertex (Auto: the quality settings' number).
        public extern SkinQuality quality
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The mesh the renderer deforms.
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Whether the mesh is skinned, and its bounds recomputed, every frame even while it is not
        /// seen.
        public extern bool updateWhenOffscreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Kept for old scripts: always true, setting it does nothing.
        public bool legacyFlag
        {
            get { return true; }
            set { }
        }

        /// Bounds in the root bone's space; once set, skinning no longer recomputes them.
        public Bounds localBounds
        {
            get
            {
                Bounds value = new Bounds();
                INTERNAL_get_localBounds(out value);
                return value;
            }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        /// Writes the current skinned pose into the given mesh (null: nothing).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BakeMesh(Mesh mesh);

        /// The weight of blend shape index (0 for an index outside the mesh's shapes).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetBlendShapeWeight(int index);

        /// Sets the weight of blend shape index; an index outside the mesh's shapes is logged as an
        /// error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBlendShapeWeight(int index, float value);
    }
}
