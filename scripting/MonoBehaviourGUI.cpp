// The scripting host's side of the immediate-mode GUI: one OnGUI call of a behaviour, the window
// functions, and the managed references windows keep as GC handles.
#include "imgui/GUIWindows.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/PPtr.h"
#include "foundation/RuntimeCallbacks.h"
#include "player/GameObjectUtility.h"
#include "player/UserAuthorizationManager.h"
#include "scripting/bindings/GameObjectCreation.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"

namespace
{
// Null when no scripting manager exists. Callers then skip their managed call, so GUI code that
// runs without scripting does nothing here instead of dereferencing null.
const CommonScriptingClasses* GUICommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

ScriptingMethod* EndGUIFromExceptionMethod()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? manager->GetMethodRegistry().GetMethod("QuarnEngine", "GUIUtility",
                                                                       "EndGUIFromException")
                              : nullptr;
}

// QuarnEngine.GUIUtility:EndGUIFromException; true when the exception ended the GUI on purpose
// (GUIUtility.ExitGUI) and is not to be logged.
bool EndGUIFromException(ScriptingExceptionPtr exception)
{
    ScriptingMethod* method = EndGUIFromExceptionMethod();
    // With no method to ask, the exception counts as a real error and the callers log it.
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
    invocation.logFlags = 0;
    return invocation.InvokeAndGetBool();
}

// True only when the managed method exists and returned without an exception; a missing manager, a
// missing method and a raised exception all give false.
bool MakeMasterEventCurrent()
{
    const CommonScriptingClasses* common = GUICommonClasses();
    if (common == nullptr || common->makeMasterEventCurrent == nullptr)
        return false;
    ScriptingInvocation invocation(common->makeMasterEventCurrent);
    invocation.Invoke();
    return invocation.exception == nullptr;
}

// Runs one window's managed function through the common delegate caller. The record holds GC
// handles, not object pointers, so each target is looked up at call time. The arguments are
// positional and must keep the order the managed method declares.
void CallWindowFunction(GUIWindowRecord& window)
{
    const CommonScriptingClasses* common = GUICommonClasses();
    if (common == nullptr || common->callGUIWindowDelegate == nullptr || window.function == 0)
        return;
    ScriptingInvocation invocation(common->callGUIWindowDelegate);
    invocation.AddObject(ScriptingGCHandleGetTarget((ScriptingGCHandle)window.function));
    invocation.AddInt(window.id);
    // A zero handle means that none was set and is passed on as null; the style below follows the
    // same rule. A zero function handle has already ended the call above.
    invocation.AddObject(window.skin != 0 ? ScriptingGCHandleGetTarget((ScriptingGCHandle)window.skin) : nullptr);
    invocation.AddInt(window.forceRect ? 1 : 0);
    invocation.AddFloat(window.rect.width);
    invocation.AddFloat(window.rect.height);
    invocation.AddObject(window.style != 0 ? ScriptingGCHandleGetTarget((ScriptingGCHandle)window.style) : nullptr);
    invocation.logFlags = 0;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // EndGUIFromException has to be asked first, because a deliberate GUI exit also arrives as an
    // exception. What remains is logged with context 0, since the record names no behaviour here.
    if (exception != nullptr && !EndGUIFromException(exception))
        LogScriptingException(exception, 0, nullptr);
}

// Without a scripting manager the handle is dropped without being freed.
void ReleaseReference(uintptr_t handle)
{
    if (GetScriptingManagerIfExists() != nullptr)
        ScriptingGCHandleFree((ScriptingGCHandle)handle);
}

// The one behaviour that runs alone while a user-authorization request is pending: made once on
// a hidden game object (Transform and "UserAuthorizationDialog"), destroyed once no request is
// pending.
int g_DialogObject = 0;

// Asking for the dialog also drives its life: a call may create or destroy the hidden object. Null
// means there is no dialog behaviour to run.
GUIBehaviourLink* AuthorizationDialog()
{
    // The object is remembered by instance ID, not by pointer, so if it no longer resolves while a
    // request is still pending, a new one is made below.
    Quarn::GameObject* dialog = g_DialogObject != 0 ? PPtr<Quarn::GameObject>(g_DialogObject).Dereference() : nullptr;
    if (!GetUserAuthorizationManager().HasPendingRequest())
    {
        if (dialog != nullptr)
            DestroyObjectImmediate(dialog);
        g_DialogObject = 0;
        return nullptr;
    }
    if (dialog == nullptr)
    {
        if (GetScriptingManagerIfExists() == nullptr)
            return nullptr;
        dialog = CreateGameObjectWithTransform("UserAuthorizationDialog");
        if (dialog == nullptr)
            return nullptr;
        dialog->SetHideFlags(13);  // hidden, not saved, not editable
        // Stored before the component is added, so if the class is not found, later calls find
        // this same object again and return null instead of creating another one each time.
        g_DialogObject = dialog->GetInstanceID();
        if (ScriptingClassPtr klass = GetEngineClassByName("UserAuthorizationDialog", true))
            AddComponentByType(*dialog, GetScriptingTypeObject(klass));
    }
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(FindComponentWithExactClassID(*dialog, MonoBehaviour::kClassID));
    // A behaviour whose link has no call set cannot be run, so it is reported as no dialog.
    return behaviour != nullptr && behaviour->GetGUILink().call != nullptr ? &behaviour->GetGUILink() : nullptr;
}

void InstallGUIScriptingHooks()
{
    IMGUIManager::s_DialogBehaviour = &AuthorizationDialog;
    IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    hooks.makeMasterEventCurrent = &MakeMasterEventCurrent;
    hooks.callWindowFunction = &CallWindowFunction;
    hooks.releaseReference = &ReleaseReference;
}

void RemoveGUIScriptingHooks()
{
    IMGUIManager::s_DialogBehaviour = nullptr;
    // Assigning a default-constructed table resets every hook together, including any added to the
    // struct later.
    GetIMGUIScriptingHooks() = IMGUIScriptingHooks();
}

// The initializer is there for its side effect: the install and remove functions are registered
// during static initialization, before any runtime start can call them.
const int s_GUIScriptingHooks = RegisterRuntimeCallbacks(0, &InstallGUIScriptingHooks, &RemoveGUIScriptingHooks, 1);
}

ControlIDTable* MonoBehaviour::GetGUIControlIDs()
{
    if (m_GUIControlIDs == nullptr)
        m_GUIControlIDs = new ControlIDTable();
    return m_GUIControlIDs;
}

// Runs beginGUI, OnGUI and endGUI in sequence with one shared exception slot; each step runs only
// while that slot is still null. Both ways out after EnterBehaviourGUI call LeaveBehaviourGUI, and
// a new return path must do so too.
bool MonoBehaviour::RunOnGUI(int layoutMode, int skinMode)
{
    IMGUIState& state = GetIMGUIState();
    NativeEvent& event = state.GetEvent();
    ScriptingMethod* onGUI = GetMethod(kScriptOnGUI);
    ScriptingObjectPtr instance = GetInstance();
    const CommonScriptingClasses* common = GUICommonClasses();
    // Checked before the GUI state is touched, so this return has nothing to undo.
    if (onGUI == nullptr || instance == nullptr || common == nullptr)
        return false;

    state.clipStack.ResetForEvent(event);
    state.EnterBehaviourGUI(GetGUIControlIDs());
    // OnGUI may destroy this behaviour: after it only the GUI state is touched, and an exception
    // is logged with no context then.
    const LiveObject self(*this);

    ScriptingExceptionPtr exception = nullptr;
    if (common->beginGUI != nullptr)
    {
        ScriptingInvocation begin(common->beginGUI);
        begin.AddInt(skinMode);
        // The ID is read from this behaviour before any managed code of this sequence has run.
        begin.AddInt(GetInstanceID());
        begin.AddInt(layoutMode);
        begin.logFlags = 0;
        begin.Invoke(&exception);
    }
    if (exception == nullptr)
    {
        ScriptingInvocationNoArgs call(onGUI);
        call.object = instance;
        // The target is the instance fetched at the top, so nothing is read from the behaviour
        // again after beginGUI.
        call.logFlags = 0;
        call.Invoke(&exception);
    }
    // If OnGUI raised, endGUI is skipped and EndGUIFromException below closes the managed side
    // instead.
    if (exception == nullptr && common->endGUI != nullptr)
    {
        ScriptingInvocation end(common->endGUI);
        end.AddInt(layoutMode);
        end.logFlags = 0;
        end.Invoke(&exception);
    }
    if (exception == nullptr)
    {
        state.LeaveBehaviourGUI();
        state.clipStack.FinishEvent(event);
        return event.type == NativeEvent::kUsed;
    }
    const bool handled = EndGUIFromException(exception);
    // The next behaviour starts from the absolute mouse position again.
    const Vector2f absolute = state.clipStack.GetAbsoluteMousePosition();
    // The position must be taken before the clip stack is cleared. For example, inside a group at
    // (100, 50) a mouse at (130, 70) reads as (30, 20); left that way, the next behaviour would
    // test its controls against the wrong point.
    event.mousePosition[0] = absolute.x;
    event.mousePosition[1] = absolute.y;
    state.clipStack.Clear();
    state.LeaveBehaviourGUI();
    if (!handled)
        LogScriptingException(exception, self.GetLiveInstanceID(), nullptr);
    // An OnGUI call that ended by exception reports the event as not used, even if the script had
    // used it before raising.
    return false;
}
