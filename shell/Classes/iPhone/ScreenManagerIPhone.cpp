/*
 * Supplies the device's screen manager and a set of platform queries. The size rules meet in
 * SetResolutionImmediate: it checks the requested size against the native one, orders the sides by
 * the current orientation and passes the result to the engine's camera window, and
 * SetScreenOrientation runs it again after a change. The rest stands alone: memory size, system
 * description, an in-process clipboard, MD5 and a strict UTF-8 to UTF-16 decoder.
 */
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <sys/utsname.h>

#include "foundation/Log.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostMD5.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/iPhone/DeviceInfo.h"

namespace
{
std::string g_ClipboardText;

ScreenManager* MakeScreenManagerIPhone()
{
    return new ScreenManagerIPhone();
}
}

ScreenManagerIPhone::ScreenManagerIPhone() = default;

void ScreenManagerIPhone::SetNativeSize(int width, int height)
{
    m_NativeWidth = width;
    m_NativeHeight = height;
    m_Width = width;
    m_Height = height;
}

bool ScreenManagerIPhone::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    IShellEngine& engine = GetShellEngine();
    if ((width != m_NativeWidth || height != m_NativeHeight) && engine.GetNPOTRenderTextureSupport() == 0)
    {
        PrintConsole("NPOT RTs are not supported: ignoring SetResolution\n");
        return false;
    }
    // The caller's order of the sides does not matter: 640 x 960 becomes 960 x 640 in orientation
    // 3 or 4 and stays 640 x 960 in 1 or 2. In orientation 5 neither branch runs, so the size in
    // force is kept and the requested one is not taken over.
    const int small = std::min(width, height), large = std::max(width, height);
    if (m_ScreenOrientation == 3 || m_ScreenOrientation == 4)
    {
        m_Width = large;
        m_Height = small;
    }
    else if (m_ScreenOrientation == 1 || m_ScreenOrientation == 2)
    {
        m_Width = small;
        m_Height = large;
    }
    engine.SetCameraWindowRect(0.0f, 0.0f, (float)m_Width, (float)m_Height);
    return true;
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution()
{
    Resolution r;
    r.width = m_Width;
    r.height = m_Height;
    r.refreshRate = 60;
    return r;
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    // Only on or off is kept, not the number: after SetSleepTimeout(60) this answers 15.
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDPI();
}

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    // Only the five orientations exist; anything else would leave the size rules undefined.
    if (orientation < 1 || orientation > 5 || orientation == m_ScreenOrientation)
        return;
    // Stored before the call below, which reads it to decide which side goes across.
    m_ScreenOrientation = orientation;
    // -1 marks a side without a pending request; the current size then stands in.
    SetResolutionImmediate(m_ResolutionRequestWidth != -1 ? m_ResolutionRequestWidth : m_Width,
                           m_ResolutionRequestHeight != -1 ? m_ResolutionRequestHeight : m_Height, true, 60);
}

void InstallScreenManagerIPhoneFactory()
{
    SetScreenManagerFactory(&MakeScreenManagerIPhone);
}

void RequestMainScreenResolution(int width, int height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", (unsigned)width, (unsigned)height);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, true, -1);
}

// ----- Platform queries

int GetPhysicalMemoryMB()
{
    // Any caller computes the same value, so concurrent first calls only repeat the work.
    static std::atomic<int> s_MemoryMB{-1};
    int cached = s_MemoryMB.load(std::memory_order_relaxed);
    // 0 is a valid remembered answer, so a failed query is not repeated; only the start value -1
    // leads on to the computation.
    if (cached >= 0)
        return cached;
    int megabytes = 0;
    // Shifting by 20 divides by 1048576 and rounds down: 536870912 bytes give 512. A count of 0
    // means unknown and leads to the virtual memory statistics.
    if (const uint64_t bytes = HostDevice::PhysicalMemoryBytes())
        megabytes = (int)(bytes >> 20);
    else
    {
        uint64_t vmBytes = 0;
        if (HostDevice::VirtualMemoryStatisticsBytes(vmBytes))
            megabytes = (int)(vmBytes >> 20);
    }
    s_MemoryMB.store(megabytes, std::memory_order_relaxed);
    return megabytes;
}

std::string GetProcessorArchitecture()
{
    utsname name;
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return "UNKNOWN";
    return name.machine;
}

std::string GetSystemDescription()
{
    return std::string(GetSystemName()) + " " + GetSystemVersion();
}

std::string GetClipboardText()
{
    return g_ClipboardText;
}

void SetClipboardText(const std::string& text)
{
    g_ClipboardText = text;
}

int ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
    HostComputeMD5(data, length, digest);
    return 1;
}

// Each round reads the length from the lead byte, checks and gathers the following bytes, then
// writes one or two units. One to three bytes give one unit and four give two, so the output never
// has more units than the input has bytes. After an error, units already written stay in the
// buffer, but the count is 0.
bool ConvertUTF8ToUTF16(const char* bytes, size_t byteCount, uint16_t* out, size_t* unitCount)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + byteCount;
    size_t units = 0;
    while (p < end)
    {
        const uint8_t lead = *p;
        int length;
        uint32_t code;
        if (lead < 0x80)
        {
            length = 1;
            code = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            code = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            code = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            code = lead & 0x07;
        }
        else
        {
            *unitCount = 0;
            return false;
        }
        if (end - p < length)
            break;  // cut off by the end of the input: the text ends before it
        // Gathers six bits per following byte: E2 82 AC starts with 0x02, grows to 0x82 and ends
        // as 0x20AC.
        for (int i = 1; i < length; ++i)
        {
            const uint8_t c = p[i];
            uint8_t low = 0x80, high = 0xBF;
            if (i == 1)
            {
                // Four lead bytes narrow the range of the second byte: E0 and F0 to refuse
                // overlong forms, ED to refuse the surrogates from U+D800, F4 to refuse values
                // above U+10FFFF.
                if (lead == 0xE0)
                    low = 0xA0;
                else if (lead == 0xED)
                    high = 0x9F;
                else if (lead == 0xF0)
                    low = 0x90;
                else if (lead == 0xF4)
                    high = 0x8F;
            }
            if (c < low || c > high)
            {
                *unitCount = 0;
                return false;
            }
            code = (code << 6) | (c & 0x3F);
        }
        p += length;
        if (code >= 0xD800 && code <= 0xDFFF)
            out[units++] = 0xFFFD;
        else if (code < 0x10000)
            out[units++] = (uint16_t)code;
        else if (code <= 0x10FFFF)
        {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give 0xD83D and lower bits 0x200 give 0xDE00.
            code -= 0x10000;
            out[units++] = (uint16_t)(0xD800 + (code >> 10));
            out[units++] = (uint16_t)(0xDC00 + (code & 0x3FF));
        }
        else
            out[units++] = 0xFFFD;
    }
    *unitCount = units;
    return true;
}

bool ConvertStringToUTF16(const std::string& text, dynamic_array<uint16_t>& out)
{
    // One unit per byte is the upper bound the decoder needs; the second resize cuts the array to
    // the units written, which is none after an error.
    out.resize_uninitialized(text.size());
    size_t units = 0;
    const bool ok = ConvertUTF8ToUTF16(text.data(), text.size(), out.data(), &units);
    out.resize_uninitialized(units);
    return ok;
}
