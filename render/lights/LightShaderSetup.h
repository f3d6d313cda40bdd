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

// By the light's texture kind: the matrix from world space into the light's texture space
// (directional lights without a cookie leave `out` as it is).
void ComputeLightMatrix(const Light& light, const Matrix4x4f& worldToLight, Matrix4x4f& out);
// Clears the five light-type keywords and sets the light's.
void SetLightShaderKeyword(const Light& light);
// "_LightColor0" = final colour × factor, and the light texture as "_LightTexture0" when it
// resolves (otherwise the property keeps its texture).
void SetLightShaderColorAndCookie(const Light& light, float factor);
// Rebuilds the cached fixed-function record when invalid, scales its colour by factor and hands it
// to the device at `index`.
void SetupFixedFunctionLight(Light& light, int index, float factor);
