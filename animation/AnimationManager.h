#pragma once

#include "foundation/IntrusiveListLink.h"

class Animation;
typedef IntrusiveListLink<Animation> AnimationListNode;

// The two update lists of the legacy animation components: list 0 is advanced once a frame,
// list 1 (the components that animate physics) in every fixed step. One per process, created at
// the module's start; main thread only.
class AnimationManager
{
public:
    enum
    {
        kFrameList = 0,
        kFixedList = 1,
        kListCount = 2,
    };

    AnimationManager();
    ~AnimationManager();

    // Installs the manager and its network provider; the loop's AnimationUpdate hook calls Update.
    static void Initialize();
    static void Cleanup();

    // Advances every component of the list the time manager's step selects, each once, in list
    // order; a component unlinked during the pass is skipped, one linked during it waits.
    void Update();
    void Link(AnimationListNode& node, int list);
    AnimationListNode& GetList(int list) { return m_Lists[list]; }
    bool IsInList(const AnimationListNode& node, int list) const;

private:
    AnimationListNode m_Lists[kListCount];
};

// The manager, or null outside the module's lifetime.
AnimationManager* GetAnimationManagerPtr();
AnimationManager& GetAnimationManager();
