#pragma once

#include <functional>
#include <string>

// Our stand-in for the device's on-screen keyboard: the one keyboard of the process as state
// without views. The engine's keyboard record drives it through the Keyboard* functions below; the
// host application feeds it the key events of the window (and of the scripted input) while it is
// shown: typed text is inserted, Backspace removes the last character, Return ends a single-line
// input (a new line in a multi-line one), Escape cancels it (the text is then the one the input
// was opened with).
//
// The keyboard never prints or logs the text it holds: a password may be in it.
struct HostKeyboardShowParams
{
    const char* text = nullptr;        // UTF-8, may be null (empty)
    const char* placeholder = nullptr; // UTF-8, may be null
    int keyboardType = 0;
    int autocorrectionType = 0;        // 0 default, 1 no
    int keyboardAppearance = 0;        // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

class HostKeyboard
{
public:
    // The process's keyboard, made on first use.
    static HostKeyboard& Instance();
    // Whether Instance has made it yet.
    static bool Exists();

    // Starts an input; an input still shown ends first.
    void Show(const HostKeyboardShowParams& params);
    // Ends the input (done, not shown).
    void Hide();

    // The typed text, or the initial text after a cancel.
    std::string GetText() const;
    void SetText(const std::string& text);

    bool IsActive() const { return m_Active; }
    bool IsDone() const { return m_Done; }
    bool WasCanceled() const { return m_Canceled; }
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsSecure() const { return m_Secure; }
    int KeyboardType() const { return m_KeyboardType; }
    int AutocorrectionType() const { return m_AutocorrectionType; }
    int KeyboardAppearance() const { return m_KeyboardAppearance; }
    const std::string& Placeholder() const { return m_Placeholder; }

    // The input line is hidden only for a single-line input of the text layouts (0, 1, 2, 3, 7).
    void SetInputHidden(bool hidden);

    // Key events while shown; both do nothing otherwise. Text that is not valid UTF-8 is inserted
    // with each bad byte replaced by U+FFFD. `TypeKey` knows "Return", "Escape" and "Backspace"
    // and gives false for any other name.
    void TypeText(const std::string& utf8);
    bool TypeKey(const std::string& name);

    // Called with true when an input is shown and false when it ends (the windowed host turns
    // the platform's text input on and off with it).
    void SetShownListener(std::function<void(bool)> listener) { m_ShownListener = std::move(listener); }

    // Back to the state at start (tests).
    void ResetForTests();

private:
    void Changed(bool shown);

    std::string m_InitialText;
    std::string m_Text;
    std::string m_Placeholder;
    int m_KeyboardType = 0;
    int m_AutocorrectionType = 0;
    int m_KeyboardAppearance = 0;
    bool m_Multiline = false;
    bool m_Secure = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    std::function<void(bool)> m_ShownListener;
};

// The functions of the engine's keyboard record.
void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder);
void KeyboardHide();
void KeyboardSetText(const char* text);
std::string KeyboardGetText();
bool KeyboardIsActive();
bool KeyboardIsDone();
// Kept for later inputs when no keyboard exists yet.
void KeyboardSetInputHidden(bool hidden);

// `text` with every byte that does not start or continue a valid UTF-8 sequence replaced by U+FFFD.
std::string HostLenientUTF8(const std::string& text);
