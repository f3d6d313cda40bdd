/*
 * Keeps the entries in one array and their floats in another, tied together by each entry's
 * offset. The Add methods append without looking for the name, while the Set methods overwrite the
 * first entry of that name in place or append a new one. Lookups scan from the front, so an
 * earlier duplicate hides a later one of the same shape.
 */
#include "gfx/material/RendererPropertyBlock.h"

#include <string>

#include "foundation/Log.h"
#include "gfx/material/ColorSpace.h"

void RendererPropertyBlock::AddProperty(FastPropertyName name, const float* data, int rows, int cols, int count)
{
    const int floats = rows * cols * count;
    Entry entry;
    entry.name = name;
    entry.rows = (uint8_t)rows;
    entry.cols = (uint8_t)cols;
    entry.kind = 0;
    entry.count = count;
    // Must be read before the floats are pushed: after a vector, a float added next gets offset 4.
    entry.offset = (int)m_Values.size();
    m_Entries.push_back(entry);
    for (int i = 0; i < floats; ++i)
        m_Values.push_back(data[i]);
}

void RendererPropertyBlock::AddColor(FastPropertyName name, const ColorRGBAf& color)
{
    // The result is stored as a plain vector, so GetVector returns the converted value and only
    // GetColor turns it back.
    const ColorRGBAf c = IsActiveColorSpaceLinear() ? GammaToLinearSpace(color) : color;
    const float values[4] = {c.r, c.g, c.b, c.a};
    AddVector(name, values);
}

const RendererPropertyBlock::Entry* RendererPropertyBlock::FindEntry(FastPropertyName name) const
{
    // Matches on the name alone, unlike FindProperty: if a float precedes a vector of the same
    // name, SetComponent with four columns meets the float and refuses, while GetVector still
    // finds the vector.
    for (const Entry& entry : m_Entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void RendererPropertyBlock::SetComponent(FastPropertyName name, float value, int cols, int index)
{
    // Checked first because index addresses both the four-float buffer below and the value store.
    if (cols < 1 || cols > 4 || index < 0 || index >= cols)
    {
        const std::string message = "Component " + std::to_string(index) + " of the " + std::to_string(cols) +
                                    "-column property '" + name.GetName() + "' is out of range";
        ErrorString(message.c_str());
        return;
    }
    if (const Entry* entry = FindEntry(name))
    {
        if (entry->rows != 1 || entry->cols != cols || entry->count != 1)
        {
            ErrorString("The material property is different from already stored property.");
            return;
        }
        m_Values[entry->offset + index] = value;
        return;
    }
    // With cols 3, index 1 and value 0.5 the new entry holds 0, 0.5, 0; the fourth float is not
    // copied.
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    values[index] = value;
    AddProperty(name, values, 1, cols, 1);
}

void RendererPropertyBlock::SetColorComponent(FastPropertyName name, float value, int cols, int index)
{
    SetComponent(name, IsActiveColorSpaceLinear() ? GammaToLinearSpace(value) : value, cols, index);
}

const float* RendererPropertyBlock::FindProperty(FastPropertyName name, int rows, int cols) const
{
    // The count is not compared, so for an entry with several elements the pointer is to the
    // first, and GetFloat returns that one.
    for (const Entry& entry : m_Entries)
        if (entry.name == name && entry.rows == rows && entry.cols == cols)
            return &m_Values[entry.offset];
    return nullptr;
}

float RendererPropertyBlock::GetFloat(FastPropertyName name) const
{
    const float* value = FindProperty(name, 1, 1);
    return value != nullptr ? *value : 0.0f;
}

Vector4f RendererPropertyBlock::GetVector(FastPropertyName name) const
{
    const float* v = FindProperty(name, 1, 4);
    return v != nullptr ? Vector4f(v[0], v[1], v[2], v[3]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

bool RendererPropertyBlock::GetColor(FastPropertyName name, ColorRGBAf& color) const
{
    const float* v = FindProperty(name, 1, 4);
    if (v == nullptr)
        return false;
    // The round trip with AddColor holds only if the colour space is the same at both calls, since
    // stored floats are not converted again when it changes.
    color = ColorRGBAf(v[0], v[1], v[2], v[3]);
    if (IsActiveColorSpaceLinear())
        color = LinearToGammaSpace(color);
    return true;
}
