// Natives of QuarnEngine.GUI, GUIUtility, GUIClip and GUISettings: the pass state, control IDs,
// the clip stack, the native controls and windows of the immediate-mode GUI.
#include <cstring>
#include <string>

#include "foundation/math/ColorRGBA.h"
#include "gfx/material/Material.h"
#include "textures/Texture.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIControls.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUISkins.h"
#include "imgui/GUIStyle.h"
#include "imgui/GUIWindows.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"
#include "player/InputManager.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/GUIBindingSupport.h"
#include "scripting/detail/Mono.h"

namespace
{
// Fetches the state anew on each call. The natives below keep the reference no longer than their
// own run.
IMGUIState& State()
{
    return GetIMGUIState();
}

// A null text gives a null managed string, which scripts can tell apart from an empty tooltip.
ScriptingStringPtr TooltipString(const Utf16Text* text)
{
    if (text == nullptr)
        return nullptr;
    // The text is a pointer with a length, while the string creation takes only a pointer and so
    // needs a terminator. The copy into a u16string supplies that terminator.
    std::u16string units(reinterpret_cast<const char16_t*>(text->Units()), (size_t)text->Length());
    return CreateScriptingStringFromUTF16(reinterpret_cast<const uint16_t*>(units.c_str()));
}

// ----- GUI state

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value) { *value = State().color; }
// The colour is copied into the state and stays there for later GUI calls until it is set again.
// The background and content colours work the same way in fields of their own.
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value) { State().color = *value; }
void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value) { *value = State().backgroundColor; }
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value) { State().backgroundColor = *value; }
void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value) { *value = State().contentColor; }
void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value) { State().contentColor = *value; }
bool GUI_Get_Custom_PropChanged() { return State().changed != 0; }
// The state keeps its flags as numbers. Setters store exactly 1 or 0, and getters compare with 0,
// which keeps any other non-zero value readable as true.
void GUI_Set_Custom_PropChanged(bool value) { State().changed = value ? 1 : 0; }
bool GUI_Get_Custom_PropEnabled() { return State().enabled != 0; }
void GUI_Set_Custom_PropEnabled(bool value) { State().enabled = value ? 1 : 0; }
int GUI_Get_Custom_PropDepth() { return State().depth; }
void GUI_Set_Custom_PropDepth(int value) { State().depth = value; }

ScriptingStringPtr GUI_CUSTOM_Internal_GetTooltip()
{
    IMGUIState& s = State();
    // The mouse tooltip wins whenever it exists. The test is on the pointer, not the text, so an
    // empty but present mouse tooltip still hides the keyboard one.
    return TooltipString(s.mouseTooltip != nullptr ? s.mouseTooltip : s.keyboardTooltip);
}

// Only the mouse tooltip, with no fallback to the keyboard one, so this can give null where
// Internal_GetTooltip returns text.
ScriptingStringPtr GUI_CUSTOM_Internal_GetMouseTooltip()
{
    return TooltipString(State().mouseTooltip);
}

void GUI_CUSTOM_Internal_SetTooltip(ScriptingStringPtr value)
{
    IMGUIState& s = State();
    // View makes this refer to the managed string's own characters without copying them, so it
    // must not be used beyond this call. A null string leaves it empty, and that empty text is
    // still passed on.
    Utf16Text text;
    if (value != nullptr)
        text.View(reinterpret_cast<const uint16_t*>(mono_string_chars(reinterpret_cast<MonoString*>(value))),
                  mono_string_length(reinterpret_cast<MonoString*>(value)));
    // Both tooltips are set from the same text, so whichever one Internal_GetTooltip picks, it
    // finds the new value.
    s.SetMouseTooltip(text);
    s.SetKeyboardTooltip(text);
}

bool GUI_Get_Custom_PropUsePageScrollbars() { return true; }
// Has no effect here; it is registered so that the managed method still resolves.
void GUI_CUSTOM_InternalRepaintEditorWindow() {}
void GUI_CUSTOM_InitializeGUIClipTexture() { InitializeGUIClipTexture(); }

// A wrapper is asked for only when the material exists; otherwise scripts receive null. The blend
// material and the skin getters follow the same pattern.
ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial()
{
    Material* material = GetGUIBlitMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial()
{
    Material* material = GetGUIBlendMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

void GUI_CUSTOM_SetNextControlName(ScriptingStringPtr name)
{
    IMGUIState& s = State();
    // Only one name can be pending, and the state owns it. Naming twice in a row, first A and then
    // B, frees A and leaves B. Deleting a null pointer on the first call is harmless.
    delete s.pendingControlName;
    s.pendingControlName = new std::string(ScriptingStringToUTF8(name).c_str());
}

// Searches the named controls by ID, since the table is keyed by name. If two names carry the same
// ID, the first in the table's order is returned. No match, or no table at all, gives an empty
// string and not null.
ScriptingStringPtr GUI_CUSTOM_GetNameOfFocusedControl()
{
    IMGUIState& s = State();
    if (s.namedControls != nullptr)
        for (const auto& entry : *s.namedControls)
            if (entry.second.id == s.keyboardControl)
                return CreateScriptingString(entry.first.c_str());
    return CreateScriptingString("");
}

// Moves keyboard focus to a control that has already been recorded under the name, together with
// the window it was recorded in.
void GUI_CUSTOM_FocusControl(ScriptingStringPtr name)
{
    IMGUIState& s = State();
    // Converted to std::string because that is the form in which SetNextControlName stores names;
    // both go through the same UTF-8 conversion.
    const std::string key = ScriptingStringToUTF8(name).c_str();
    if (s.namedControls != nullptr)
    {
        auto found = s.namedControls->find(key);
        if (found != s.namedControls->end())
        {
            // The control and its window are changed together, so the keyboard control does not
            // end up in a window without focus.
            s.keyboardControl = found->second.id;
            FocusWindow(found->second.windowID);
            return;
        }
    }
    // Reached when there is no table or the name is not in it. An unknown name therefore does not
    // keep the old focus: it clears the keyboard control and the window focus, with the same -1
    // that UnfocusWindow uses.
    s.keyboardControl = 0;
    FocusWindow(-1);
}

// ----- Controls

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    // The style is checked before the content is converted. A null style pointer raises its
    // exception and nothing is drawn, nor is a message logged about null content.
    const GUIStyle* native = NativeStyleOrRaise(style);
    if (native != nullptr)
        DoLabel(*position, GUIContentFromScript(content), *native);
}

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    const GUIStyle* native = NativeStyleOrRaise(style);
    // The && stops at a missing style, so the button is neither drawn nor handled and reports no
    // click.
    return native != nullptr && DoButton(*position, GUIContentFromScript(content), *native);
}

bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int id, bool value, ScriptingObjectPtr content,
                                       void* style)
{
    const GUIStyle* native = NativeStyleOrRaise(style);
    // Without a style the incoming value is returned, so a failed call does not flip the script's
    // toggle.
    return native != nullptr ? DoToggle(*position, id, value, GUIContentFromScript(content), *native) : value;
}

void GUI_CUSTOM_INTERNAL_CALL_DrawGUITexture(const Rectf* screen, ScriptingObjectPtr image, const Rectf* source,
                                             const ColorRGBAf* color, bool alphaBlend)
{
    Texture* texture = ScriptingObjectToObjectLenient<Texture>(image);
    // A missing texture draws nothing and raises nothing, unlike a missing style in the controls
    // above.
    if (texture == nullptr)
        return;
    IMGUIState& s = State();
    // A local copy, so that dimming for a disabled GUI does not alter the caller's colour. With
    // the GUI disabled, an alpha of 0.8 is drawn as 0.4.
    ColorRGBAf tint = *color;
    if (!s.enabled)
        tint.a *= 0.5f;
    // The current visible rectangle is loaded before the draw, because the clipped draw depends on
    // it. Without this step it would use the rectangle left by an earlier draw.
    LoadClipTextureRect(s.clipStack.GetVisibleRect());
    // The alphaBlend flag only selects the material: the blend one when set, the blit one
    // otherwise. The tint applies in both cases.
    DrawClippedGUITexture(*screen, texture, *source, 0, 0, 0, 0, tint,
                          alphaBlend ? GetGUIBlendMaterial() : GetGUIBlitMaterial());
}

// ----- Windows (the managed references live as GC handles until the end of the event)

uintptr_t Handle(ScriptingObjectPtr object)
{
    // Native code keeps only this number while the collector sees the object through the handle. A
    // raw pointer stored natively would not keep the object alive. 0 stands for no object, so it
    // must not be treated as a handle.
    return object != nullptr ? (uintptr_t)ScriptingGCHandleNew(object) : 0;
}

// Shared path of the normal and the modal window call. It turns the managed references into
// handles and a native title, and returns the rectangle that DoWindow answers with.
Rectf DoScriptWindow(int id, const Rectf& rect, ScriptingObjectPtr function, ScriptingObjectPtr title,
                     ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool modal)
{
    // GUIContentFromScript returns one process-wide content that views managed characters during
    // the call, and the next conversion refills it. The window needs its title for longer, so it
    // is copied first.
    GUIContent copy;
    copy.CopyFrom(GUIContentFromScript(title));
    // Up to three new handles are made on each call and passed to DoWindow; none is freed here.
    // The style goes in twice, as a handle to the managed object and as the native record found
    // behind it.
    return DoWindow(id, rect, Handle(function), copy, Handle(style), GUIStyleOfScript(style), Handle(skin), forceRect,
                    modal);
}

Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const Rectf* rect, ScriptingObjectPtr function,
                                        ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                        bool forceRect)
{
    return DoScriptWindow(id, *rect, function, title, style, skin, forceRect, false);
}

Rectf GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const Rectf* rect, ScriptingObjectPtr function,
                                             ScriptingObjectPtr title, ScriptingObjectPtr style,
                                             ScriptingObjectPtr skin)
{
    // A modal window always forces the given rectangle; scripts cannot choose this, whereas
    // DoWindow takes the flag from the caller.
    return DoScriptWindow(id, *rect, function, title, style, skin, true, true);
}

void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* rect) { DragWindow(*rect); }
void GUI_CUSTOM_BringWindowToFront(int id) { BringWindowToFront(id); }
void GUI_CUSTOM_BringWindowToBack(int id) { BringWindowToBack(id); }
void GUI_CUSTOM_FocusWindow(int id) { FocusWindow(id); }
// Unfocusing is focusing window -1, the value that stands for no window, so no script window
// should use that ID.
void GUI_CUSTOM_UnfocusWindow() { FocusWindow(-1); }
// Begin and End enclose the windows of a pass and have to be called as a pair, Begin first.
void GUI_CUSTOM_Internal_BeginWindows() { BeginWindows(false, true); }
void GUI_CUSTOM_Internal_EndWindows() { EndWindows(true); }

// ----- GUILayoutUtility: the window calls of a window's layout tree

Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int id) { return GetWindowRect(id); }
// The rectangle arrives by address and is passed on by reference, so the caller's variable must
// stay valid only for the duration of the call.
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf* rect) { MoveWindow(id, *rect); }

// ----- GUIUtility

int GUIUtility_CUSTOM_GetControlID(int hint, int focus) { return State().GetControlID(hint, focus); }

// The same request as GetControlID, with the control's rectangle added, and it goes to the
// overload that takes one.
int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, const Rectf* rect)
{
    return State().GetControlID(hint, focus, *rect);
}

int GUIUtility_CUSTOM_GetPermanentControlID() { return State().TakePermanentID(); }
// The hot control is kept in the record behind the shared pointer, while the keyboard control is a
// field of the state itself. States that point to the same shared record therefore see the same
// hot control.
int GUIUtility_CUSTOM_Internal_GetHotControl() { return State().shared->hotControl; }
void GUIUtility_CUSTOM_Internal_SetHotControl(int value) { State().shared->hotControl = value; }
int GUIUtility_Get_Custom_PropKeyboardControl() { return State().keyboardControl; }
void GUIUtility_Set_Custom_PropKeyboardControl(int value) { State().keyboardControl = value; }
bool GUIUtility_Get_Custom_PropHasModalWindow() { return HasModalWindow(); }

// The argument is ignored: whichever skin mode the script asks for, it gets the one default skin,
// or null when there is none.
ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int)
{
    Object* skin = GetDefaultSkinObject();
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

// Here the index does matter and is passed on unchecked; an index for which no skin object comes
// back gives null.
ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetBuiltinSkin(int index)
{
    Object* skin = GetBuiltinSkinObject(index);
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

// Nothing to do on the native side; leaving the GUI code early has to be carried out by the
// managed caller.
void GUIUtility_CUSTOM_Internal_ExitGUI() {}
int GUIUtility_CUSTOM_Internal_GetGUIDepth() { return State().nestingDepth; }
bool GUIUtility_Get_Custom_PropMouseUsed() { return State().mouseUsed != 0; }
void GUIUtility_Set_Custom_PropMouseUsed(bool value) { State().mouseUsed = value ? 1 : 0; }

bool GUIUtility_Get_Custom_PropTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->IsResetRequested();
}

void GUIUtility_Set_Custom_PropTextFieldInput(bool value)
{
    // Without an input manager the request is dropped silently and is not remembered for later.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value);
}

// This platform has no shared clipboard.
ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer() { return CreateScriptingString(""); }
// Discards the text, so a script that writes the buffer and reads it back gets an empty string.
void GUIUtility_Set_Custom_PropSystemCopyBuffer(ScriptingStringPtr) {}
void GUIUtility_CUSTOM_UpdateUndoName() {}

// Goes to the GUI manager and not to the per-pass state that most natives here use.
void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(bool value)
{
    GetIMGUIManager().SetDidGUIWindowsEatLastEvent(value);
}

// ----- GUIClip

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* rect, const Vector2f* scroll, const Vector2f* renderOffset,
                                       bool reset)
{
    // Push, Pop and SetMatrix each pass the current event along with the change to the clip stack.
    // Every Push needs its own Pop, or later controls keep being clipped by the leftover
    // rectangle.
    IMGUIState& s = State();
    s.clipStack.Push(s.GetEvent(), *rect, *scroll, *renderOffset, reset);
}

void GUIClip_CUSTOM_Pop()
{
    IMGUIState& s = State();
    s.clipStack.Pop(s.GetEvent());
}

// The point is both input and output: it is read, converted and written back to the same address.
// Clip below does the reverse conversion, so both rely on the clip stack as it stands at the
// moment of the call.
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point) { *point = State().clipStack.Unclip(*point); }
void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point) { *point = State().clipStack.Clip(*point); }
// Returned by value, so a script that changes its copy has to call SetMatrix for the change to
// take effect.
Matrix4x4f GUIClip_CUSTOM_GetMatrix() { return State().clipStack.GetMatrix(); }

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    IMGUIState& s = State();
    s.clipStack.SetMatrix(s.GetEvent(), *matrix);
}

// A fixed value in this player; there is no setting behind it.
float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed() { return 2.0f; }
}

// Binds the natives by name, grouped by managed class. A misspelled name is not caught when
// compiling: the managed method would stay unbound and fail only when first called. Calls with an
// empty body are registered as well, for the same reason.
void RegisterGUIBindings()
{
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_get_color", &GUI_CUSTOM_INTERNAL_get_color);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_set_color", &GUI_CUSTOM_INTERNAL_set_color);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_get_backgroundColor", &GUI_CUSTOM_INTERNAL_get_backgroundColor);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_set_backgroundColor", &GUI_CUSTOM_INTERNAL_set_backgroundColor);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_get_contentColor", &GUI_CUSTOM_INTERNAL_get_contentColor);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_set_contentColor", &GUI_CUSTOM_INTERNAL_set_contentColor);
    RegisterInternalCall("QuarnEngine.GUI::get_changed", &GUI_Get_Custom_PropChanged);
    RegisterInternalCall("QuarnEngine.GUI::set_changed", &GUI_Set_Custom_PropChanged);
    RegisterInternalCall("QuarnEngine.GUI::get_enabled", &GUI_Get_Custom_PropEnabled);
    RegisterInternalCall("QuarnEngine.GUI::set_enabled", &GUI_Set_Custom_PropEnabled);
    RegisterInternalCall("QuarnEngine.GUI::get_depth", &GUI_Get_Custom_PropDepth);
    RegisterInternalCall("QuarnEngine.GUI::set_depth", &GUI_Set_Custom_PropDepth);
    RegisterInternalCall("QuarnEngine.GUI::Internal_GetTooltip", &GUI_CUSTOM_Internal_GetTooltip);
    RegisterInternalCall("QuarnEngine.GUI::Internal_GetMouseTooltip", &GUI_CUSTOM_Internal_GetMouseTooltip);
    RegisterInternalCall("QuarnEngine.GUI::Internal_SetTooltip", &GUI_CUSTOM_Internal_SetTooltip);
    RegisterInternalCall("QuarnEngine.GUI::get_usePageScrollbars", &GUI_Get_Custom_PropUsePageScrollbars);
    RegisterInternalCall("QuarnEngine.GUI::InternalRepaintEditorWindow", &GUI_CUSTOM_InternalRepaintEditorWindow);
    RegisterInternalCall("QuarnEngine.GUI::InitializeGUIClipTexture", &GUI_CUSTOM_InitializeGUIClipTexture);
    RegisterInternalCall("QuarnEngine.GUI::get_blitMaterial", &GUI_Get_Custom_PropBlitMaterial);
    RegisterInternalCall("QuarnEngine.GUI::get_blendMaterial", &GUI_Get_Custom_PropBlendMaterial);
    RegisterInternalCall("QuarnEngine.GUI::SetNextControlName", &GUI_CUSTOM_SetNextControlName);
    RegisterInternalCall("QuarnEngine.GUI::GetNameOfFocusedControl", &GUI_CUSTOM_GetNameOfFocusedControl);
    RegisterInternalCall("QuarnEngine.GUI::FocusControl", &GUI_CUSTOM_FocusControl);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_CUSTOM_INTERNAL_CALL_DoLabel);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DoButton", &GUI_CUSTOM_INTERNAL_CALL_DoButton);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DoToggle", &GUI_CUSTOM_INTERNAL_CALL_DoToggle);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DrawGUITexture", &GUI_CUSTOM_INTERNAL_CALL_DrawGUITexture);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DoWindow", &GUI_CUSTOM_INTERNAL_CALL_DoWindow);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DoModalWindow", &GUI_CUSTOM_INTERNAL_CALL_DoModalWindow);
    RegisterInternalCall("QuarnEngine.GUI::INTERNAL_CALL_DragWindow", &GUI_CUSTOM_INTERNAL_CALL_DragWindow);
    RegisterInternalCall("QuarnEngine.GUI::BringWindowToFront", &GUI_CUSTOM_BringWindowToFront);
    RegisterInternalCall("QuarnEngine.GUI::BringWindowToBack", &GUI_CUSTOM_BringWindowToBack);
    RegisterInternalCall("QuarnEngine.GUI::FocusWindow", &GUI_CUSTOM_FocusWindow);
    RegisterInternalCall("QuarnEngine.GUI::UnfocusWindow", &GUI_CUSTOM_UnfocusWindow);
    RegisterInternalCall("QuarnEngine.GUI::Internal_BeginWindows", &GUI_CUSTOM_Internal_BeginWindows);
    RegisterInternalCall("QuarnEngine.GUI::Internal_EndWindows", &GUI_CUSTOM_Internal_EndWindows);

    RegisterInternalCall("QuarnEngine.GUIUtility::GetControlID", &GUIUtility_CUSTOM_GetControlID);
    // Binding goes by name, so the variant with a rectangle has a managed name of its own instead
    // of being an overload of GetControlID.
    RegisterInternalCall("QuarnEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
                         &GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2);
    RegisterInternalCall("QuarnEngine.GUIUtility::GetPermanentControlID", &GUIUtility_CUSTOM_GetPermanentControlID);
    RegisterInternalCall("QuarnEngine.GUIUtility::Internal_GetHotControl", &GUIUtility_CUSTOM_Internal_GetHotControl);
    RegisterInternalCall("QuarnEngine.GUIUtility::Internal_SetHotControl", &GUIUtility_CUSTOM_Internal_SetHotControl);
    RegisterInternalCall("QuarnEngine.GUIUtility::get_keyboardControl", &GUIUtility_Get_Custom_PropKeyboardControl);
    RegisterInternalCall("QuarnEngine.GUIUtility::set_keyboardControl", &GUIUtility_Set_Custom_PropKeyboardControl);
    RegisterInternalCall("QuarnEngine.GUIUtility::get_hasModalWindow", &GUIUtility_Get_Custom_PropHasModalWindow);
    RegisterInternalCall("QuarnEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_CUSTOM_Internal_GetDefaultSkin);
    RegisterInternalCall("QuarnEngine.GUIUtility::Internal_GetBuiltinSkin", &GUIUtility_CUSTOM_Internal_GetBuiltinSkin);
    RegisterInternalCall("QuarnEngine.GUIUtility::Internal_ExitGUI", &GUIUtility_CUSTOM_Internal_ExitGUI);
    RegisterInternalCall("QuarnEngine.GUIUtility::Internal_GetGUIDepth", &GUIUtility_CUSTOM_Internal_GetGUIDepth);
    RegisterInternalCall("QuarnEngine.GUIUtility::get_mouseUsed", &GUIUtility_Get_Custom_PropMouseUsed);
    RegisterInternalCall("QuarnEngine.GUIUtility::set_mouseUsed", &GUIUtility_Set_Custom_PropMouseUsed);
    RegisterInternalCall("QuarnEngine.GUIUtility::get_textFieldInput", &GUIUtility_Get_Custom_PropTextFieldInput);
    RegisterInternalCall("QuarnEngine.GUIUtility::set_textFieldInput", &GUIUtility_Set_Custom_PropTextFieldInput);
    RegisterInternalCall("QuarnEngine.GUIUtility::get_systemCopyBuffer", &GUIUtility_Get_Custom_PropSystemCopyBuffer);
    RegisterInternalCall("QuarnEngine.GUIUtility::set_systemCopyBuffer", &GUIUtility_Set_Custom_PropSystemCopyBuffer);
    RegisterInternalCall("QuarnEngine.GUIUtility::UpdateUndoName", &GUIUtility_CUSTOM_UpdateUndoName);
    RegisterInternalCall("QuarnEngine.GUIUtility::SetDidGUIWindowsEatLastEvent",
                         &GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent);

    RegisterInternalCall("QuarnEngine.GUIClip::INTERNAL_CALL_Push", &GUIClip_CUSTOM_INTERNAL_CALL_Push);
    RegisterInternalCall("QuarnEngine.GUIClip::Pop", &GUIClip_CUSTOM_Pop);
    RegisterInternalCall("QuarnEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", &GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2);
    RegisterInternalCall("QuarnEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", &GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2);
    RegisterInternalCall("QuarnEngine.GUIClip::GetMatrix", &GUIClip_CUSTOM_GetMatrix);
    RegisterInternalCall("QuarnEngine.GUIClip::INTERNAL_CALL_SetMatrix", &GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix);

    // These two belong to the managed layout class but work on the same windows, by ID, as the GUI
    // window calls above.
    RegisterInternalCall("QuarnEngine.GUILayoutUtility::Internal_GetWindowRect",
                         &GUILayoutUtility_CUSTOM_Internal_GetWindowRect);
    RegisterInternalCall("QuarnEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
                         &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow);
    RegisterInternalCall("QuarnEngine.GUISettings::Internal_GetCursorFlashSpeed",
                         &GUISettings_CUSTOM_Internal_GetCursorFlashSpeed);
}
