// Natives of QuarnEngine.Light: colour and intensity (which the light clamps to 0..8).
#include "render/lights/Light.h"
#include "scripting/InternalCalls.h"

namespace
{
// Carries a light's colour and intensity between scripts and the native Light behind a managed
// handle. Natives resolve the handle first; when it gives no light, the setters do nothing, the
// colour getter leaves the caller's buffer as it was and the intensity getter gives 0. The colour
// travels by pointer, the intensity by value.
void Light_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* out)
{
    if (Light* light = ScriptingObjectToObject<Light>(self))
        *out = light->GetColor();
}

void Light_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    if (Light* light = ScriptingObjectToObject<Light>(self))
        light->SetColor(*value);
}

float Light_get_intensity(ScriptingObjectPtr self)
{
    Light* light = ScriptingObjectToObject<Light>(self);
    return light ? light->GetIntensity() : 0.0f;
}

void Light_set_intensity(ScriptingObjectPtr self, float value)
{
    if (Light* light = ScriptingObjectToObject<Light>(self))
        light->SetIntensity(value);
}
}

void RegisterLightBindings()
{
    RegisterInternalCall("QuarnEngine.Light::INTERNAL_get_color", &Light_INTERNAL_get_color);
    RegisterInternalCall("QuarnEngine.Light::INTERNAL_set_color", &Light_INTERNAL_set_color);
    RegisterInternalCall("QuarnEngine.Light::get_intensity", &Light_get_intensity);
    RegisterInternalCall("QuarnEngine.Light::set_intensity", &Light_set_intensity);
}
