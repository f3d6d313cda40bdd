using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A clip an animator blends, with its weight.
#pragma warning disable 0649
    public struct AnimationInfo
    {
        private int m_ClipInstanceID;
        private float m_Weight;

        /// The clip, or null when there is none.
        public AnimationClip clip
        {
            get { return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : null; }
        }

        /// The clip's blend weight.
        public float weight
        {
            get { return m_Weight; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AnimationClip ClipInstanceToScriptingObject(int instanceID);
    }
#pragma warning restore 0649
}
