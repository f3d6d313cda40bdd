#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/HostPresentation.h"
#include "platform/app/HostView.h"

class HostImage;

// Stands for the platform's activity sheet: the items to share (texts, images, addresses) and
// the excluded activity types, presented from a view controller.
//
// Once presented, the sheet hands its items over as the user's chosen activity would: it writes
// them, in their order, into a new folder <home>/Share/<n>/ (n counts 1, 2, ... past the folders
// there): "<i>-text.txt" (the text's bytes), "<i>-image.<png|jpg>" (the image's bytes as it was
// read) or "<i>-url.txt" (the address), i from 1; then it is done and dismissed. In a window it
// stays presented instead, showing what it handed over, until its Close button dismisses it
// (HostServiceOverlays.h). The hand-over is logged (HostServiceLog.h, service "share").
// Limitations: no activity is chosen or run; application activities are not supported.
// Main thread only.
class HostActivityViewController : public HostViewController, public HostPresentationObserver
{
public:
    struct Item
    {
        enum Kind
        {
            kText,
            kImage,
            kURL,
        };
        Kind kind;
        std::string text;  // the text or the address
        std::shared_ptr<const HostImage> image;
    };

    explicit HostActivityViewController(std::vector<Item> items);

    const std::vector<Item>& Items() const { return m_Items; }
    const std::vector<std::string>& ExcludedActivityTypes() const { return m_Excluded; }
    void SetExcludedActivityTypes(std::vector<std::string> types);

    bool DidPresent(HostViewController* presenter) override;

    // The folder of the last hand-over in this process; empty when none succeeded.
    static std::string LastShareFolder();

private:
    std::vector<Item> m_Items;
    std::vector<std::string> m_Excluded;
};

// Stands for a page the platform would open in front of the application (the store's review page):
// nothing is opened; in a window a sheet shows its title, a line saying what would open and the
// page's address, with a Close button that dismisses it (HostServiceOverlays.h). Headless it is
// dismissed right after it was presented. The presentation is logged (service "view").
// Main thread only.
class HostPageSheetViewController : public HostViewController, public HostPresentationObserver
{
public:
    HostPageSheetViewController(std::string title, std::string message, std::string address);

    const std::string& Title() const { return m_Title; }
    const std::string& Message() const { return m_Message; }
    const std::string& Address() const { return m_Address; }

    bool DidPresent(HostViewController* presenter) override;

private:
    std::string m_Title;
    std::string m_Message;
    std::string m_Address;
};
