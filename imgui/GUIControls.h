#pragma once

#include "foundation/math/Rect.h"

class GUIStyle;
struct GUIContent;

// The controls implemented natively. Each asks for its ID, filters the event for it and either
// reacts to input or draws (repaint).
constexpr int kButtonHint = 2001146706;
bool DoButton(const Rectf& r, const GUIContent& content, const GUIStyle& style);
bool DoToggle(const Rectf& r, int id, bool value, const GUIContent& content, const GUIStyle& style);
void DoLabel(const Rectf& r, const GUIContent& content, const GUIStyle& style);
