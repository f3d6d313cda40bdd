namespace QuarnEngine
{
    /// One bone of a skeleton's rest pose: its name and its local position, rotation and scale. A
    /// humanoid description holds them in arrays beside its HumanBone records. The engine finds the
    /// type by name at start.
    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
    }
}
