#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"

class Shader;

// The shaders shipped with the game by name, so code and data can name a shader ("Diffuse").
// Pairs of a shader and its name, ordered by the shader's instance ID, as stored; beside them an
// in-memory index by name (byte-wise order; equal names keep the pairs' order), rebuilt after every
// read. Reading keeps the first name of a shader listed twice.
struct NameToObjectMap
{
    typedef std::map<PPtr<Shader>, std::string> ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;

    void Add(Shader* shader, const std::string& name);
    void RebuildNameIndex();

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        if constexpr (TransferFunction::kIsReading)
            RebuildNameIndex();
    }
};

// The shader name map (class 94, manager slot 4). Loaded with the global managers; nothing adds
// names at run time except tools and tests (AddShader). Main thread.
class ScriptMapper : public GlobalGameManager
{
public:
    QUARN_CLASS_PREAMBLE(ScriptMapper, GlobalGameManager)

    ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ScriptMapper() override;

    // The shader registered under the name: among several, the last that resolves unless it
    // carries hide flags 1, 4 and 8 (the engine's own objects), which never replace an earlier
    // one. Else the shader of the name's current name when it is a former name; else null.
    Shader* FindShader(const std::string& name) const;
    // Enters a pair (a shader already present keeps its name) and updates the index.
    void AddShader(Shader* shader, const std::string& name);
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

    bool HasNoObjectReferences() const override { return true; }

    QUARN_DECLARE_SERIALIZE(ScriptMapper)

private:
    Shader* FindShaderByExactName(const std::string& name) const;

    NameToObjectMap m_Shaders;
};

// Null before the main data is loaded.
ScriptMapper* GetScriptMapperPtr();
// The current name of a former shader name (" Glossy" -> "Specular"), or null.
const char* CurrentNameOfFormerShaderName(const std::string& formerName);

// The shader a shader's text names (fallback, UsePass, dependency). Baked: only the dependency
// list is searched, by parsed name (or the current name of a former name). Not baked: the name map,
// and a new result joins the list. The result is parsed; the last parsed shader name is kept.
Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
