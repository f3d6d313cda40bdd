#pragma once

#include <string>
#include <vector>

class MonoManager;

// The managed runtime as the data builder runs it, so that script components are made, filled
// and written by the scripting host exactly as the player reads them. The runtime starts the way
// the player starts it: from the "Managed" folder of a data folder (the class library below
// Managed/mono/4.5, the configuration Managed/mono/config), with a MonoManager that loads the
// named assemblies from that folder (index 0 the engine assembly, index 1 one the player never
// loads, 2 and up the script assemblies). The runtime JITs; only the player needs the
// ahead-of-time modules.
//
// The runtime starts at most once per process and lives until the host is destroyed; one host
// per process, on the main thread, after the engine classes are registered (ToolEngine) and
// destroyed before they are cleaned up.
class ScriptHost
{
public:
    // `dataFolder` holds Managed/. Nothing starts yet.
    explicit ScriptHost(std::string dataFolder);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Starts the runtime and loads the assemblies. A second call with the same names does nothing;
    // with other names it fails. False with `error` set when the runtime does not start or an
    // assembly from index 2 on does not load; the runtime's start-up lines are part of the error
    // then and are not printed otherwise.
    bool Start(const std::vector<std::string>& assemblyNames, std::string& error);
    bool IsStarted() const { return m_Manager != nullptr; }

    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    // The live manager (it holds the scripting slot of the manager table); null before Start.
    MonoManager* GetManager() const { return m_Manager; }
    // Puts the host's manager back into the scripting slot (every MonoManager made takes it).
    void ReclaimManagerSlot() const;

    // The script assembly (index 2 and up) that holds the class, or for a class of the
    // "QuarnEngine" namespace the engine assembly; "" when none does. `name` may carry a
    // namespace: "Game.Board".
    std::string FindScriptAssembly(const std::string& name, std::string& nameSpace, std::string& className) const;

private:
    std::string m_DataFolder;
    std::vector<std::string> m_AssemblyNames;
    MonoManager* m_Manager = nullptr;
    int m_ManagerInstanceID = 0;
};
