/*
 * Runs the legacy animation components from the player loop. Each component's node sits in one of
 * two circular lists whose heads live in the manager. Both loop steps call the same Update, which
 * picks the list from the time manager's current step. Initialize creates the manager and the
 * network provider and hooks them up; Cleanup takes the hooks away before it deletes what they
 * use. The provider copies enabled flags, weights and times between states and plain records.
 */
#include "animation/AnimationManager.h"

#include "animation/Animation.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

// The module's view of the states of a component, for a network layer that replicates them.
class IAnimationStateNetworkProvider
{
public:
    struct StateRecord
    {
        uint8_t enabled;
        float weight;
        float time;
    };
    virtual ~IAnimationStateNetworkProvider() {}
    virtual int GetStateCount(Animation& animation) = 0;
    virtual void GetStates(Animation& animation, StateRecord* records, int count) = 0;
    virtual void SetStates(Animation& animation, const StateRecord* records, int count) = 0;
};

namespace
{
class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetStateCount(Animation& animation) override { return animation.GetStateCount(); }
    void GetStates(Animation& animation, StateRecord* records, int count) override
    {
        animation.BuildAnimationStates();
        Animation::AnimationStates& states = animation.GetStates();
        // Stops at the shorter of the two counts, so records beyond the last state stay unwritten.
        for (int i = 0; i < count && i < static_cast<int>(states.size()); ++i)
            records[i] = StateRecord{static_cast<uint8_t>(states[i]->GetEnabled() ? 1 : 0), states[i]->GetWeight(),
                                     static_cast<float>(states[i]->GetTime())};
    }
    void SetStates(Animation& animation, const StateRecord* records, int count) override
    {
        animation.BuildAnimationStates();
        Animation::AnimationStates& states = animation.GetStates();
        // Records match states by position, not by name, so both sides need the same states in the
        // same order.
        for (int i = 0; i < count && i < static_cast<int>(states.size()); ++i)
        {
            states[i]->SetEnabled(records[i].enabled != 0);
            states[i]->SetWeight(records[i].weight);
            states[i]->SetTime(records[i].time);
        }
    }
};

AnimationManager* g_Manager = nullptr;
AnimationStateNetworkProvider* g_Provider = nullptr;

void UpdateAnimationManager()
{
    if (g_Manager != nullptr)
        g_Manager->Update();
}

void InitList(AnimationListNode& head)
{
    head.prev = head.next = &head;
}
}  // namespace

AnimationManager::AnimationManager()
{
    for (AnimationListNode& list : m_Lists)
        InitList(list);
}

AnimationManager::~AnimationManager()
{
    for (AnimationListNode& list : m_Lists)
    {
        // The nodes are not owned here; unlinking them leaves none pointing at a head that is
        // about to vanish.
        while (list.next != &list)
            list.next->Unlink();
        list.prev = list.next = nullptr;
    }
}

void AnimationManager::Initialize()
{
    // A second call must not install the loop steps twice.
    if (g_Manager != nullptr)
        return;
    g_Manager = new AnimationManager();
    InstallPlayerLoopStep(PlayerLoopSlot::AnimationFixedStep, "animation", &UpdateAnimationManager);
    InstallPlayerLoopStep(PlayerLoopSlot::AnimationFrameStep, "animation", &UpdateAnimationManager);
    g_Provider = new AnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(g_Provider);
}

void AnimationManager::Cleanup()
{
    RemovePlayerLoopStep(PlayerLoopSlot::AnimationFixedStep, &UpdateAnimationManager);
    RemovePlayerLoopStep(PlayerLoopSlot::AnimationFrameStep, &UpdateAnimationManager);
    delete g_Manager;
    g_Manager = nullptr;
    if (GetIAnimationStateNetworkProvider() == g_Provider)
        SetIAnimationStateNetworkProvider(nullptr);
    delete g_Provider;
    g_Provider = nullptr;
}

void AnimationManager::Link(AnimationListNode& node, int list)
{
    // Leaving the old list first makes this a move, also for a node that Update has not reached
    // yet. The list number indexes the heads unchecked.
    node.Unlink();
    AnimationListNode& head = m_Lists[list];
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

bool AnimationManager::IsInList(const AnimationListNode& node, int list) const
{
    for (const AnimationListNode* link = m_Lists[list].next; link != &m_Lists[list]; link = link->next)
        if (link == &node)
            return true;
    return false;
}

void AnimationManager::Update()
{
    TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    AnimationListNode& list = m_Lists[time.IsUsingFixedTimeStep() ? kFixedList : kFrameList];
    // Splicing an empty list would put its head on the cursor and treat it as a component's node.
    if (list.next == &list)
        return;
    // Moves the whole list onto a cursor list, then hands each node back before updating it.
    AnimationListNode cursor;
    cursor.next = list.next;
    cursor.prev = list.prev;
    // The end nodes still point at the old head, so they are redirected before the head is reset
    // to empty.
    cursor.next->prev = &cursor;
    cursor.prev->next = &cursor;
    InitList(list);
    while (cursor.next != &cursor)
    {
        AnimationListNode* node = cursor.next;
        // The node is back in its list before its component runs, and is not touched afterwards,
        // so the component may unlink itself or others during the call.
        node->Unlink();
        node->prev = list.prev;
        node->next = &list;
        list.prev->next = node;
        list.prev = node;
        node->owner->UpdateAnimation(now);
    }
    cursor.prev = cursor.next = nullptr;
}

AnimationManager* GetAnimationManagerPtr()
{
    return g_Manager;
}

AnimationManager& GetAnimationManager()
{
    // Call this only between Initialize and Cleanup; there is no null check.
    return *g_Manager;
}
