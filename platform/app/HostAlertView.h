#pragma once

#include <memory>
#include <string>
#include <vector>

// Stands for the platform's alert view: a title, a message, a cancel button (index 0) and other
// buttons (indexes 1, 2, ...), answered through its delegate.
//
// A shown alert stays visible (owned by the host) until a button is clicked: by a test
// (ClickButtonAtIndex), or by the host answer, which clicks that button as soon as an alert is
// shown. The host answer is the command line's "--alert-button N" (HostProcess.h) unless a test
// set one; -1 leaves alerts up. Showing and answering are logged with the texts
// (HostServiceLog.h, service "alert").
// In a window the alert shown last is drawn as a modal box with its buttons, and a click on a
// button answers it just as the host answer does (HostServiceOverlays.h).
// Limitations: an alert answered by the host answer is answered inside Show.
// Main thread only.
class HostAlertView;

class HostAlertViewDelegate
{
public:
    virtual ~HostAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(HostAlertView* alert, int buttonIndex) = 0;
};

class HostAlertView
{
public:
    // An empty cancel title gives no cancel button (the others then start at index 0).
    HostAlertView(std::string title, std::string message, HostAlertViewDelegate* delegate, std::string cancelButtonTitle,
                  std::vector<std::string> otherButtonTitles);

    const std::string& Title() const { return m_Title; }
    const std::string& Message() const { return m_Message; }
    // Every button title, in index order.
    const std::vector<std::string>& ButtonTitles() const { return m_Buttons; }
    // Whether button 0 is the cancel button.
    bool HasCancelButton() const { return m_HasCancel; }

    // Shows the alert: the host keeps it until it is answered.
    static void Show(std::unique_ptr<HostAlertView> alert);
    // The alerts shown and not yet answered, oldest first.
    static std::vector<HostAlertView*> VisibleAlerts();
    // Clicks a button of a visible alert: it is hidden, its delegate told, then it is destroyed.
    // An index outside the buttons still hides it and reaches the delegate, as a dismissal does.
    static void ClickButtonAtIndex(HostAlertView* alert, int buttonIndex);

    // The host answer: a test's (SetHostAnswer, -1 for none) until ClearHostAnswer, else the
    // command line's.
    static void SetHostAnswer(int buttonIndex);
    static void ClearHostAnswer();
    static int HostAnswer();
    // Hides every visible alert without telling anyone (tests).
    static void DiscardAllForTesting();

private:
    std::string m_Title;
    std::string m_Message;
    HostAlertViewDelegate* m_Delegate;
    std::vector<std::string> m_Buttons;
    bool m_HasCancel = false;
};
