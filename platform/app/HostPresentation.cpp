/*
 * Holds the presented controllers in one table keyed by presenter, which owns them until
 * dismissal. Presenting fills an entry and then lets the controller act; dismissing takes the
 * entry out before the controller is destroyed. The remaining functions read or empty that same
 * table, and the animation helper only logs and runs its changes.
 */
#include "platform/app/HostPresentation.h"

#include <map>
#include <string>

#include "platform/app/HostServiceLog.h"
#include "platform/app/HostView.h"

namespace
{
struct Presentation
{
    std::unique_ptr<HostViewController> controller;
    std::string name;
};

std::map<const HostViewController*, Presentation>& Presentations()
{
    static std::map<const HostViewController*, Presentation> presentations;
    return presentations;
}
}

bool HostPresentViewController(HostViewController* presenter, std::unique_ptr<HostViewController> controller,
                               const char* name, bool animated)
{
    if (presenter == nullptr || controller == nullptr)
    {
        HostServiceLog("view", "presentation of %s refused: no presenter or no controller", name);
        return false;
    }
    auto& presentations = Presentations();
    auto it = presentations.find(presenter);
    if (it != presentations.end())
    {
        HostServiceLog("view", "presentation of %s refused: %s is presented already", name, it->second.name.c_str());
        return false;
    }
    // Kept because the move on the next line empties `controller`.
    HostViewController* shown = controller.get();
    presentations[presenter] = Presentation{std::move(controller), name};
    HostServiceLog("view", "%s presented%s", name, animated ? " (animated)" : "");
    // The entry is already in the table, so DidPresent can find its controller there. If it
    // answers true the controller is gone by the time this function returns, yet the result is
    // still true: it was presented.
    if (auto* observer = dynamic_cast<HostPresentationObserver*>(shown))
        if (observer->DidPresent(presenter))
            HostDismissViewController(presenter, animated);
    return true;
}

HostViewController* HostPresentedViewController(const HostViewController* presenter)
{
    auto& presentations = Presentations();
    auto it = presentations.find(presenter);
    return it != presentations.end() ? it->second.controller.get() : nullptr;
}

void HostDismissViewController(HostViewController* presenter, bool animated)
{
    auto& presentations = Presentations();
    auto it = presentations.find(presenter);
    if (it == presentations.end())
        return;
    // Taken out of the table first: the controller's destructor may present or dismiss again.
    Presentation gone = std::move(it->second);
    presentations.erase(it);
    // `gone` lives until the function ends, so the dismissal is logged before the controller's
    // destructor runs and logs anything of its own.
    HostServiceLog("view", "%s dismissed%s", gone.name.c_str(), animated ? " (animated)" : "");
}

void HostDismissAllPresentations()
{
    // Starts again from the first entry each round instead of iterating, since destroying a
    // controller may change the table.
    while (!Presentations().empty())
        HostDismissViewController(const_cast<HostViewController*>(Presentations().begin()->first), false);
}

std::vector<std::pair<HostViewController*, HostViewController*>> HostAllPresentations()
{
    std::vector<std::pair<HostViewController*, HostViewController*>> all;
    for (const auto& entry : Presentations())
        all.emplace_back(const_cast<HostViewController*>(entry.first), entry.second.controller.get());
    return all;
}

void HostAnimateWithDuration(double seconds, const std::function<void()>& changes)
{
    HostServiceLog("view", "animation over %.2f s", seconds);
    if (changes)
        changes();
}
