#pragma once

#include <string>
#include <vector>

#include "core/GameObject.h"
#include "gui/GUIElement.h"

// A GUI element that records each draw as its game object's name and has a fixed screen
// rectangle.
class RecordingElement : public GUIElement
{
public:
    static constexpr int kClassID = 226;

    RecordingElement(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void DrawOnCamera(const Rectf&) override { Log().push_back(GetGameObject().GetName()); }
    Rectf RectOnCamera(const Rectf&) override { return rect; }

    static std::vector<std::string>& Log();
    Rectf rect{0, 0, 0, 0};
};
