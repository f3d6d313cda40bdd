#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/DynamicArray.h"
#include "gfx/screen/ScreenManager.h"

// The engine's screen manager on the device: the rendering size follows the native size of the
// main display's surface and the orientation (landscape puts the larger side across), the sleep
// timeout maps to the platform's idle timer, the DPI comes from the device information.
// Engine orientations: 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left,
// 5 automatic.
class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();

    // Sets the native size and the current size (the main display's GL context was created).
    void SetNativeSize(int width, int height);
    int GetNativeWidth() const { return m_NativeWidth; }
    int GetNativeHeight() const { return m_NativeHeight; }

    // The device's resolution change: prints "NPOT RTs are not supported: ignoring
    // SetResolution\n" and refuses (false) a non-native size without non-power-of-two render
    // textures; otherwise orders the two sides by orientation (unchanged for 5), sets the camera
    // window and answers true. The full-screen flag and refresh rate are not used.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    // Width, height and 60.
    Resolution GetCurrentResolution() override;
    // 15 while the idle timer is enabled, -1 (never sleep) while disabled.
    int GetSleepTimeout() const override;
    // -1 disables the idle timer, anything else enables it.
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    float GetDPI() const override;
    // Orientations 1..5 only: the same one or any other value is ignored without a message.
    // A change re-applies the requested (or current) size so that it follows the orientation.
    void SetScreenOrientation(int orientation) override;

private:
    int m_NativeWidth = 0;
    int m_NativeHeight = 0;
};

// Makes a ScreenManagerIPhone the global screen manager's kind (InitScreenManager creates it).
void InstallScreenManagerIPhoneFactory();

// Prints "Requesting Resolution: %ux%u\n" and queues a resolution request (full screen, refresh
// rate -1) applied at the end of the frame.
void RequestMainScreenResolution(int width, int height);

// ----- Platform queries of the same unit (the processor count is the foundation's
// GetProcessorCount; language and folders are the device information's)
// The physical memory in MiB, computed once and remembered; 0 when the system cannot tell.
int GetPhysicalMemoryMB();
// The local processor architecture's name ("UNKNOWN" when none).
std::string GetProcessorArchitecture();
// "<system name> <system version>".
std::string GetSystemDescription();
// The engine-side clipboard (empty at start; the platform's pasteboard is not involved).
std::string GetClipboardText();
void SetClipboardText(const std::string& text);
// Always 1.
int ComputeMD5(const void* data, size_t length, uint8_t digest[16]);
// UTF-8 to UTF-16, reading at most `byteCount` bytes: false (count 0) on a malformed sequence;
// a sequence cut off by the end is dropped; surrogates and values above U+10FFFF become U+FFFD.
// `out` must hold at least byteCount units.
bool ConvertUTF8ToUTF16(const char* bytes, size_t byteCount, uint16_t* out, size_t* unitCount);
bool ConvertStringToUTF16(const std::string& text, dynamic_array<uint16_t>& out);
