#pragma once

#include "foundation/math/Matrix4x4.h"
#include "render/lights/LightProbes.h"

struct BuiltinShaderParamValues;
struct CulledLight;
struct ObjectLightBlock;
class Light;

// Turns an object's light block, or one light, into what shaders read just before a pass is
// drawn: the device's built-in light values, the light-type keyword and "VERTEXLIGHT_ON" in the
// global keyword set, the "_LightTexture0" texture and, for vertex-lit passes, the fixed-function
// lights. Everything written is global state that holds until the next pass sets it.

// The forward base pass: SH, up to four vertex lights and the main directional light.
void SetupForwardBaseLights(const ObjectLightBlock& block);
// One additive pass; fade is the block's pixel fade for its last pixel light, else 1.
void SetupForwardAddLight(const Light& light, float fade);
// Fixed-function lights for vertex-lit passes: at most the device's light limit, the rest off.
void SetupVertexLights(int count, const CulledLight* const* lights);
// The seven SH vectors from 27 coefficients.
void SetSHConstants(const float sh[kLightProbeCoefficientCount], BuiltinShaderParamValues& values);
