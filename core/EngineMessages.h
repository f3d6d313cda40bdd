#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

// Engine messages: named notifications one engine object sends to the components of a game object
// (a transform moved, a renderer became visible, the application paused ...). Each message is one
// static EngineMessage constructed during static initialisation; all of them form the global
// message list. InitMessageHandlerTable (MessageHandler.h) gives every message without option 2 an
// index, its position in byte-wise name order; until then, and for messages with option 2 forever,
// the index is -1.

class Object;

// Option bits of a message.
enum EngineMessageOptions
{
    kMessageSendToScripts = 1,             // answered by all-messages handlers (scripts) too
    kMessageDontIndex = 2,                 // left out of the table, never gets an index
    kMessageSendToScriptsWhenEnabled = 4,  // scripts receive it only while enabled
};

// Parameter kinds from 100000; kinds below are engine class IDs of an object argument, 0 is none.
enum MessageParameterKind
{
    kNoMessageParameter = 0,
    kIntMessageParameter = 100000,
    kBoolMessageParameter = 100001,
    kFloatMessageParameter = 100002,
    kControllerColliderHitMessageParameter = 100003,
    kCollisionMessageParameter = 100004,
    kVelocityMessageParameter = 100005,
    kAnimatorMoveMessageParameter = 100006,
    kCollision2DMessageParameter = 100007,
};

// What "OnAnimatorMoveBuiltin" carries (parameter kind kAnimatorMoveMessageParameter): the frame's
// root motion in world space, the rotation the object should end at, the share of gravity the
// motion leaves to the body (0 follows the animation fully), and whether a receiver has already
// moved the object.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight;
    bool didApply;
};

class EngineMessage
{
public:
    // Stores the fields with index -1 and appends the message to the global list (node under label
    // "Permanent"). Messages live for the whole process.
    EngineMessage(const char* name, int options, int parameterKind, const char* scriptParameterName = nullptr);
    EngineMessage(const EngineMessage&) = delete;
    EngineMessage& operator=(const EngineMessage&) = delete;

    const char* name;
    const char* scriptParameterName;  // null when the message carries no managed type name
    int index;
    int parameterKind;
    int options;

    int GetIndex() const { return index; }
    const char* GetName() const { return name; }
    bool HasOption(int option) const { return (options & option) != 0; }
};

// A copy of a message's fields, as the table keeps them by index.
struct EngineMessageEntry
{
    const char* name;
    const char* scriptParameterName;
    int index;
    int parameterKind;
    int options;
};

// The argument block passed with a message: the message's parameter kind, one argument word (an
// int, bool or float stored as its int bits, or an object pointer) and a second word used only by
// the controller-collider-hit kind.
struct MessageData
{
    int type = 0;
    intptr_t data = 0;
    intptr_t data2 = 0;

    void SetInt(int value, int kind = kIntMessageParameter)
    {
        type = kind;
        data = value;
    }
    void SetBool(bool value)
    {
        type = kBoolMessageParameter;
        data = value ? 1 : 0;
    }
    void SetFloat(float value)
    {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        type = kFloatMessageParameter;
        data = bits;
    }
    void SetObject(Object* object, int classID)
    {
        type = classID;
        data = (intptr_t)object;
    }
    int GetInt() const { return (int)data; }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        int32_t bits = (int32_t)data;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Object* GetObject() const { return (Object*)data; }
};

// The global message list: a circular list in construction order. Valid from static
// initialisation until FreeEngineMessageList.
struct EngineMessageListNode
{
    EngineMessageListNode* next;
    EngineMessageListNode* prev;
    EngineMessage* message;  // null at the head
};
EngineMessageListNode* GetEngineMessageList();
// Frees the nodes and the head (engine shutdown); the messages themselves stay.
void FreeEngineMessageList();

// The engine's messages, in construction order.
extern EngineMessage kTriggerEnter;
extern EngineMessage kTriggerExit;
extern EngineMessage kTriggerStay;
extern EngineMessage kEnterContact;
extern EngineMessage kExitContact;
extern EngineMessage kStayContact;
extern EngineMessage kEnterContact2D;
extern EngineMessage kExitContact2D;
extern EngineMessage kStayContact2D;
extern EngineMessage kTriggerEnter2D;
extern EngineMessage kTriggerExit2D;
extern EngineMessage kTriggerStay2D;
extern EngineMessage kJointBreak;
extern EngineMessage kTransformChanged;
extern EngineMessage kParticleCollisionEvent;
extern EngineMessage kDidModifyMeshValidity;
extern EngineMessage kDidDeleteMesh;
extern EngineMessage kDidModifyBounds;
extern EngineMessage kDidModifyMesh;
extern EngineMessage kLayerChanged;
extern EngineMessage kDestroyedComponent;
extern EngineMessage kDidAddComponent;
extern EngineMessage kBecameVisible;
extern EngineMessage kBecameInvisible;
extern EngineMessage kWillRenderObject;
extern EngineMessage kPreCull;
extern EngineMessage kPostRender;
extern EngineMessage kPreRender;
extern EngineMessage kControllerColliderHit;
extern EngineMessage kAnimatorMove;
extern EngineMessage kAnimatorMoveBuiltin;
extern EngineMessage kAnimatorIK;
extern EngineMessage kForceRecreateCollider;
extern EngineMessage kRecreateRigidBodyDependencies2D;
extern EngineMessage kServerInitialized;
extern EngineMessage kPlayerConnected;
extern EngineMessage kConnectedToServer;
extern EngineMessage kPlayerDisconnected;
extern EngineMessage kDisconnectedFromServer;
extern EngineMessage kFailedToConnect;
extern EngineMessage kFailedToConnectToMasterServer;
extern EngineMessage kDisconnectedFromMasterServer;
extern EngineMessage kMasterServerEvent;
extern EngineMessage kLevelWasLoaded;
extern EngineMessage kApplicationPause;
extern EngineMessage kApplicationFocus;
extern EngineMessage kApplicationQuit;
extern EngineMessage kTerrainChanged;
extern EngineMessage kSetLightmapIndex;
extern EngineMessage kShiftLightmapIndex;
extern EngineMessage kDidModifyAnimatorController;
extern EngineMessage kDidModifyMotion;
extern EngineMessage kDidVelocityChange;
extern EngineMessage kDidModifyAvatar;
