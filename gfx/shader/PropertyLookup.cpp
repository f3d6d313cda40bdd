/*
 * Resolves a property ID to a value by trying sources in a fixed order: the sheet passed in, then
 * the global sheet, then a constant default. Except in LookupHandle, built-in IDs go to the
 * device's built-in values instead and do not consult the sheets by that ID. Floats and vectors
 * share one template, while matrices, texture environments and handles add their own test of
 * length, dimension or non-zero value at each step. Results point into the storage where they were
 * found, so they hold only while that storage is unchanged.
 */
#include "gfx/shader/PropertyLookup.h"

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/TexEnv.h"

namespace Glimmer
{
namespace
{
PropertySheet* g_GlobalSheet = nullptr;

// The fallbacks have static lifetime because the lookups return references and pointers to them.
const float kZeroFloat = 0.0f;
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const UInt32 kLookupZeroHandle = 0;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Report(int* source, int value)
{
    // Callers that do not care where a value came from pass null.
    if (source)
        *source = value;
}

const TexEnv* BuiltinTexEnv(FastPropertyName name)
{
    if (!name.IsBuiltinTexture())
        return nullptr;
    BuiltinShaderParamValues* values = GetBuiltinParamValuesIfDevice();
    // Null both without a device and for a slot that has no environment, so callers test one
    // pointer for both cases.
    return values ? values->texEnvs[name.BuiltinIndex()] : nullptr;
}

TexEnvDeclaration DeclaredAs(int dimension)
{
    TexEnvDeclaration declaration;
    declaration.dimension = dimension;
    return declaration;
}
}

PropertySheet* GetGlobalPropertySheet()
{
    return g_GlobalSheet;
}

void SetGlobalPropertySheet(PropertySheet* sheet)
{
    // Stores the pointer only; the caller keeps ownership and has to set null or another sheet
    // before deleting this one.
    g_GlobalSheet = sheet;
}

BuiltinShaderParamValues* GetBuiltinParamValuesIfDevice()
{
    GfxDevice* device = GetGfxDevicePointer();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

TexEnv& GetDefaultTexEnv(int dimension)
{
    // Made on first use and not deleted, so returned references stay valid. Entry i is declared
    // with dimension i, which is why the index can be the dimension itself. The entries are
    // shared, so a change made through one reference shows up for everyone who gets that default.
    static TexEnv* defaults = new TexEnv[kTexDimAny + 1]{
        TexEnv(DeclaredAs(0)), TexEnv(DeclaredAs(1)), TexEnv(DeclaredAs(2)),
        TexEnv(DeclaredAs(3)), TexEnv(DeclaredAs(4)), TexEnv(DeclaredAs(5)),
    };
    // A dimension outside the table takes the last entry rather than indexing past it.
    if (dimension < 0 || dimension > kTexDimAny)
        dimension = kTexDimAny;
    return defaults[dimension];
}

namespace
{
// The shared order of float and vector lookups: -1, built-in vector slot, sheet, global sheet,
// default. `pick` takes the wanted part of a built-in vector.
template <typename T, typename Pick>
const T& LookupValue(const PropertySheet* sheet, FastPropertyName name, int* source,
                     const T* (PropertySheet::*find)(FastPropertyName) const, const T& fallback, Pick pick)
{
    if (!name.IsValid())
    {
        Report(source, kLookupUninitialized);
        return fallback;
    }
    // A built-in ID ends here either way: without a device it takes the default and does not fall
    // through to the sheets.
    if (name.IsBuiltin())
    {
        BuiltinShaderParamValues* values = GetBuiltinParamValuesIfDevice();
        if (!values)
        {
            Report(source, kLookupDefault);
            return fallback;
        }
        Report(source, kLookupFromBuiltin);
        return pick(values->GetVectorParam(name.BuiltinIndex()));
    }
    // The test is on the pointer, so a stored zero counts as found and hides the global sheet's
    // value.
    if (sheet)
        if (const T* value = (sheet->*find)(name))
        {
            Report(source, kLookupFromSheet);
            return *value;
        }
    if (g_GlobalSheet)
        if (const T* value = (g_GlobalSheet->*find)(name))
        {
            Report(source, kLookupFromGlobalSheet);
            return *value;
        }
    Report(source, kLookupDefault);
    return fallback;
}
}

const float& LookupFloat(const PropertySheet* sheet, FastPropertyName name, int* source)
{
    // A built-in is held as a vector, so its float value is the x component.
    return LookupValue<float>(sheet, name, source, &PropertySheet::FindFloat, kZeroFloat,
                              [](const Vector4f& v) -> const float& { return v.x; });
}

const Vector4f& LookupVector(const PropertySheet* sheet, FastPropertyName name, int* source)
{
    return LookupValue<Vector4f>(sheet, name, source, &PropertySheet::FindVector, kZeroVector,
                                 [](const Vector4f& v) -> const Vector4f& { return v; });
}

const float* LookupMatrix(const PropertySheet* sheet, FastPropertyName name, int wanted, int* count, int* source)
{
    // The count for the fallback is capped at 16 because the identity has only 16 floats: a
    // request for 64 that finds nothing reports 16.
    const int limit = wanted < 16 ? wanted : 16;
    *count = limit;
    if (!name.IsValid())
    {
        Report(source, kLookupUninitialized);
        return kIdentity;
    }
    if (name.IsBuiltin())
    {
        // Only the matrix family indexes the 15 matrices; a vector or texture ID would read past
        // them and takes the identity instead.
        BuiltinShaderParamValues* values = GetBuiltinParamValuesIfDevice();
        if (values && name.IsBuiltinMatrix())
        {
            Report(source, kLookupFromBuiltin);
            return values->GetMatrixParam(name.BuiltinIndex()).m_Data;
        }
        Report(source, kLookupDefault);
        return kIdentity;
    }
    int held = 0;
    // Up to 16 floats the array must be long enough, while larger requests accept a shorter one
    // and report its length. Wanting 16 with 12 held moves on to the global sheet, wanting 64 with
    // 32 held returns 32, and wanting 4 with 16 held returns 4.
    if (sheet)
        if (const float* values = sheet->GetArray(name, &held))
            if (wanted > 16 || held >= wanted)
            {
                *count = held < wanted ? held : wanted;
                Report(source, kLookupFromSheet);
                return values;
            }
    if (g_GlobalSheet)
        if (const float* values = g_GlobalSheet->GetArray(name, &held))
        {
            // An array that fails this test means wanted is at most 16, so the count set after it
            // equals the limit from the top and still fits the identity.
            if (wanted > 16 || held >= wanted)
            {
                *count = held < wanted ? held : wanted;
                Report(source, kLookupFromGlobalSheet);
                return values;
            }
            *count = wanted;
        }
    Report(source, kLookupDefault);
    return kIdentity;
}

TexEnv* LookupTexEnv(const PropertySheet* sheet, FastPropertyName name, int dimension, int* source)
{
    // A built-in environment of the wrong dimension goes straight to the default; the sheets are
    // not tried.
    if (name.IsBuiltin())
    {
        const TexEnv* env = BuiltinTexEnv(name);
        if (env && env->Matches(dimension))
        {
            Report(source, kLookupFromBuiltin);
            return const_cast<TexEnv*>(env);
        }
    }
    else if (name.IsValid())
    {
        TexEnv* own = sheet ? sheet->GetTexEnv(name) : nullptr;
        // A dimension mismatch does not end the search: the sheet's own environment is passed over
        // and the redirect and global sheet get their turn.
        if (own && own->Matches(dimension))
        {
            Report(source, kLookupFromSheet);
            return own;
        }
        // The redirect is used only when the sheet's own environment did not match. It is followed
        // for one step: a redirect held by the environment found there is not looked at.
        if (own && own->GetRedirectProperty() != -1)
        {
            const FastPropertyName redirect(own->GetRedirectProperty());
            if (!redirect.IsBuiltin())
            {
                TexEnv* global = g_GlobalSheet ? g_GlobalSheet->GetTexEnv(redirect) : nullptr;
                if (global && global->Matches(dimension))
                {
                    Report(source, kLookupFromGlobalSheet);
                    return global;
                }
            }
            else
            {
                const TexEnv* builtin = BuiltinTexEnv(redirect);
                if (builtin && builtin->Matches(dimension))
                {
                    Report(source, kLookupFromBuiltin);
                    return const_cast<TexEnv*>(builtin);
                }
            }
        }
        // Back to the original name, for when the sheet has no entry or its redirect led nowhere.
        TexEnv* global = g_GlobalSheet ? g_GlobalSheet->GetTexEnv(name) : nullptr;
        if (global && global->Matches(dimension))
        {
            Report(source, kLookupFromGlobalSheet);
            return global;
        }
    }
    // An uninitialised name also ends here and is reported as a default, unlike in the other
    // lookups, which report it as uninitialised.
    Report(source, kLookupDefault);
    return &GetDefaultTexEnv(dimension);
}

bool LookupTextureInfo(const PropertySheet* sheet, FastPropertyName name, int* dimension, int* texGen)
{
    const TexEnv* env = nullptr;
    if (name.IsBuiltin())
        env = BuiltinTexEnv(name);
    else if (name.IsValid())
    {
        env = sheet ? sheet->GetTexEnv(name) : nullptr;
        // The global sheet is asked only when the sheet has no entry at all. Dimension and
        // redirects are not considered, so this can describe a different environment from the one
        // LookupTexEnv returns.
        if (!env && g_GlobalSheet)
            env = g_GlobalSheet->GetTexEnv(name);
    }
    *dimension = env ? env->GetDimension() : -1;
    *texGen = env ? env->GetTexGen() : -1;
    return env != nullptr;
}

const UInt32& LookupHandle(const PropertySheet* sheet, FastPropertyName name, int* source)
{
    if (!name.IsValid())
    {
        Report(source, kLookupUninitialized);
        return kLookupZeroHandle;
    }
    if (sheet)
    {
        const UInt32& value = sheet->GetHandle(name);
        // Zero means not set, so it cannot hide a global value: with 0 in the sheet and 7 in the
        // global sheet the result is 7, reported as coming from the global sheet.
        if (value != 0)
        {
            Report(source, kLookupFromSheet);
            return value;
        }
    }
    if (g_GlobalSheet)
    {
        const UInt32& value = g_GlobalSheet->GetHandle(name);
        if (value != 0)
        {
            Report(source, kLookupFromGlobalSheet);
            return value;
        }
    }
    Report(source, kLookupDefault);
    return kLookupZeroHandle;
}
}
