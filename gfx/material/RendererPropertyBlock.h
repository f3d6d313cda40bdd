#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector4.h"
#include "gfx/shader/FastPropertyName.h"

// Shader property values one renderer lays over its materials for its own draws, without a
// material instance. The device copies a block before the renderer's draws
// (GfxDevice::SetMaterialProperties) and uploads the copied values to the bound GLSL program at
// the next draw.
//
// Entries keep the order they were added in; a name may occur more than once and lookups take the
// first entry with it. Colours are given in gamma space and stored converted to linear space when
// the active colour space is linear. Main thread only.
class RendererPropertyBlock
{
public:
    struct Entry
    {
        FastPropertyName name;
        uint8_t rows;      // 1 for floats and vectors, 4 for matrices
        uint8_t cols;      // 1 for floats, 4 for vectors and matrices
        uint8_t kind;      // always 0 here
        int count;       // elements of rows x cols floats
        int offset;      // index of the first float in the value store
    };

    RendererPropertyBlock() = default;

    void Clear()
    {
        m_Entries.resize_uninitialized(0);
        m_Values.resize_uninitialized(0);
    }

    // Appends an entry and its rows x cols x count floats.
    void AddProperty(FastPropertyName name, const float* data, int rows, int cols, int count);
    void AddFloat(FastPropertyName name, float value) { AddProperty(name, &value, 1, 1, 1); }
    void AddVector(FastPropertyName name, const float values[4]) { AddProperty(name, values, 1, 4, 1); }
    void AddMatrix(FastPropertyName name, const float values[16]) { AddProperty(name, values, 4, 4, 1); }
    void AddColor(FastPropertyName name, const ColorRGBAf& color);

    // Overwrites component `index` of the first entry of that name when it is one row of `cols`
    // columns and count 1; another shape logs "The material property is different from already
    // stored property." and changes nothing. An absent name gets a new one-row entry of zeros with
    // the value at `index`. An index outside 0..cols-1 (or cols outside 1..4) is logged and writes
    // nothing.
    void SetComponent(FastPropertyName name, float value, int cols, int index);
    void SetFloat(FastPropertyName name, float value) { SetComponent(name, value, 1, 0); }
    // SetComponent of the value converted to linear space when the colour space is linear.
    void SetColorComponent(FastPropertyName name, float value, int cols, int index);

    // The floats of the first entry with that name and shape; null when there is none. Valid until
    // the next addition.
    const float* FindProperty(FastPropertyName name, int rows, int cols) const;
    // 0 when absent.
    float GetFloat(FastPropertyName name) const;
    // (0, 0, 0, 0) when absent.
    Vector4f GetVector(FastPropertyName name) const;
    // False when absent; converted back to gamma space when the colour space is linear.
    bool GetColor(FastPropertyName name, ColorRGBAf& color) const;

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }
    const dynamic_array<float>& GetValues() const { return m_Values; }
    bool IsEmpty() const { return m_Entries.empty(); }

private:
    const Entry* FindEntry(FastPropertyName name) const;

    dynamic_array<Entry> m_Entries;
    dynamic_array<float> m_Values;
};
