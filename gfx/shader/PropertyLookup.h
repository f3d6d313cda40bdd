#pragma once

#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/FastPropertyName.h"

// The order in which a shader property's value is found: the given (material) sheet, the global
// sheet, the device's built-in values, a default. Every lookup reports where the value came from,
// which callers use to tell a set value from an unset one; no lookup fails or creates anything.
//
// Values returned by reference live as long as their sheet entry, the device, or the process
// (defaults). Main thread only.

struct BuiltinShaderParamValues;

namespace Glimmer
{
class PropertySheet;
class TexEnv;

enum PropertyLookupSource
{
    kLookupFromSheet = 0,
    kLookupFromGlobalSheet = 1,
    kLookupFromBuiltin = 2,
    kLookupUninitialized = 3,  // the ID was -1
    kLookupDefault = 4,
};

// The one global sheet that render loops, textures and lights fill for every shader. The shader
// system installs it at start and removes it (null) at shutdown; it stays the installer's.
PropertySheet* GetGlobalPropertySheet();
void SetGlobalPropertySheet(PropertySheet* sheet);

// The installed device's built-in values, or null while no device exists (built-in IDs then find
// nothing and fall back to their defaults).
BuiltinShaderParamValues* GetBuiltinParamValuesIfDevice();

// One of six environments with nothing bound, by wanted dimension 0..5 (out-of-range numbers take
// "any"): the answer of a texture lookup that found nothing. Made on first use, never destroyed.
TexEnv& GetDefaultTexEnv(int dimension);

// `sheet` may be null in every lookup (only the global sheet and built-ins are searched then).
// `source` may be null.

// Float: ID -1 gives 0 (uninitialized); a built-in takes the first component of the device's
// vector; then the sheet's float, the global sheet's, else 0.
const float& LookupFloat(const PropertySheet* sheet, FastPropertyName name, int* source = nullptr);
// Vector: as LookupFloat over the vector maps; the default is the zero vector.
const Vector4f& LookupVector(const PropertySheet* sheet, FastPropertyName name, int* source = nullptr);
// Float array (a matrix is 16 floats). With limit = min(wanted, 16): ID -1 and unset names give the
// identity with count limit; a built-in the device's matrix with count limit; a sheet's array of d
// floats is taken when wanted > 16 or d >= wanted, with count min(d, wanted). When only the global
// sheet holds the name and with too few floats, the identity comes back with count `wanted`.
const float* LookupMatrix(const PropertySheet* sheet, FastPropertyName name, int wanted, int* count,
                          int* source = nullptr);
// Texture environment of a wanted dimension (5 any). An environment matches when it has a texture
// for drawing of that dimension. Built-ins: the device's environment. Named: the sheet's; when it
// does not match, its redirect property (global sheet for named, device for built-in textures);
// then the global sheet's own; else GetDefaultTexEnv(dimension). Never null.
TexEnv* LookupTexEnv(const PropertySheet* sheet, FastPropertyName name, int dimension, int* source = nullptr);
// Dimension and texgen mode of a texture property (sheet, then global sheet; built-ins in the
// device); false with -1 and -1 when absent.
bool LookupTextureInfo(const PropertySheet* sheet, FastPropertyName name, int* dimension, int* texGen);
// Handle entry: the sheet's, then the global sheet's (zero counts as absent), else a zero handle;
// built-in IDs are not special here.
const UInt32& LookupHandle(const PropertySheet* sheet, FastPropertyName name, int* source = nullptr);
}
