// Natives of QuarnEngine.Gradient (a native gradient owned by its managed handle) and of
// QuarnEngine.Gizmos (nothing is drawn in the player).
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "foundation/math/Gradient.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/AnimationHandles.h"

namespace
{
// Connects a managed Gradient to a heap-allocated native one through the pointer kept in its
// nativeGradient field. Gradient_Init stores that pointer, the accessors fetch it again through
// ThisGradient, and Gradient_Cleanup clears the field and frees the memory, so Init has to come
// before the accessors. Arrays coming in pass through ReadKeys, which checks them before the
// gradient is touched. Keys going out are turned from 8-bit channels and 16-bit times into floats.
// The Gizmos natives have empty bodies and are registered so that script calls to them find a
// function.
Gradient* GradientRecord(ScriptingObjectPtr self)
{
    void* field = AnimationHandleField(self, "nativeGradient");
    Gradient* gradient = nullptr;
    // Copied as bytes because the field is only known as an untyped address; a handle without the
    // field keeps the null set above.
    if (field != nullptr)
        std::memcpy(&gradient, field, sizeof gradient);
    return gradient;
}

// For callers that need a gradient: a missing one raises, and the null result tells the caller to
// leave with a neutral value.
Gradient* ThisGradient(ScriptingObjectPtr self)
{
    Gradient* gradient = GradientRecord(self);
    if (gradient == nullptr)
        RaiseNullExceptionNoMessage();
    return gradient;
}

// The line is a number chosen by the caller for the log entry, not a position in this source.
void LogKeyError(const char* message, int line)
{
    LogMessage(message, 0, "", line, kLogModeError, 0, 0);
}

// The keys of a managed array of up to 8; false (logged) for a null or longer array.
template <class Key>
bool ReadKeys(ScriptingArrayPtr array, std::vector<Key>& keys, const char* kind)
{
    // The text of kind selects the logged line: exactly "Color" gives 52, anything else counts as
    // alpha and gives 78.
    if (array == nullptr)
    {
        char message[64];
        std::snprintf(message, sizeof message, "SetKeys: Invalid input %sKey array", kind);
        LogKeyError(message, std::strcmp(kind, "Color") == 0 ? 52 : 78);
        return false;
    }
    const size_t count = GetScriptingArraySize(array);
    // 8 keys pass; 9 colour keys log "Max number of color keys is 8 (given 9)" and nothing is
    // read.
    if (count > (size_t)Gradient::kMaxKeys)
    {
        char message[96];
        std::snprintf(message, sizeof message, "Max number of %s keys is %d (given %d)",
                      std::strcmp(kind, "Color") == 0 ? "color" : "alpha", Gradient::kMaxKeys, (int)count);
        LogKeyError(message, std::strcmp(kind, "Color") == 0 ? 59 : 85);
        return false;
    }
    keys.resize(count);
    // An empty array is accepted, but it has no element 0 to address, so the copy is skipped. Key
    // must match the managed element's layout, as the bytes are taken over unconverted.
    if (count > 0)
        std::memcpy(keys.data(), GetScriptingArrayElementAddress(array, 0, sizeof(Key)), count * sizeof(Key));
    return true;
}

void Gradient_Init(ScriptingObjectPtr self)
{
    // The field takes ownership; if the class has no such field, nobody could free the gradient
    // later, so it is deleted at once.
    Gradient* gradient = new Gradient();
    if (void* field = AnimationHandleField(self, "nativeGradient"))
        std::memcpy(field, &gradient, sizeof gradient);
    else
        delete gradient;
}

// Frees the native gradient and clears the pointer, so a later use finds none instead of freed
// memory.
void Gradient_Cleanup(ScriptingObjectPtr self)
{
    // Read through GradientRecord and not ThisGradient, so a handle without a gradient, or one
    // already cleaned up, returns without raising.
    Gradient* gradient = GradientRecord(self);
    if (gradient == nullptr)
        return;
    Gradient* none = nullptr;
    std::memcpy(AnimationHandleField(self, "nativeGradient"), &none, sizeof none);
    delete gradient;
}

ColorRGBAf Gradient_Evaluate(ScriptingObjectPtr self, float time)
{
    Gradient* gradient = ThisGradient(self);
    if (gradient == nullptr)
        return ColorRGBAf{0, 0, 0, 0};
    // Times outside the range take the end values: 1.7 evaluates as 1 and -0.2 as 0.
    const float t = time < 0.0f ? 0.0f : time > 1.0f ? 1.0f : time;
    const PackedColorRGBA c = GradientNEW::Evaluate(*gradient, t);
    // The evaluated channels are bytes, so the result moves in steps of 1/255; a byte of 51
    // becomes 0.2.
    return ColorRGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

ScriptingArrayPtr Gradient_get_colorKeys(ScriptingObjectPtr self)
{
    Gradient* gradient = ThisGradient(self);
    if (gradient == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(GetEngineClassByName("GradientColorKey"), gradient->m_NumColorKeys);
    for (int i = 0; i < gradient->m_NumColorKeys; ++i)
    {
        // Colour and alpha keys share the m_Keys slots, so the alpha byte here belongs to the
        // alpha list and 1 is reported instead. Times are fractions of 65535: 13107 becomes 0.2.
        const PackedColorRGBA& c = gradient->m_Keys[i];
        *GetScriptingArrayElementPtr<GradientColorKey>(array, (size_t)i) = GradientColorKey{
            ColorRGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}, gradient->m_ColorTimes[i] / 65535.0f};
    }
    return array;
}

ScriptingArrayPtr Gradient_get_alphaKeys(ScriptingObjectPtr self)
{
    Gradient* gradient = ThisGradient(self);
    if (gradient == nullptr)
        return nullptr;
    // Alpha key i is the alpha byte of slot i with its own time, independent of colour key i in
    // the same slot.
    ScriptingArrayPtr array = CreateScriptingArray(GetEngineClassByName("GradientAlphaKey"), gradient->m_NumAlphaKeys);
    for (int i = 0; i < gradient->m_NumAlphaKeys; ++i)
        *GetScriptingArrayElementPtr<GradientAlphaKey>(array, (size_t)i) =
            GradientAlphaKey{gradient->m_Keys[i].a / 255.0f, gradient->m_AlphaTimes[i] / 65535.0f};
    return array;
}

void Gradient_set_colorKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    // The array is read before the gradient is fetched, so a refused array leaves the old keys in
    // place.
    std::vector<GradientColorKey> read;
    if (!ReadKeys(keys, read, "Color"))
        return;
    if (Gradient* gradient = ThisGradient(self))
        gradient->SetColorKeys(read.data(), (int)read.size());
}

void Gradient_set_alphaKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    std::vector<GradientAlphaKey> read;
    if (!ReadKeys(keys, read, "Alpha"))
        return;
    if (Gradient* gradient = ThisGradient(self))
        gradient->SetAlphaKeys(read.data(), (int)read.size());
}

void Gradient_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // Both arrays must pass before anything is set, so the gradient never gets new colours with
    // old alphas. A refused colour array stops here, and the alpha array is then not examined.
    if (!ReadKeys(colorKeys, colors, "Color") || !ReadKeys(alphaKeys, alphas, "Alpha"))
        return;
    if (Gradient* gradient = ThisGradient(self))
        gradient->SetKeys(colors.data(), (int)colors.size(), alphas.data(), (int)alphas.size());
}

// Shared by the line, cube and wire cube calls, which each pass two pointers.
void Gizmos_DrawPair(const void*, const void*) {}
void Gizmos_SetValue(const void*) {}
}

void RegisterGradientBindings()
{
    RegisterInternalCall("QuarnEngine.Gradient::Init", &Gradient_Init);
    RegisterInternalCall("QuarnEngine.Gradient::Cleanup", &Gradient_Cleanup);
    RegisterInternalCall("QuarnEngine.Gradient::Evaluate", &Gradient_Evaluate);
    RegisterInternalCall("QuarnEngine.Gradient::get_colorKeys", &Gradient_get_colorKeys);
    RegisterInternalCall("QuarnEngine.Gradient::set_colorKeys", &Gradient_set_colorKeys);
    RegisterInternalCall("QuarnEngine.Gradient::get_alphaKeys", &Gradient_get_alphaKeys);
    RegisterInternalCall("QuarnEngine.Gradient::set_alphaKeys", &Gradient_set_alphaKeys);
    RegisterInternalCall("QuarnEngine.Gradient::SetKeys", &Gradient_SetKeys);
    RegisterInternalCall("QuarnEngine.Gizmos::INTERNAL_CALL_DrawLine", &Gizmos_DrawPair);
    RegisterInternalCall("QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &Gizmos_DrawPair);
    RegisterInternalCall("QuarnEngine.Gizmos::INTERNAL_CALL_DrawCube", &Gizmos_DrawPair);
    RegisterInternalCall("QuarnEngine.Gizmos::INTERNAL_set_color", &Gizmos_SetValue);
    RegisterInternalCall("QuarnEngine.Gizmos::INTERNAL_set_matrix", &Gizmos_SetValue);
}
