#pragma once

#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"

class Material;
class Texture;
class Texture2D;

// The GUI's drawing services: the clip texture (16×16 alpha, a transparent one-texel border) that
// every GUI material samples through the GUI clip matrix, the three GUI materials, and textured
// quads in clip-local coordinates. Main thread, repaint only.

// Once per process: builds the clip texture and publishes it as "_GUIClipTexture".
void InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();
// Maps `r` onto texels 1 to 15 of the clip texture (the GUI clip matrix); a size of 0 or less
// maps every point onto the transparent border.
void LoadClipTextureRect(const Rectf& r);
const Rectf& GetGUIClipRect();
// The clip-texture coordinate of a clip-local point under the current clip rectangle.
Vector2f GUIClipTexCoord(float x, float y);

// Where the GUI materials' shaders come from: the built-in resources by file name unless a lookup
// is installed (tests and tools that have no resource file); null restores the default.
class Shader;
void SetGUIShaderLookup(Shader* (*lookup)(const char* name));

// Null when the built-in shader is missing.
Material* GetGUIBlitMaterial();
Material* GetGUIBlendMaterial();
Material* GetGUITextMaterial();

// Draws `texture`'s source rectangle (0..1 texture space, y up) into `screenRect` (clip-local,
// y down), nine-sliced by the border widths in pixels, tinted by `color`, with `material`; every
// vertex carries its clip-texture coordinate as the second texture coordinate.
void DrawClippedGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int left, int right,
                           int top, int bottom, const ColorRGBAf& color, Material* material);
// A texture's pixel size through any texture class.
Vector2f GetGUITextureSize(Texture* texture);
// The texture behind an instance ID, or null.
Texture* GUITextureFromID(int instanceID);
// The built-in white texture (made once).
Texture2D* GetGUIWhiteTexture();
// Forgets the clip texture and the materials (shutdown, and tests that replace the device).
void CleanupGUIDrawing();
