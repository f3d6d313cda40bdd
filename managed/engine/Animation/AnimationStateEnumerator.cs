using System.Collections;

namespace QuarnEngine
{
    // Steps through an Animation's states by index; the count is read again at every step, so
    // states added or removed meanwhile move the end.
    internal sealed class AnimationStateEnumerator : IEnumerator
    {
        private Animation m_Animation;
        private int m_CurrentIndex = -1;

        internal AnimationStateEnumerator(Animation animation)
        {
            m_Animation = animation;
        }

        public object Current
        {
            get { return m_Animation.GetStateAtIndex(m_CurrentIndex); }
        }

        public bool MoveNext()
        {
            int count = m_Animation.GetStateCount();
            m_CurrentIndex++;
            return m_CurrentIndex < count;
        }

        public void Reset()
        {
            m_CurrentIndex = -1;
        }
    }
}
