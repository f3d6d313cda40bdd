#pragma once

#include <string>

#include "platform/app/HostValue.h"

// Stands for the platform's main bundle and the user's search-path folders.
//
// The sandbox keeps the device's shape: <home>/Quarn.app is the bundle (the executable and Data/),
// <home>/Documents, <home>/Library and <home>/Library/Caches the user's folders (the application
// folders of platform/host/HostFolders.h, shared with the engine's path functions). The bundle's
// information dictionary comes from the small configuration file Quarn.app/Info.cfg ("key = value"
// lines, see ReadHostConfigFile); a missing file gives an empty dictionary.
// Limitations: one bundle; folders are not created here.
class HostBundle
{
public:
    static HostBundle& Main();

    // Absolute path of the bundle folder.
    const std::string& BundlePath() const { return m_Path; }
    // Read once, on first use.
    const HostDictionary& InfoDictionary();
    // The entry for a key, nil when absent.
    const HostValue& ObjectForInfoDictionaryKey(const std::string& key);

    // Tests: another bundle folder and information dictionary for the main bundle.
    void SetForTesting(const std::string& path, const HostDictionary& info);

private:
    HostBundle();

    std::string m_Path;
    HostDictionary m_Info;
    bool m_InfoLoaded = false;
};

// The search-path directories the engine asks for, numbered as the platform numbers them.
enum HostSearchPathDirectory
{
    kHostLibraryDirectory = 5,
    kHostDocumentDirectory = 9,
    kHostCachesDirectory = 13,
};

// The folder for a search-path directory in the user domain (absolute, tilde-free);
// empty for a number not listed above. The folders are the application folders of
// platform/host/HostFolders.h (the Library folder is the home's "Library").
std::string HostUserFolder(int directory);
// The sandbox home: the application folders' home, after the command line's --home applied.
std::string HostHomeFolder();
