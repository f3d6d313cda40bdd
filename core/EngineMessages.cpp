/*
 * Defines the engine's message objects and keeps them in one circular, doubly linked list with a
 * head node that carries no message. Each EngineMessage constructor appends itself while static
 * initialisers run, and whichever comes first, a constructor or GetEngineMessageList, makes the
 * head. Readers walk from the head's next until they meet the head again. FreeEngineMessageList
 * gives back the nodes at shutdown but leaves the message objects alone.
 */
#include "core/EngineMessages.h"

#include "foundation/Memory.h"

namespace
{
// Zero before any dynamic initialiser runs, so the first message to be constructed makes the head.
EngineMessageListNode* g_MessageListHead;

// A new node points at itself both ways, so a head fresh from here is already a valid empty ring
// and needs no null checks when the first message is linked in.
EngineMessageListNode* NewNode(EngineMessage* message)
{
    void* memory = AllocateWithLabel(sizeof(EngineMessageListNode), 16, kMemPermanent, 0, "", __LINE__);
    EngineMessageListNode* node = static_cast<EngineMessageListNode*>(memory);
    node->next = node;
    node->prev = node;
    node->message = message;
    return node;
}
}

// Keeps the two string pointers as given, without copying, so they must outlive the message; the
// definitions below pass literals.
EngineMessage::EngineMessage(const char* inName, int inOptions, int inParameterKind, const char* inScriptParameterName)
    : name(inName), scriptParameterName(inScriptParameterName), index(-1), parameterKind(inParameterKind),
      options(inOptions)
{
    if (g_MessageListHead == nullptr)
        g_MessageListHead = NewNode(nullptr);
    EngineMessageListNode* node = NewNode(this);
    // The head's prev is the tail, so appending needs no walk. The old tail must be relinked
    // through head->prev before that field is overwritten. With head H and one node A, adding B
    // sets B.prev = A, B.next = H, A.next = B, H.prev = B. In an empty ring H is its own tail, and
    // the same four steps work.
    node->prev = g_MessageListHead->prev;
    node->next = g_MessageListHead;
    g_MessageListHead->prev->next = node;
    g_MessageListHead->prev = node;
}

EngineMessageListNode* GetEngineMessageList()
{
    // Callers get a ring even when no message has been constructed yet. After
    // FreeEngineMessageList a call makes a new, empty ring; the existing messages are not added
    // again.
    if (g_MessageListHead == nullptr)
        g_MessageListHead = NewNode(nullptr);
    return g_MessageListHead;
}

void FreeEngineMessageList()
{
    // A second call finds the null head and does nothing.
    if (g_MessageListHead == nullptr)
        return;
    EngineMessageListNode* node = g_MessageListHead->next;
    while (node != g_MessageListHead)
    {
        // Read before the node is freed, because the link lives in the node itself.
        EngineMessageListNode* next = node->next;
        FreeWithLabel(node, kMemPermanent);
        node = next;
    }
    // The head goes last, since the loop compares against it to know when the ring is finished.
    FreeWithLabel(g_MessageListHead, kMemPermanent);
    g_MessageListHead = nullptr;
}

// The class IDs that message arguments carry.
namespace
{
// These lie below 100000, where the parameter kinds that are not objects begin, so the two ranges
// cannot collide.
constexpr int kGameObjectKind = 1;
constexpr int kComponentKind = 2;
constexpr int kMeshKind = 43;
constexpr int kRigidbody2DKind = 50;
constexpr int kCollider2DKind = 53;
constexpr int kColliderKind = 56;
}

// Initialisers in one source file run from top to bottom, so the order of these definitions is the
// order of the list. The index follows the name string instead: kEnterContact sorts as
// "OnCollisionEnter", not by its variable name.
EngineMessage kTriggerEnter("OnTriggerEnter", 1, kColliderKind);
EngineMessage kTriggerExit("OnTriggerExit", 1, kColliderKind);
EngineMessage kTriggerStay("OnTriggerStay", 1, kColliderKind);
EngineMessage kEnterContact("OnCollisionEnter", 1, kCollisionMessageParameter);
EngineMessage kExitContact("OnCollisionExit", 1, kCollisionMessageParameter);
EngineMessage kStayContact("OnCollisionStay", 1, kCollisionMessageParameter);
EngineMessage kEnterContact2D("OnCollisionEnter2D", 1, kCollision2DMessageParameter);
EngineMessage kExitContact2D("OnCollisionExit2D", 1, kCollision2DMessageParameter);
EngineMessage kStayContact2D("OnCollisionStay2D", 1, kCollision2DMessageParameter);
EngineMessage kTriggerEnter2D("OnTriggerEnter2D", 1, kCollider2DKind);
EngineMessage kTriggerExit2D("OnTriggerExit2D", 1, kCollider2DKind);
EngineMessage kTriggerStay2D("OnTriggerStay2D", 1, kCollider2DKind);
EngineMessage kJointBreak("OnJointBreak", 1, kFloatMessageParameter);
EngineMessage kTransformChanged("OnTransformChanged", 0, kIntMessageParameter);
EngineMessage kParticleCollisionEvent("OnParticleCollision", 1, kGameObjectKind);
EngineMessage kDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0);
EngineMessage kDidDeleteMesh("OnDidModifyMeshDelete", 0, kMeshKind);
EngineMessage kDidModifyBounds("OnDidModifyMeshBounds", 0, 0);
EngineMessage kDidModifyMesh("OnDidModifyMesh", 0, 0);
EngineMessage kLayerChanged("OnLayersChanged", 0, 0);
// Option 2 keeps this message out of the table, so its index stays -1 and must not be used as a
// table position.
EngineMessage kDestroyedComponent("OnDestroyedComponent", 2, 0);
EngineMessage kDidAddComponent("OnDidAddComponent", 0, kComponentKind);
EngineMessage kBecameVisible("OnBecameVisible", 1, 0);
EngineMessage kBecameInvisible("OnBecameInvisible", 1, 0);
// 5 is 1 + 4: scripts receive the message, but only while they are enabled.
EngineMessage kWillRenderObject("OnWillRenderObject", 5, 0);
EngineMessage kPreCull("OnPreCull", 5, 0);
EngineMessage kPostRender("OnPostRender", 5, 0);
EngineMessage kPreRender("OnPreRender", 5, 0);
EngineMessage kControllerColliderHit("OnControllerColliderHit", 1, kControllerColliderHitMessageParameter);
EngineMessage kAnimatorMove("OnAnimatorMove", 5, 0);
EngineMessage kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kAnimatorMoveMessageParameter);
EngineMessage kAnimatorIK("OnAnimatorIK", 5, kIntMessageParameter);
EngineMessage kForceRecreateCollider("ForceRecreateCollider", 0, 0);
EngineMessage kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0, kRigidbody2DKind);
// The argument travels as a plain int; the last string names the managed type that goes with it.
EngineMessage kServerInitialized("OnServerInitialized", 1, kIntMessageParameter, "NetworkPlayer");
EngineMessage kPlayerConnected("OnPlayerConnected", 1, kIntMessageParameter, "NetworkPlayer");
EngineMessage kConnectedToServer("OnConnectedToServer", 1, 0);
EngineMessage kPlayerDisconnected("OnPlayerDisconnected", 1, kIntMessageParameter, "NetworkPlayer");
EngineMessage kDisconnectedFromServer("OnDisconnectedFromServer", 1, kIntMessageParameter, "NetworkDisconnection");
EngineMessage kFailedToConnect("OnFailedToConnect", 1, kIntMessageParameter, "NetworkConnectionError");
EngineMessage kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, kIntMessageParameter,
                                             "NetworkConnectionError");
EngineMessage kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, kIntMessageParameter,
                                            "NetworkDisconnection");
EngineMessage kMasterServerEvent("OnMasterServerEvent", 1, kIntMessageParameter, "MasterServerEvent");
EngineMessage kLevelWasLoaded("OnLevelWasLoaded", 1, kIntMessageParameter);
EngineMessage kApplicationPause("OnApplicationPause", 1, kBoolMessageParameter);
EngineMessage kApplicationFocus("OnApplicationFocus", 1, kBoolMessageParameter);
EngineMessage kApplicationQuit("OnApplicationQuit", 1, 0);
EngineMessage kTerrainChanged("OnTerrainChanged", 1, kIntMessageParameter, "TerrainChangedFlags");
EngineMessage kSetLightmapIndex("SetLightmapIndex", 1, kIntMessageParameter);
EngineMessage kShiftLightmapIndex("ShiftLightmapIndex", 1, kIntMessageParameter);
EngineMessage kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0);
EngineMessage kDidModifyMotion("OnDidModifyMotion", 0, 0);
EngineMessage kDidVelocityChange("OnDidVelocityChange", 4, kVelocityMessageParameter);
EngineMessage kDidModifyAvatar("OnDidModifyAvatar", 0, 0);
