#pragma once

#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/ShaderParser.h"

class GpuProgram;
class GpuProgramParameters;
namespace Glimmer
{
class PropertySheet;
}

// State calls of pass application. This device draws immediately (it never records for another
// thread), so each resolves its property references against the sheet and calls the device.
namespace GraphicsHelper
{
float Resolve(const Glimmer::FloatValue& value, const Glimmer::PropertySheet* sheet);
ColorRGBAf Resolve(const Glimmer::ColorValue& color, const Glimmer::PropertySheet* sheet);
void SetBlendState(const DeviceBlendState* state, const Glimmer::FloatValue& alphaRef,
                   const Glimmer::PropertySheet* sheet);
void SetMaterial(const Glimmer::ColorValue& ambient, const Glimmer::ColorValue& diffuse,
                 const Glimmer::ColorValue& specular, const Glimmer::ColorValue& emission,
                 const Glimmer::FloatValue& shininess, const Glimmer::PropertySheet* sheet);
// All six program slots at once with their parameter values (null slots are empty).
void SetShaders(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                const Glimmer::PropertySheet* sheet);
void SetColor(const Glimmer::ColorValue& color, const Glimmer::PropertySheet* sheet);
// The colour the last SetColor resolved and the property references it came from ("Color
// [_Color]"). A fixed-function draw lays a renderer's property block over the colour through
// them, as long as the device's colour is still that one (nothing else set a colour since).
struct ColorSource
{
    Glimmer::ColorValue value;
    ColorRGBAf resolved;
    bool valid;
};
const ColorSource& GetLastColorSource();
// Clears the active render target: flags 1 colour, 2 depth, 4 stencil.
void ClearActiveTarget(UInt32 flags, const ColorRGBAf& color, float depth, int stencil);
void EnableFog(int mode, const Glimmer::FloatValue& start, const Glimmer::FloatValue& end,
               const Glimmer::FloatValue& density, const Glimmer::ColorValue& color,
               const Glimmer::PropertySheet* sheet);
}
