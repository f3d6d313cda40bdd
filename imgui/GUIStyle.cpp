/*
 * Copies a style into an existing record, which keeps its address. A field added to GUIStyle must
 * be added here too, or the target silently keeps its old value.
 */
#include "imgui/GUIStyle.h"

void GUIStyle::Assign(GUIStyle& target, const GUIStyle& source)
{
    if (&target == &source)
        return;
    target.m_Name = source.m_Name;
    for (int i = 0; i < kStateCount; ++i)
        target.m_States[i] = source.m_States[i];
    target.m_Border = source.m_Border;
    target.m_Margin = source.m_Margin;
    target.m_Padding = source.m_Padding;
    target.m_Overflow = source.m_Overflow;
    // Fonts and backgrounds are copied as instance IDs, so both styles refer to the same objects.
    target.m_Font = source.m_Font;
    target.m_Alignment = source.m_Alignment;
    target.m_WordWrap = source.m_WordWrap ? 1 : 0;
    target.m_RichText = source.m_RichText ? 1 : 0;
    target.m_TextClipping = source.m_TextClipping;
    target.m_ImagePosition = source.m_ImagePosition;
    target.m_ContentOffset = source.m_ContentOffset;
    // Copied here although the serialized form leaves it out.
    target.m_ClipOffset = source.m_ClipOffset;
    target.m_FixedWidth = source.m_FixedWidth;
    target.m_FixedHeight = source.m_FixedHeight;
    target.m_FontSize = source.m_FontSize;
    target.m_FontStyle = source.m_FontStyle;
    target.m_StretchWidth = source.m_StretchWidth ? 1 : 0;
    target.m_StretchHeight = source.m_StretchHeight ? 1 : 0;
}
