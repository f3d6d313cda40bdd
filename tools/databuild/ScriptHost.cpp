/*
 * Starts the managed runtime for the data builder, loads the assemblies through a MonoManager and
 * finds which of them holds a given class. Start does its loading with the base directory switched
 * to the data folder and puts the old one back afterwards. The runtime and the manager are tracked
 * apart: a Start that fails on an assembly deletes the manager but leaves the runtime up, and only
 * the destructor shuts it down.
 */
#include "tools/databuild/ScriptHost.h"

#include <filesystem>

#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "scripting/MonoManager.h"
#include "tools/ToolEngine.h"

namespace
{
// Shared by all hosts of the process: set once InitializeMono succeeds, cleared when a destructor
// cleans up.
bool g_RuntimeStarted = false;
}

ScriptHost::ScriptHost(std::string dataFolder)
{
    // The runtime and the MonoManager resolve paths against absolute folders.
    std::error_code ignored;
    m_DataFolder = std::filesystem::absolute(dataFolder, ignored).lexically_normal().string();
    // A normalised path keeps a trailing slash, so it is cut here; the size test leaves a lone "/"
    // standing.
    while (m_DataFolder.size() > 1 && m_DataFolder.back() == '/')
        m_DataFolder.pop_back();
}

ScriptHost::~ScriptHost()
{
    // The manager may already be gone when a caller deleted every object: look it up by ID.
    if (m_Manager != nullptr)
    {
        if (Object* manager = FindObjectInIDMap(m_ManagerInstanceID))
            DeleteObject(manager);
        m_Manager = nullptr;
    }
    // Comes after the manager is deleted, so that the manager goes while its runtime is still up.
    if (g_RuntimeStarted)
    {
        CleanupMono();
        g_RuntimeStarted = false;
    }
}

bool ScriptHost::Start(const std::vector<std::string>& assemblyNames, std::string& error)
{
    if (m_Manager != nullptr)
    {
        if (assemblyNames == m_AssemblyNames)
            return true;
        error = "the managed runtime already runs with other assemblies";
        return false;
    }
    // Reached when the runtime is up but this host has no manager: an earlier Start failed on an
    // assembly, or another host started the runtime.
    if (g_RuntimeStarted)
    {
        error = "the managed runtime starts once per process";
        return false;
    }
    // The error text for the engine assembly below reads the first name, so the list must not be
    // empty.
    if (assemblyNames.empty())
    {
        error = "no assemblies given";
        return false;
    }

    const EngineString dataFolder = m_DataFolder.c_str();
    const EngineString managed = JoinPath(dataFolder, "Managed");
    // The runtime's start-up lines, kept for the error text instead of being printed.
    std::string startup;
    ConsoleTextCapture capture(startup);

    bool ok = InitializeMono({managed}, managed);
    if (ok)
    {
        g_RuntimeStarted = true;
        // Assemblies load relative to the base folder, as in the player.
        const EngineString previousBase = GetBaseDirectory();
        SetBaseDirectory(dataFolder);
        m_Manager = static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        m_ManagerInstanceID = m_Manager->GetInstanceID();
        // The names have to be in the manager before OnAfterLoad, which loads them while the base
        // directory still points at the data folder.
        for (const std::string& name : assemblyNames)
            m_Manager->GetAssemblyNames().push_back(name.c_str());
        m_Manager->OnAfterLoad(kDidLoadFromDisk);
        // An empty previous base means none was set, so it is cleared rather than set to an empty
        // path.
        if (previousBase.empty())
            ClearBaseDirectory();
        else
            SetBaseDirectory(previousBase);
        m_AssemblyNames = assemblyNames;

        if (m_Manager->GetEngineImage() == nullptr)
        {
            error = "cannot load the engine assembly \"" + assemblyNames[0] + "\" from " + managed.c_str();
            ok = false;
        }
        // Starts at the first script assembly, so an assembly at index 1 that did not load is not
        // reported as an error.
        for (size_t i = MonoManager::kFirstScriptAssembly; ok && i < assemblyNames.size(); ++i)
            if (m_Manager->GetAssemblyImage((int)i) == nullptr)
            {
                error = "cannot load the script assembly \"" + assemblyNames[i] + "\" from " + managed.c_str();
                ok = false;
            }
    }
    else
        error = std::string("the managed runtime did not start from ") + managed.c_str();

    // The capture ends before its text is used for the error.
    capture.Stop();
    if (!ok)
    {
        // The runtime stays marked as started, so another Start on this host is refused instead of
        // initialising it twice.
        error += "\n" + startup;
        if (m_Manager != nullptr)
            DeleteObject(m_Manager);
        m_Manager = nullptr;
        m_AssemblyNames.clear();
    }
    return ok;
}

void ScriptHost::ReclaimManagerSlot() const
{
    if (m_Manager != nullptr && GetManagerAt(kManagerScripting) != m_Manager)
        SetManagerAt(kManagerScripting, m_Manager);
}

std::string ScriptHost::FindScriptAssembly(const std::string& name, std::string& nameSpace, std::string& className) const
{
    // Splits at the last dot: "Game.UI.Board" gives the namespace "Game.UI" and the class "Board".
    // Both outputs are set even when no assembly is found. A name ending in a dot has no class
    // part and finds nothing.
    const size_t dot = name.rfind('.');
    nameSpace = dot == std::string::npos ? "" : name.substr(0, dot);
    className = dot == std::string::npos ? name : name.substr(dot + 1);
    if (m_Manager == nullptr || className.empty())
        return "";
    // The first assembly in list order that has the class wins; those without an image are passed
    // over.
    for (size_t i = MonoManager::kFirstScriptAssembly; i < m_AssemblyNames.size(); ++i)
        if (m_Manager->GetAssemblyImage((int)i) != nullptr &&
            m_Manager->GetClassInAssembly(m_AssemblyNames[i].c_str(), nameSpace.c_str(), className.c_str()) != nullptr)
            return m_AssemblyNames[i];
    // The engine's own behaviours (QuarnEngine.Terrain) are named with their namespace.
    const size_t engine = MonoManager::kEngineAssembly;
    if (nameSpace == "QuarnEngine" && engine < m_AssemblyNames.size() && m_Manager->GetAssemblyImage((int)engine) != nullptr &&
        m_Manager->GetClassInAssembly(m_AssemblyNames[engine].c_str(), nameSpace.c_str(), className.c_str()) != nullptr)
        return m_AssemblyNames[engine];
    return "";
}
