#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "core/ClassIDs.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "scripting/ScriptingTypes.h"
#include "core/TextAsset.h"

struct ScriptingMethod;
class MonoScript;

// What the checks found a script class to be.
enum ScriptKind
{
    kScriptKindScriptableObject = 1,
    kScriptKindMonoBehaviour = 0,
    kScriptKindNotInitialized = -1,
    kScriptKindWrongBase = -2,
    kScriptKindClassNotFound = -3,
    kScriptKindAbstract = -4,  // interfaces too
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,   // a behaviour without a script
};

// The text that reports a script kind; "%s" is the script's name. Empty for the usable kinds.
EngineString GetScriptKindErrorText(int kind, const char* scriptName);

// The message methods of one script class, shared by the script asset and every behaviour that
// runs it. Built once and never changed. Reference-counted: the builder's reference belongs to
// the script asset; behaviours retain it while they use it. Retain and Release are atomic and may
// be called from any thread; the rest is read-only after the build.
struct MonoScriptCache
{
    // Slot i < 20: the fixed message of that slot (ScriptMessageSlot); slot 20 + i: engine message
    // i. Null where the class has no usable method.
    dynamic_array<ScriptingMethod*> methods{kMemDynamicArray};
    // Every instance method of the class and its bases; the most derived (and first listed) wins.
    std::map<std::string, ScriptingMethod*> methodsByName;
    ScriptingClassPtr klass = nullptr;
    int scriptKind = kScriptKindNotInitialized;
    EngineString className;

    void Retain();
    // Frees the cache when the last reference goes.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    // Null when the class has no method of that name.
    ScriptingMethod* FindMethod(const char* name) const;

private:
    std::atomic<int> m_ReferenceCount{1};
};

// Builds the cache of a class: its kind, its methods by name and the message table. Method faults
// are logged (mode 0x804, the script as context, MonoManager as identifier) and leave only the
// faulty slot empty; a missing, abstract, generic or wrongly derived class is not logged here,
// its kind says it. `script` is only the messages' context and may be null. The result has one
// reference, the caller's.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, bool isEditorScript, MonoScript* script);

// The fixed-signature test: exactly `count` parameters, each accepting the expected class (or
// declared as System.Object). A failure is logged and gives false.
bool CheckScriptMethodParameters(ScriptingMethod* method, ScriptingClassPtr klass,
                                 const ScriptingClassPtr* expectedClasses, int count, MonoScript* script);

// A script asset (class ID 115): names one managed class by assembly, namespace and class name,
// and holds the message-method cache built for it.
class MonoScript : public TextAsset
{
public:
    static constexpr int kClassID = kMonoScriptClassID;

    MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    ~MonoScript() override;

    int GetClassID() const override { return kClassID; }
    bool HasNoObjectReferences() const override { return true; }
    void ResetDefaults() override;
    // Rebuilds the cache, unless the mode says the loading thread did (bit of value 2) and a cache
    // exists.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Rebuilds the cache when the loading thread may run managed code.
    void OnAfterLoadThreaded() override;
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // The named object's fields, then m_ExecutionOrder, m_PropertiesHash, m_ClassName,
    // m_Namespace, m_AssemblyName and m_IsEditorScript (type-tree version 4). The text asset's
    // own fields are not part of a script asset's data.
    QUARN_DECLARE_SERIALIZE(MonoScript)

    // Looks the class up and replaces the cache (a missing class still gives a cache, of kind -3).
    void Rebuild();

    ScriptingClassPtr GetScriptClass() const;
    int GetScriptKind() const;
    // The cache (may be null before the first rebuild); retain it to keep it.
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // m_ClassName, or namespace + "." + class name.
    EngineString GetScriptFullClassName() const;

    void SetClassName(const EngineString& name) { m_ClassName = name; }
    void SetNamespace(const EngineString& name) { m_Namespace = name; }
    void SetAssemblyName(const EngineString& name) { m_AssemblyName = name; }
    const EngineString& GetNamespace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

private:
    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A script asset made at run time for a class that has none: registered with an instance ID,
// entered into the scripting manager's script set, with its cache built. Null for a null class.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);

// The script asset of an instance ID (loaded on demand), or null when the ID names none.
MonoScript* DereferenceMonoScript(int32_t instanceID);
