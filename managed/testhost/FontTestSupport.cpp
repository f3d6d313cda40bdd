// The test host's font and GUI natives: a dynamic font set up as the built-in one (DejaVu Sans at
// 16 px, ascent 15, line spacing 19, its own glyph texture), for the Font API tests; the GUI
// elements' pending joins and leaves applied, as a GUI layer's draw applies them.
#include <fstream>
#include <iterator>
#include <vector>

#include "core/ClassRegistry.h"
#include "textures/Texture2D.h"
#include "gui/GUIElement.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "managed/testhost/TestSupport.h"
#include "text/fonts/Font.h"

namespace
{
ScriptingObjectPtr Native_NewBuiltinLikeFont()
{
    std::ifstream in(QUARN_DEJAVU_SANS, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault));
    if (font == nullptr)
        return nullptr;
    font->ResetDefaults();
    font->SetName("DejaVu Sans");
    font->m_ConvertCase = Font::kDynamicConvertCase;
    font->m_FontData.assign(data.begin(), data.end());
    font->m_FontNames = {EngineString("Arial")};
    font->m_FontSize = 16;
    font->m_Ascent = 15;
    font->m_LineSpacing = 19;
    font->m_Texture = CreateTexture2D();
    font->OnAfterLoad(kDefaultAwakeFromLoad);
    return GetOrCreateScriptingWrapper(font);
}

void Native_ApplyGUIElementChanges()
{
    if (GUIElementSet* set = GetGUIElementSet())
        set->ApplyPendingChanges();
}
}

void RegisterFontTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::NewBuiltinLikeFont", &Native_NewBuiltinLikeFont);
    RegisterInternalCall("QuarnEngine.Tests.Native::ApplyGUIElementChanges", &Native_ApplyGUIElementChanges);
}
