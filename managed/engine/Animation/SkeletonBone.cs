namespace QuarnEngine
{
    /// One bone of a skeleton's rest pose: its name and its local position, rotation and scale. A
    /// humanoid description holds them in arrays beside its HumanBone records. The engine finds the
    /// type by name at start.
    public struct SkeletonBone
    {
        /// The bone's name.
        public string name;
        /// The bone's rest position, in its parent's space.
        public Vector3 position;
        /// The bone's rest rotation, in its parent's space.
        public Quaternion rotation;
        /// The bone's rest scale.
        public Vector3 scale;
    }
}
