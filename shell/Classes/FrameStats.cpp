#include "shell/Classes/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/MemoryManager.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/screen/ScreenManager.h"
#include "textures/Texture2D.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIState.h"
#include "platform/app/HostApplication.h"
#include "player/MemoryFigures.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerLoop.h"

// ----- FrameTimeWindow

void FrameTimeWindow::Add(double endTime, float milliseconds)
{
    m_End[m_Next] = endTime;
    m_Ms[m_Next] = milliseconds;
    m_Next = (m_Next + 1) % kCapacity;
    m_Count = std::min(m_Count + 1, kCapacity);
}

float FrameTimeWindow::Last() const
{
    return m_Count > 0 ? m_Ms[(m_Next + kCapacity - 1) % kCapacity] : 0.0f;
}

void FrameTimeWindow::Summary(double window, float& median, float& worst, int& frames) const
{
    median = worst = 0.0f;
    frames = 0;
    if (m_Count == 0)
        return;
    float values[kCapacity];
    const int newest = (m_Next + kCapacity - 1) % kCapacity;
    // A frame exactly one window before the newest is outside it (the virtual clock's steps add up
    // to it only nearly).
    const double after = m_End[newest] - window + 1e-6;
    for (int i = 0; i < m_Count; ++i)
    {
        const int at = (newest + kCapacity - i) % kCapacity;
        if (i > 0 && m_End[at] <= after)
            break;
        values[frames++] = m_Ms[at];
    }
    worst = *std::max_element(values, values + frames);
    std::nth_element(values, values + frames / 2, values + frames);
    median = values[frames / 2];
    if (frames % 2 == 0)
        median = (median + *std::max_element(values, values + frames / 2)) * 0.5f;
}

// ----- The statistics

namespace
{
using Clock = std::chrono::steady_clock;

// What one drawn frame cost (the overlay's own drawing left out).
struct FrameFigures
{
    float milliseconds = 0.0f;
    int drawCalls = 0;
    int triangles = 0;
    int glCalls = -1;  // -1: not counted
};

// The slower figures, read for a line or an overlay refresh.
struct MemoryFigures
{
    long long managedUsed = -1;
    long long managedSize = -1;
    long long resident = -1;
    size_t total = 0;
    AllocatorBytes allocators[MemoryManager::kMaxAllocators];
    int allocatorCount = 0;
    int voices = 0;
};

int g_Every = 0;          // --stats: a line every Nth drawn frame; 0 none
bool g_Window = false;    // the overlay can be shown (not headless)
bool g_Overlay = false;
std::unique_ptr<GLCallRecorder> g_Recorder;
FrameTimeWindow g_Times;
Clock::time_point g_FrameStart;
long long g_DrawnFrames = 0;
bool g_Drawn = false;       // the running frame reached the frame-drawn step
FrameFigures g_Frame;       // the running frame's, filled as it goes
FrameFigures g_Last;        // the last finished frame's
int g_OverlayGLCalls = 0;   // the overlay's own calls in the running frame
Utf16Text g_OverlayText;
double g_NextRefresh = 0.0;

// The overlay's refreshes: four a second of run-loop time.
constexpr double kRefreshSeconds = 0.25;
// The median and the worst are over this much run-loop time.
constexpr double kWindowSeconds = 1.0;
// The overlay's band: the bottom eighth of the screen, less a little (the puzzle's board ends
// above it), and the smallest text it shrinks to.
constexpr float kOverlayBand = 0.12f;
constexpr int kOverlaySmallestText = 8;

bool Active()
{
    return g_Every > 0 || g_Overlay;
}

double RunLoopTime()
{
    HostApplication* app = HostApplication::Shared();
    return app != nullptr ? app->Time() : 0.0;
}

// The resident set is a file read: at most four a second of real time, whatever the interval.
long long ResidentBytes()
{
    static long long s_Resident = -1;
    static Clock::time_point s_ReadAt;
    const Clock::time_point now = Clock::now();
    if (s_Resident < 0 || now - s_ReadAt >= std::chrono::milliseconds(250))
    {
        s_Resident = ReadResidentBytes();
        s_ReadAt = now;
    }
    return s_Resident;
}

void ReadMemory(MemoryFigures& out)
{
    out.allocatorCount = ReadAllocatorBytes(out.allocators, MemoryManager::kMaxAllocators, out.total);
    out.managedUsed = ReadManagedHeapUsedBytes(false);
    out.managedSize = ReadManagedHeapSizeBytes();
    out.resident = ResidentBytes();
    IAudio* audio = GetIAudio();
    out.voices = audio != nullptr ? audio->GetVoicesPlaying() : 0;
}

void PrintLine()
{
    MemoryFigures memory;
    ReadMemory(memory);
    float median = 0.0f, worst = 0.0f;
    int frames = 0;
    g_Times.Summary(kWindowSeconds, median, worst, frames);
    std::printf("stats frame=%lld frameMs=%.3f medianMs=%.3f worstMs=%.3f drawCalls=%d glCalls=%d triangles=%d "
                "voices=%d managed=%lld managedHeap=%lld resident=%lld total=%zu",
                g_DrawnFrames, (double)g_Last.milliseconds, (double)median, (double)worst, g_Last.drawCalls,
                g_Last.glCalls, g_Last.triangles, memory.voices, memory.managedUsed, memory.managedSize,
                memory.resident, memory.total);
    // A name with a blank ("IOS new_delete") keeps the line's words apart with "_" for it.
    for (int i = 0; i < memory.allocatorCount; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "%s", memory.allocators[i].name);
        std::replace(name, name + std::strlen(name), ' ', '_');
        std::printf(" %s=%zu", name, memory.allocators[i].bytes);
    }
    std::printf("\n");
    std::fflush(stdout);
}

double MiB(long long bytes)
{
    return (double)bytes / (1024.0 * 1024.0);
}

// The overlay's text from the last finished frame and the memory as it is now.
void RefreshOverlayText()
{
    MemoryFigures memory;
    ReadMemory(memory);
    float median = 0.0f, worst = 0.0f;
    int frames = 0;
    g_Times.Summary(kWindowSeconds, median, worst, frames);
    char text[1024];
    int n = std::snprintf(text, sizeof(text),
                          "frame %.2f ms   median %.2f   worst %.2f\n"
                          "draw calls %d   GL calls %d   triangles %d\n"
                          "sound voices playing %d\n"
                          "managed heap %.1f / %.1f MiB   resident %.1f MiB\n"
                          "allocators %.1f MiB",
                          (double)g_Last.milliseconds, (double)median, (double)worst, g_Last.drawCalls,
                          g_Last.glCalls, g_Last.triangles, memory.voices, MiB(memory.managedUsed), MiB(memory.managedSize),
                          MiB(memory.resident), MiB((long long)memory.total));
    for (int i = 0; i < memory.allocatorCount && n > 0 && n < (int)sizeof(text); ++i)
    {
        const char* name = memory.allocators[i].name;
        // "ALLOC_DEFAULT" reads as "DEFAULT".
        if (std::strncmp(name, "ALLOC_", 6) == 0)
            name += 6;
        n += std::snprintf(text + n, sizeof(text) - n, "%s%s %.1f", i % 3 == 0 ? "\n  " : "   ", name,
                           MiB((long long)memory.allocators[i].bytes));
    }
    g_OverlayText = Utf16Text(text);
}

// The overlay over the drawn frame, through the immediate-mode GUI's own drawing: a dark
// translucent box in the top left with the text in a light colour. The GUI's state as the game's
// GUI left it (its current event, colours and clip stack) is put back afterwards, and the
// device's counters do not see the overlay.
void DrawOverlay()
{
    IMGUIState* state = GetIMGUIStatePtr();
    ScreenManager* screen = GetScreenManagerPtr();
    Material* blend = GetGUIBlendMaterial();
    if (state == nullptr || screen == nullptr || blend == nullptr || g_OverlayText.Length() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SaveStats();

    NativeEvent* const gameEvent = state->currentEvent;
    const GUIClipStack gameClip = state->clipStack;
    const ColorRGBAf colour = state->color, background = state->backgroundColor, content = state->contentColor;
    const int enabled = state->enabled;
    NativeEvent event;
    event.type = NativeEvent::kRepaint;
    event.mousePosition[0] = event.mousePosition[1] = -100000.0f;
    state->SetEventRecord(&event);
    state->color = state->backgroundColor = state->contentColor = ColorRGBAf(1, 1, 1, 1);
    state->enabled = 1;
    state->clipStack.ResetForEvent(event);

    // The box sits in the band at the bottom of the screen, below the game's board, so that it
    // covers none of the figures a game shows at the top (a score, a best). Its text starts at the
    // screen's size (20 pixels on a 960-pixel-high screen) and gets smaller until the box fits in
    // the band and across the screen.
    const float width = (float)screen->GetWidth(), height = (float)screen->GetHeight();
    const float margin = std::max(2.0f, std::floor(height / 160.0f));
    const float band = std::floor(height * kOverlayBand);
    GUIStyle style;
    style.m_States[0].textColor = ColorRGBAf(0.93f, 0.96f, 0.90f, 1.0f);
    style.m_RichText = false;
    GUIContent text;
    text.text.View(g_OverlayText.Units(), g_OverlayText.Length());
    Vector2f size;
    for (int fontSize = std::max(kOverlaySmallestText, (int)std::min(width, height * 2 / 3) / 32);; --fontSize)
    {
        style.m_FontSize = fontSize;
        style.m_Padding = RectOffset{fontSize / 2, fontSize / 2, fontSize / 4, fontSize / 4};
        size = style.CalcSize(text);
        if (fontSize <= kOverlaySmallestText || (size.y <= band - margin && size.x <= width - 2.0f * margin))
            break;
    }
    const Rectf box(margin, std::max(0.0f, height - margin - size.y), size.x, size.y);
    LoadClipTextureRect(state->clipStack.GetVisibleRect());
    DrawClippedGUITexture(box, GetGUIWhiteTexture(), Rectf(0, 0, 1, 1), 0, 0, 0, 0,
                          ColorRGBAf(0.04f, 0.05f, 0.08f, 0.78f), blend);
    style.Draw(box, text, false, false, false, false);

    state->clipStack.FinishEvent(event);
    state->clipStack = gameClip;
    state->color = colour;
    state->backgroundColor = background;
    state->contentColor = content;
    state->enabled = enabled;
    state->SetEventRecord(gameEvent);
    device.RestoreStats();
}

// The player's step after the frame's cameras and GUI.
void FrameDrawn()
{
    g_Drawn = true;
    ++g_DrawnFrames;
    if (!Active() || !IsGfxDeviceCreated())
        return;
    const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    g_Frame.drawCalls = stats.drawCalls;
    g_Frame.triangles = stats.triangles;
    // Shown once a frame was counted whole (the frame it was switched on in was not).
    if (!g_Overlay || g_Last.glCalls < 0)
        return;
    const double now = RunLoopTime();
    if (g_OverlayText.Length() == 0 || now >= g_NextRefresh)
    {
        RefreshOverlayText();
        g_NextRefresh = now + kRefreshSeconds;
    }
    const int before = g_Recorder != nullptr ? g_Recorder->Total() : 0;
    DrawOverlay();
    g_OverlayGLCalls = g_Recorder != nullptr ? g_Recorder->Total() - before : 0;
}

void UpdateRecorder()
{
    const bool wanted = Active() && IsGfxDeviceCreated();
    if (wanted && g_Recorder == nullptr)
        g_Recorder.reset(new GLCallRecorder(false));
    else if (!wanted && g_Recorder != nullptr)
        g_Recorder.reset();
}
}  // namespace

void StartFrameStats()
{
    HostApplication* app = HostApplication::Shared();
    if (app != nullptr)
    {
        g_Every = app->GetOptions().statsEvery;
        g_Window = !app->IsHeadless();
    }
    g_Overlay = g_Window && g_Every > 0;
    InstallPlayerLoopStep(PlayerLoopSlot::FrameDrawn, "shell", &FrameDrawn);
}

void FrameStatsBeginFrame()
{
    g_FrameStart = Clock::now();
    g_Drawn = false;
    g_Frame = FrameFigures();
    g_OverlayGLCalls = 0;
    UpdateRecorder();
    if (g_Recorder != nullptr)
        g_Recorder->Reset();
}

void FrameStatsEndFrame()
{
    const float ms = std::chrono::duration<float, std::milli>(Clock::now() - g_FrameStart).count();
    // A frame that drew nothing (paused, a lost device) is not a frame's cost.
    if (!g_Drawn)
        return;
    g_Times.Add(RunLoopTime(), ms);
    g_Frame.milliseconds = ms;
    g_Frame.glCalls = g_Recorder != nullptr ? g_Recorder->Total() - g_OverlayGLCalls : -1;
    g_Last = g_Frame;
    if (g_Every > 0 && g_DrawnFrames % g_Every == 0)
        PrintLine();
}

void ToggleStatsOverlay()
{
    if (!g_Window)
        return;
    g_Overlay = !g_Overlay;
    g_OverlayText = Utf16Text();
}

void StopFrameStats()
{
    g_Recorder.reset();
    g_Overlay = false;
    RemovePlayerLoopStep(PlayerLoopSlot::FrameDrawn, &FrameDrawn);
}
