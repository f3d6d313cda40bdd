/*
 * Keeps the shown alerts in one process-wide list that owns them, and answers them by button
 * index. Show logs an alert and appends it, then passes it straight to ClickButtonAtIndex when
 * HostAnswer gives 0 or more; otherwise it stays listed until a later click. ClickButtonAtIndex
 * takes the alert off the list, tells its delegate and destroys it.
 */
#include "platform/app/HostAlertView.h"

#include <algorithm>

#include "platform/app/HostProcess.h"
#include "platform/app/HostServiceLog.h"

namespace
{
std::vector<std::unique_ptr<HostAlertView>>& Visible()
{
    static std::vector<std::unique_ptr<HostAlertView>> alerts;
    return alerts;
}

// Kept apart from the value so that a test's -1 counts as an answer and overrides the command
// line's button.
bool g_AnswerSet = false;
int g_Answer = -1;
}

HostAlertView::HostAlertView(std::string title, std::string message, HostAlertViewDelegate* delegate,
                             std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_Title(std::move(title)), m_Message(std::move(message)), m_Delegate(delegate)
{
    m_HasCancel = !cancelButtonTitle.empty();
    if (m_HasCancel)
        m_Buttons.push_back(std::move(cancelButtonTitle));
    for (std::string& other : otherButtonTitles)
        m_Buttons.push_back(std::move(other));
}

void HostAlertView::Show(std::unique_ptr<HostAlertView> alert)
{
    if (alert == nullptr)
        return;
    std::string buttons;
    for (size_t i = 0; i < alert->m_Buttons.size(); ++i)
        buttons += (i > 0 ? ", " : "") + std::to_string(i) + " \"" + alert->m_Buttons[i] + "\"";
    HostServiceLog("alert", "shown: \"%s\" \"%s\" buttons [%s]", alert->m_Title.c_str(), alert->m_Message.c_str(),
                   buttons.c_str());
    // Taken before the move, which leaves alert null. The alert must be listed before the click,
    // since ClickButtonAtIndex ignores one it does not find.
    HostAlertView* shown = alert.get();
    Visible().push_back(std::move(alert));
    const int answer = HostAnswer();
    if (answer >= 0)
        ClickButtonAtIndex(shown, answer);
}

std::vector<HostAlertView*> HostAlertView::VisibleAlerts()
{
    std::vector<HostAlertView*> result;
    for (const auto& alert : Visible())
        result.push_back(alert.get());
    return result;
}

void HostAlertView::ClickButtonAtIndex(HostAlertView* alert, int buttonIndex)
{
    auto& visible = Visible();
    // The pointer is compared, not followed, so null or an alert no longer listed ends the call
    // quietly.
    auto it = std::find_if(visible.begin(), visible.end(), [alert](const auto& a) { return a.get() == alert; });
    if (it == visible.end())
        return;
    // Off the screen before the delegate runs: the delegate may show the next alert.
    std::unique_ptr<HostAlertView> answered = std::move(*it);
    visible.erase(it);
    // Guards the title lookup for the log only: with two buttons, index 2 is logged without a
    // title and still goes to the delegate.
    const bool known = buttonIndex >= 0 && (size_t)buttonIndex < answered->m_Buttons.size();
    HostServiceLog("alert", "\"%s\" answered with button %d%s%s%s", answered->m_Title.c_str(), buttonIndex,
                   known ? " \"" : "", known ? answered->m_Buttons[buttonIndex].c_str() : "", known ? "\"" : "");
    if (answered->m_Delegate != nullptr)
        answered->m_Delegate->alertViewClickedButtonAtIndex(answered.get(), buttonIndex);
}

void HostAlertView::SetHostAnswer(int buttonIndex)
{
    g_AnswerSet = true;
    g_Answer = buttonIndex;
}

void HostAlertView::ClearHostAnswer()
{
    g_AnswerSet = false;
}

int HostAlertView::HostAnswer()
{
    return g_AnswerSet ? g_Answer : HostProcessInfo::Options().alertButton;
}

void HostAlertView::DiscardAllForTesting()
{
    Visible().clear();
}
