#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/Behaviour.h"
#include "render/camera/RenderObjectScript.h"
#include "foundation/EngineString.h"
#include "imgui/IMGUIManager.h"
#include "scripting/Coroutine.h"
#include "scripting/ScriptingTypes.h"

class MonoScript;
struct MonoScriptCache;
struct ScriptingMethod;
struct MessageData;

// The component (class ID 114) that stands for one script instance on a game object, or for a
// script asset without one (a class deriving from ScriptableObject, the asset kind). It owns the
// managed instance of the script class (its cached managed wrapper, pinned by a GC handle), calls
// the script's message methods at their moments (Awake, OnEnable, Start, Update, FixedUpdate,
// LateUpdate, OnRenderObject, OnDisable, OnDestroy), delivers engine messages and runs coroutines.
//
// Life: created without instance; SetScriptReference builds it; Awake runs once (on the first
// registration, or at load for an inactive or asset behaviour), OnEnable on each registration,
// Start once before the first update-type call (or at the first delayed-call pass after
// registering); OnDisable on each unregistration after Awake; OnDestroy once, from the destroy
// step. Script exceptions are logged against the behaviour and never escape; an exception in
// Awake disables it. "Alive" means the managed instance still holds the behaviour's address: a
// script that destroys its own behaviour during a call stops the rest of the sequence. Main
// thread only.
class RenderTexture;

class MonoBehaviour : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(MonoBehaviour, Behaviour)

    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    // Under the object-map lock releases the managed side and stops every coroutine; unlinks all
    // list nodes.
    ~MonoBehaviour() override;

    bool IsScriptObject() const override { return true; }

    // Stored form: Behaviour's fields, m_Script (PPtr<MonoScript>), m_Name, then the managed fields
    // of the script instance (ManagedFieldTransfer.h) when there is one. Reading stores the script
    // read and rebuilds the instance of its class before any managed field is read; a remap that
    // writes back does the same with the remapped script.
    void SerializeWrite(BinaryWriteTransfer& transfer) override;
    void SerializeRead(BinaryReadTransfer& transfer) override;
    void SerializeRemap(PPtrRemapTransfer& transfer) override;
    void SerializeTypeTree(TypeTreeTransfer& transfer) override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Nothing while playing (the player always is).
    void Reset() override {}
    // The game object's name when attached, else the behaviour's own.
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetSupportedMessageMask() override;
    void OnBeforeDestroy() override;
    // Stops every coroutine unless the operation is 1, then Behaviour's.
    void Deactivate(int deactivateOperation) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Script --------------------------------------------------------------------------------

    // Stores the script and rebuilds the instance (binding `instance` when given, else making one
    // and running its constructor); the behaviour's registration is kept. The same script again
    // changes nothing.
    void SetScriptReference(int32_t scriptInstanceID, ScriptingObjectPtr instance = nullptr);
    int32_t GetScriptInstanceID() const { return m_Script; }
    MonoScript* GetScript() const;
    // Null without cache.
    ScriptingClassPtr GetScriptClass() const;
    int GetScriptKind() const;
    EngineString GetScriptClassName() const;
    EngineString GetScriptFullClassName() const;
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    // The managed instance exists and still holds this behaviour's address.
    bool IsInstanceAlive() const;
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    bool IsBeingDestroyed() const { return m_IsDestroying; }
    // The method handle of a table slot (ScriptMessageSlot, or 20 + engine message index); null.
    ScriptingMethod* GetMethod(int slot) const;

    // Calls a script method with zero or one argument (the one-argument forms convert numbers and
    // fall back to SetupCoroutine.InvokeMember); an exception lands in the slot. Null on failure.
    ScriptingObjectPtr CallMethod(ScriptingMethod* method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // What a call of a script method left: the script may have destroyed the behaviour (with its
    // game object, or alone), and then nothing of it may be read any more.
    enum CallOutcome
    {
        kCallReturned,
        kCallRaised,
        kCallDestroyedBehaviour,
    };
    // Calls a method without arguments, logging an exception against the behaviour (against none
    // when the call destroyed it).
    CallOutcome CallMethodInactive(ScriptingMethod* method);
    // The script class's method of that name (exact case); null without instance.
    ScriptingMethod* FindMethod(const char* name) const;
    void CallOnRenderObject();
    // The image filter callback: "OnRenderImage" (source, destination), after Start.
    void CallOnRenderImage(RenderTexture* source, RenderTexture* destination);
    // For an asset-kind behaviour whose script still resolves: OnDisable, then OnDisableINTERNAL.
    // Alive afterwards (true without instance or script).
    bool CallDisableBeforeUnload();
    // QuarnEngine.AttributeHelperEngine:GetRequiredComponents of the class; null when none.
    static ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass);
    // ResetDefaults and Reset, then the after-load step with mode 4.
    void ResetAndAwake();

    // Engine messages (the all-messages handler of class 114).
    static void HandleNotifyMessage(void* receiver, int messageIndex, MessageData& data);
    static bool CanHandleNotifyMessage(void* receiver, int messageIndex, MessageData& data);

    // ---- Immediate-mode GUI --------------------------------------------------------------------

    // One OnGUI call for the GUI's current event (fresh clip stack, the behaviour's control IDs,
    // GUIUtility.BeginGUI, OnGUI, GUIUtility.EndGUI; an exception ends only this call). True when
    // the event was used.
    bool RunOnGUI(int layoutMode, int skinMode);
    // Made on first use; lives as long as the behaviour.
    ControlIDTable* GetGUIControlIDs();
    // The behaviour's entry of the GUI manager's list (linked while registered with OnGUI).
    GUIBehaviourLink& GetGUILink() { return m_GUILink; }

    // ---- Coroutines ----------------------------------------------------------------------------

    // Starts a coroutine and runs its first step at once; null when it could not start or has
    // already ended.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethod* method);
    // For the managed StartCoroutine(IEnumerator): null (with an error) on an inactive game object.
    ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr enumerator);
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr value);
    ScriptingObjectPtr StartCoroutineByNameManaged(const char* name, ScriptingObjectPtr value);
    // Stops the first running coroutine made by the named method (the continuations of every one
    // of that name are cancelled).
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    // Calls the method; a returned enumerator runs as a coroutine. The call may destroy the
    // behaviour: an exception is then logged with no context and nothing else happens.
    Coroutine* InvokeMethodOrCoroutine(ScriptingMethod* method, ScriptingObjectPtr value);
    Coroutine* TryStartCoroutineFromResult(ScriptingMethod* method, ScriptingObjectPtr result);
    // Unlinks the record and drops what its wait holds (its scheduled continuation is the caller's).
    void RemoveCoroutine(Coroutine* coroutine);
    // The running coroutines, oldest first (tests).
    int GetCoroutineCount() const;
    // The enumerator objects of the behaviour's listed coroutines (the unused-asset collection
    // walks the managed heap from them).
    void GetCoroutineEnumerators(std::vector<ScriptingObjectPtr>& enumerators) const;

private:
    friend void ProcessCoroutine(Coroutine* coroutine);

    // The stored form's walk for every visitor: header fields, then the script instance's fields.
    template <class TransferFunction>
    void TransferWithScriptFields(TransferFunction& transfer);
    void ReleaseManagedSide();
    void RebuildInstance(ScriptingObjectPtr instance);
    // Runs Start (and Main) once; false when it destroyed this behaviour, which may not be read then.
    bool EnsureStart();
    // Awake once (an exception disables the behaviour); false when Awake or the disable's OnDisable
    // destroyed this behaviour.
    bool RunAwake();
    void CallUpdateMethod(int slot);
    static void DelayedStartCall(Object* object, void* userData);

    int32_t m_Script;
    EngineString m_Name;
    MonoScriptCache* m_ScriptCache;
    Coroutine m_Coroutines;  // list head
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    // Membership of the camera manager's "OnRenderObject" list, while registered and the class has
    // the method.
    struct RenderObjectLink : RenderObjectScript
    {
        explicit RenderObjectLink(MonoBehaviour* behaviour) : owner(behaviour) {}
        void CallOnRenderObject() override { owner->CallOnRenderObject(); }
        MonoBehaviour* owner;
    };
    RenderObjectLink m_RenderObjectLink;
    // Membership of the GUI manager's behaviour list, while registered and the class has OnGUI.
    GUIBehaviourLink m_GUILink;
    ControlIDTable* m_GUIControlIDs;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_IsDestroying;
};

// The behaviour with that instance ID whose stored data the calling thread is reading right now,
// else null. A reference met while reading may name such a behaviour (itself, or one whose read
// led to this read) before the loader has published it; its managed instance already exists.
MonoBehaviour* FindBehaviourBeingRead(int32_t instanceID);

// The script component rules of the component-adding code, over this class; installed while the
// runtime runs (InitializeMono and CleanupMono call these).
void InstallScriptComponentRules();
void UninstallScriptComponentRules();
