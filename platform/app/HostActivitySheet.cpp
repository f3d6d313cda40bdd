/*
 * Writes the items of a presented activity sheet to disk, one file per item, and remembers the
 * folder that received them. DidPresent does the work: it asks MakeShareFolder for a fresh folder,
 * passes the bytes of the items to WriteBytes and records the outcome in a string shared by the
 * whole process, which LastShareFolder returns. Both sheets' DidPresent return true when the
 * service overlays are disabled, whether or not the writing succeeded.
 */
#include "platform/app/HostActivitySheet.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/app/HostBundle.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/HostServiceOverlays.h"
#include "platform/host/image/HostImage.h"

namespace
{
std::string g_LastShareFolder;

bool WriteBytes(const std::string& path, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // Closing comes first in the expression so that the file is closed even after a short write.
    // fclose also flushes buffered bytes, so its failure counts as a failed write. Zero bytes
    // succeed and leave an empty file.
    return std::fclose(file) == 0 && written;
}

// A new numbered folder under <home>/Share; empty when none can be made.
std::string MakeShareFolder()
{
    const std::string root = HostHomeFolder() + "/Share";
    // The result is ignored because the folder usually exists already; a real failure shows in the
    // loop below, where stat finds nothing.
    mkdir(root.c_str(), 0755);
    for (int n = 1; n < 100000; ++n)
    {
        const std::string folder = root + "/" + std::to_string(n);
        // mkdir both tests and claims a number, so no existing folder is reused. With 1 and 2
        // present, two calls fail, stat finds both, and 3 is made.
        if (mkdir(folder.c_str(), 0755) == 0)
            return folder;
        struct stat info;
        if (stat(folder.c_str(), &info) != 0)
            return std::string();  // neither made nor there: the share folder is unusable
    }
    return std::string();
}
}

HostActivityViewController::HostActivityViewController(std::vector<Item> items) : m_Items(std::move(items))
{
    HostServiceLog("share", "activity sheet created with %zu items", m_Items.size());
}

void HostActivityViewController::SetExcludedActivityTypes(std::vector<std::string> types)
{
    m_Excluded = std::move(types);
    HostServiceLog("share", "%zu excluded activity types", m_Excluded.size());
}

bool HostActivityViewController::DidPresent(HostViewController*)
{
    const std::string folder = MakeShareFolder();
    if (folder.empty())
    {
        g_LastShareFolder.clear();
        HostServiceLog("share", "items not handed over: the share folder cannot be made");
        return !HostServiceOverlays::IsEnabled();
    }
    bool ok = true;
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        const Item& item = m_Items[i];
        // The number is the item's position, not a count of files: a text, a null image and an
        // address give 1-text.txt and 3-url.txt.
        const std::string prefix = folder + "/" + std::to_string(i + 1);
        switch (item.kind)
        {
        case Item::kText:
            // The write stands left of && so that it still runs after an earlier item failed.
            ok = WriteBytes(prefix + "-text.txt", item.text.data(), item.text.size()) && ok;
            HostServiceLog("share", "item %zu: text of %zu bytes", i + 1, item.text.size());
            break;
        case Item::kURL:
            ok = WriteBytes(prefix + "-url.txt", item.text.data(), item.text.size()) && ok;
            HostServiceLog("share", "item %zu: address %s", i + 1, item.text.c_str());
            break;
        case Item::kImage:
            if (item.image != nullptr)
            {
                const std::vector<uint8_t>& bytes = item.image->EncodedData();
                ok = WriteBytes(prefix + "-image." + item.image->FileExtension(), bytes.data(), bytes.size()) && ok;
                HostServiceLog("share", "item %zu: %s image %dx%d", i + 1, item.image->FileExtension(),
                               item.image->Width(), item.image->Height());
            }
            break;
        }
    }
    // One failed write empties the remembered path, though the folder and the files already
    // written stay on disk.
    g_LastShareFolder = ok ? folder : std::string();
    HostServiceLog("share", ok ? "items handed over in %s" : "items not all written to %s", folder.c_str());
    // In a window the sheet stays up, showing what was shared, until its Close button.
    return !HostServiceOverlays::IsEnabled();
}

std::string HostActivityViewController::LastShareFolder()
{
    return g_LastShareFolder;
}

HostPageSheetViewController::HostPageSheetViewController(std::string title, std::string message, std::string address)
    : m_Title(std::move(title)), m_Message(std::move(message)), m_Address(std::move(address))
{
}

bool HostPageSheetViewController::DidPresent(HostViewController*)
{
    // In a window the sheet stays up until its Close button.
    return !HostServiceOverlays::IsEnabled();
}
