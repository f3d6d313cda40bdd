/*
 * Holds the state of one text input and moves it between shown, done and canceled. The Keyboard*
 * functions forward to a single instance made on first use, while TypeText and TypeKey feed it
 * keys. Text passes through HostLenientUTF8 on its way in, so the stored text is valid UTF-8,
 * which Backspace relies on. Show and Hide report a change to the listener after the state is
 * updated. There is no lock, so calls must not overlap between threads.
 */
#include "platform/host/HostKeyboard.h"

#include <memory>

namespace
{
std::unique_ptr<HostKeyboard> g_Keyboard;
// The input-hidden request, kept before the keyboard exists and for every later input.
bool g_InputHiddenRequest = false;

// Length of the valid UTF-8 sequence at text[i], or 0 when the byte does not start one.
size_t SequenceLength(const std::string& text, size_t i)
{
    const unsigned char c = (unsigned char)text[i];
    size_t length;
    unsigned minimum;
    unsigned value;
    if (c < 0x80)
        return 1;
    // 0xc0 and 0xc1 could only start overlong forms, and bytes above 0xf4 only values past
    // U+10FFFF, so none of them counts as a lead byte.
    if (c >= 0xc2 && c <= 0xdf)
        length = 2, minimum = 0x80, value = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef)
        length = 3, minimum = 0x800, value = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4)
        length = 4, minimum = 0x10000, value = c & 0x07;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        const unsigned char d = (unsigned char)text[i + k];
        if ((d & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (d & 0x3f);
    }
    // The bit pattern alone is not enough: e0 80 80 decodes to 0, below the three-byte minimum of
    // 0x800, and ed a0 80 to the surrogate 0xd800. Both are refused.
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    return length;
}
}

std::string HostLenientUTF8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = SequenceLength(text, i);
        if (length == 0)
        {
            out += "\xef\xbf\xbd";
            // Moves on by one byte only, so the rest of a broken sequence is examined again: e2 82
            // 41 becomes two replacement characters and "A".
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

HostKeyboard& HostKeyboard::Instance()
{
    if (!g_Keyboard)
        g_Keyboard.reset(new HostKeyboard());
    return *g_Keyboard;
}

bool HostKeyboard::Exists()
{
    return g_Keyboard != nullptr;
}

void HostKeyboard::Show(const HostKeyboardShowParams& params)
{
    // Ending the old input first gives the listener its false before the true of the new one.
    if (m_Active)
        Hide();
    m_InitialText = params.text != nullptr ? HostLenientUTF8(params.text) : std::string();
    m_Text = m_InitialText;
    m_Multiline = params.multiline;
    m_Placeholder = params.placeholder != nullptr ? params.placeholder : "";
    m_KeyboardType = params.keyboardType;
    m_AutocorrectionType = params.autocorrectionType;
    m_KeyboardAppearance = params.keyboardAppearance;
    m_Secure = params.secure;
    // Has to come after the multiline flag and the keyboard type are stored, since SetInputHidden
    // reads both.
    SetInputHidden(g_InputHiddenRequest);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
    Changed(true);
}

void HostKeyboard::Hide()
{
    // Done is set even when no input was shown, but the listener hears only of a real change, so a
    // second Hide is silent.
    const bool wasActive = m_Active;
    m_Active = false;
    m_Done = true;
    if (wasActive)
        Changed(false);
}

std::string HostKeyboard::GetText() const
{
    return m_Canceled ? m_InitialText : m_Text;
}

void HostKeyboard::SetText(const std::string& text)
{
    m_Text = HostLenientUTF8(text);
}

void HostKeyboard::SetInputHidden(bool hidden)
{
    const bool textLayout = m_KeyboardType == 0 || m_KeyboardType == 1 || m_KeyboardType == 2 ||
                            m_KeyboardType == 3 || m_KeyboardType == 7;
    m_InputHidden = hidden && !m_Multiline && textLayout;
}

void HostKeyboard::TypeText(const std::string& utf8)
{
    if (!m_Active)
        return;
    m_Text += HostLenientUTF8(utf8);
}

bool HostKeyboard::TypeKey(const std::string& name)
{
    if (name != "Return" && name != "Escape" && name != "Backspace")
        return false;
    // A known key is reported as handled even while nothing is shown; false means only an unknown
    // name.
    if (!m_Active)
        return true;
    if (name == "Backspace")
    {
        // The last character: its continuation bytes, then its lead byte.
        while (!m_Text.empty() && ((unsigned char)m_Text.back() & 0xc0) == 0x80)
            m_Text.pop_back();
        // Removes the lead byte, or a one-byte character: "é" is stored as c3 a9 and loses a9 in
        // the loop and c3 here.
        if (!m_Text.empty())
            m_Text.pop_back();
    }
    else if (name == "Return")
    {
        if (m_Multiline)
            m_Text += '\n';
        else
            Hide();
    }
    else
    {
        // Set before Hide because the listener runs inside it, and a GetText call from there must
        // already give the initial text.
        m_Canceled = true;
        Hide();
    }
    return true;
}

void HostKeyboard::ResetForTests()
{
    // The assignment below would drop the listener with everything else, so it is carried across.
    // It is not called, even if an input was shown.
    auto listener = std::move(m_ShownListener);
    *this = HostKeyboard();
    m_ShownListener = std::move(listener);
    g_InputHiddenRequest = false;
}

void HostKeyboard::Changed(bool shown)
{
    if (m_ShownListener)
        m_ShownListener(shown);
}

void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    HostKeyboardShowParams p;
    p.text = text;
    p.placeholder = placeholder;
    p.keyboardType = type;
    p.autocorrectionType = autocorrection ? 0 : 1;
    p.keyboardAppearance = alert ? 1 : 0;
    p.multiline = multiline;
    p.secure = secure;
    HostKeyboard::Instance().Show(p);
}

void KeyboardHide()
{
    // Checking first keeps a hide from creating the keyboard.
    if (HostKeyboard::Exists())
        HostKeyboard::Instance().Hide();
}

void KeyboardSetText(const char* text)
{
    HostKeyboard::Instance().SetText(text != nullptr ? text : "");
}

std::string KeyboardGetText()
{
    return HostKeyboard::Instance().GetText();
}

bool KeyboardIsActive()
{
    return HostKeyboard::Exists() && HostKeyboard::Instance().IsActive();
}

bool KeyboardIsDone()
{
    return HostKeyboard::Exists() && HostKeyboard::Instance().IsDone();
}

void KeyboardSetInputHidden(bool hidden)
{
    // The plain request is stored even if the current input cannot honour it, because Show applies
    // it again to the next one.
    g_InputHiddenRequest = hidden;
    if (HostKeyboard::Exists())
        HostKeyboard::Instance().SetInputHidden(hidden);
}
