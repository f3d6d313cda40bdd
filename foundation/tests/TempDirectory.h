#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/EngineString.h"

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDirectory
{
public:
    TempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_Path = made ? made : "";
    }
    ~TempDirectory()
    {
        std::error_code error;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path.c_str(), error);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const EngineString& Path() const { return m_Path; }
    EngineString operator/(const char* name) const { return m_Path + "/" + name; }

    // Writes a file below the folder and returns its path.
    EngineString WriteFile(const char* name, const EngineString& bytes) const
    {
        EngineString path = *this / name;
        std::ofstream(path.c_str(), std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        return path;
    }

private:
    EngineString m_Path;
};
