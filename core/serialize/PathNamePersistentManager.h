#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/serialize/PersistentManager.h"

// The persistent manager the player creates: files are keyed by their path with ASCII letters
// folded to lower case, so two paths that differ only in letter case share one file index. Indices
// are handed out from 0 upward in the order paths are first entered and never reused; a path keeps
// the letter case of its first entry.
class PathNamePersistentManager : public PersistentManager
{
public:
    // Options 0 and two cached blocks per file reader. Becomes the global persistent manager.
    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) override;
    // The index of the lower-cased path; with create a new path gets the next index; else -1.
    int InsertPathNameInternal(const EngineString& path, bool create) override;
    // The path as first entered. The index must be one the manager handed out.
    EngineString PathIDToPathNameInternal(int fileIndex) override;
    // The path as first entered, type 0, GUID zero.
    FileIdentifier PathIDToFileIdentifierInternal(int fileIndex) override;

private:
    std::map<EngineString, int> m_PathToIndex;
    std::vector<EngineString> m_Paths;
    // The path of the last lookup exactly as given, and its index (-1: none yet). Loading asks for
    // the same path object after object; indices are never removed, so the answer stays true and
    // the path is neither lower-cased nor looked up again.
    EngineString m_LastPath;
    int m_LastIndex = -1;
};
