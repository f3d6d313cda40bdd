#pragma once

// Brings up what a font needs once per fuzzing process: the engine runtime with every class
// registered and initialised (which starts FreeType), no system fonts, and a GLES 2 device on a
// headless context (the glyph texture uploads).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "textures/Texture2D.h"
#include "text/fonts/Font.h"
#include "text/fonts/SystemFonts.h"

inline int QuietTextConsole(int, const char*, va_list)
{
    return 0;
}

inline void StartTextFuzzing()
{
    StartFuzzGLContext(64, 64);
    SetConsolePrintHook(&QuietTextConsole);
    SetSystemFontFolders({});
    StartEngineRuntime(EngineRuntimeOptions());
    SetGfxDevice(CreateGfxDeviceGLES20());
}

// A dynamic 16 px font over the given font file bytes, with its own glyph texture.
inline Font* MakeDynamicFont(const uint8_t* data, size_t size, Texture2D* texture)
{
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault));
    font->ResetDefaults();
    font->m_ConvertCase = Font::kDynamicConvertCase;
    font->m_FontData.assign((const char*)data, (const char*)data + size);
    font->m_FontNames = {EngineString("Arial")};
    font->m_FontSize = 16;
    font->m_Ascent = 15;
    font->m_LineSpacing = 19;
    font->m_Texture = texture;
    font->OnAfterLoad(kDefaultAwakeFromLoad);
    return font;
}
