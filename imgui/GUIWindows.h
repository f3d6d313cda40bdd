#pragma once

#include <cstdint>
#include <vector>

#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Rect.h"
#include "imgui/GUIContent.h"
#include "imgui/IMGUIState.h"

class GUIStyle;

// One floating GUI window: its control IDs, rectangle, depth (front lowest), title, the managed
// function, skin and style it was declared with (GC handles, valid until the end of the event),
// and the GUI settings in force when it was declared.
class GUIWindowRecord
{
public:
    ~GUIWindowRecord();
    void ReleaseReferences();

    int id = 0;
    ControlIDTable controlIDs;
    Rectf rect;
    int depth = -1;
    GUIContent title;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    uintptr_t function = 0;
    uintptr_t skin = 0;
    uintptr_t style = 0;
    // The native style behind `style` (null for none): the background is drawn with it.
    const GUIStyle* nativeStyle = nullptr;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    Matrix4x4f matrix;
    int enabled = 1;
};

// The windows of the GUI, sorted front (lowest depth) first, the focused one, the one whose
// function runs and the one modal window (kept outside the array). Owned by the IMGUIState while
// an event runs and by the manager between events.
class GUIWindowList
{
public:
    ~GUIWindowList();

    GUIWindowRecord* Find(int id) const;
    void SortByDepth();
    GUIWindowRecord* FindWindowUnderMouse(const NativeEvent& event) const;
    void ReleaseReferences();
    // Frees a record taken out of the list. While a window function runs, the record lives on
    // until the outermost one returns: GUI code that runs windows from inside a window function
    // may drop the records its callers still run (their control IDs, the current window).
    void Discard(GUIWindowRecord* window);

    std::vector<GUIWindowRecord*> windows;
    int focusedWindow = -1;
    bool changed = false;
    GUIWindowRecord* current = nullptr;
    GUIWindowRecord* modal = nullptr;
    // How many window functions are running (nested ones count each).
    int running = 0;
    // Records discarded while window functions ran.
    std::vector<GUIWindowRecord*> discarded;
};

// Declares a window for this pass; returns its rectangle (the client rectangle unless dragged or
// moved). A second modal window is refused and gets its rectangle back.
Rectf DoWindow(int id, const Rectf& clientRect, uintptr_t function, const GUIContent& title, uintptr_t style,
               const GUIStyle* nativeStyle, uintptr_t skin, bool forceRect, bool modal);
void DragWindow(const Rectf& dragRect);
void BringWindowToFront(int id);
void BringWindowToBack(int id);
void FocusWindow(int id);
void MoveWindow(int id, const Rectf& rect);
Rectf GetWindowRect(int id);
bool HasModalWindow();

// The manager's stages (and the managed BeginWindows/EndWindows).
void BeginWindows(bool setupClip, bool ignoreModal);
void EndWindows(bool ignoreModal);
void DrawModalWindowLast();
// Runs the window's function between a push and pop of its rectangle (public for tests).
void RunWindowFunction(GUIWindowRecord& window);
