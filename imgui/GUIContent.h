#pragma once

#include "text/layout/TextLayout.h"

// The text, image and tooltip that every native GUI call receives. The conversion from a managed
// content fills one process-wide record (GetScratchGUIContent) whose strings view the managed
// characters while the internal call runs; window titles own copies.
struct GUIContent
{
    Utf16Text text;
    Utf16Text tooltip;
    // Instance ID of a Texture; 0 for none.
    int image = 0;

    bool HasTooltip() const { return tooltip.Length() > 0; }
    // Owned copies of another content's strings.
    void CopyFrom(const GUIContent& other)
    {
        text = Utf16Text(other.text.Units(), other.text.Length());
        tooltip = Utf16Text(other.tooltip.Units(), other.tooltip.Length());
        image = other.image;
    }
};

// The one record the managed conversions fill.
GUIContent& GetScratchGUIContent();
