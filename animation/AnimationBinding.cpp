#include "animation/Animation.h"

void Animation::ReleaseBindings()
{
    if (!m_BoundCurves.empty())
        m_DirtyMask |= kRebindDirty;
    m_BoundCurves.clear();
    m_AnimatedTransforms.clear();
    m_ActiveStateCount = 0;
}

void Animation::SampleInternal()
{
    if (m_DirtyMask & kResortDirty)
        SortStates();
}
