/*
 * Decides whether a component may join or leave a game object, and carries out the joining. Name
 * pairs are turned once into sets of class IDs, which the lookups then share. An add runs a fixed
 * series of refusal tests, recurses to supply missing requirements, and only then creates,
 * attaches and wakes the component. A removal check walks the same requirement sets backwards,
 * from the remaining components to the one leaving. Script behaviours take part through the
 * installed rules object, so it must be set before scripts can be added. Components can be
 * destroyed by their own start-up, so liveness is tested after such calls.
 */
#include "player/ComponentRequirements.h"

#include <map>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "foundation/Log.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/StringUtils.h"

namespace
{

// The three sets of rules keyed by class ID. It starts out empty because names can be turned into
// IDs only after the classes are registered.
struct ComponentRuleTable
{
    // Class ID to the IDs it requires. The keys are already spread over derived classes, but the
    // values are not, so when adding, a value is compared with IsDerivedFrom.
    std::map<int, std::set<int>> requirements;
    std::map<int, std::set<int>> conflicts;
    // Exact class IDs. Unlike the two maps, an entry here does not extend to derived classes.
    std::set<int> multipleAllowed;
    // Set by the first Rules() call, so that the names are resolved once per table.
    bool built = false;
};

// Null before the first creation and after DestroyRuleTable; Rules() relies on that to know
// whether a table exists.
ComponentRuleTable* g_Rules = nullptr;
IScriptComponentRules* g_ScriptRules = nullptr;

void CreateRuleTable()
{
    g_Rules = new ComponentRuleTable();
}

void DestroyRuleTable()
{
    delete g_Rules;
    // Rules() tests this pointer, so leaving it set would hand out the deleted table. References
    // returned by the lookups end here too.
    g_Rules = nullptr;
}

const int s_RuleTableCallbacks = RegisterRuntimeCallbacks(0, &CreateRuleTable, &DestroyRuleTable, 0);

// One rule as a pair of class names. The meaning of the pair, requires or conflicts with, comes
// from the array it stands in.
struct RuleEntry
{
    const char* className;
    const char* otherName;
};

// In the order they are entered.
constexpr RuleEntry kRequirements[] = {
    {"Renderer", "Transform"}, {"MeshFilter", "Transform"}, {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"}, {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"}, {"ParticleSystemRenderer", "Transform"}, {"Camera", "Transform"},
    {"Light", "Transform"}, {"SpriteRenderer", "Transform"},
    {"Rigidbody", "Transform"},
    {"Rigidbody2D", "Transform"}, {"Collider2D", "Transform"}, {"Joint2D", "Transform"},
    {"Joint2D", "Rigidbody2D"},
    {"GUIElement", "Transform"}, {"AudioSource", "Transform"}, {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"}, {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"}, {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"}, {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"}, {"TextMesh", "MeshRenderer"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"}, {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"}, {"GUILayer", "Camera"},
    {"Halo", "Transform"}, {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

// Lookups use only the class being added as key, so each pair is listed in both directions. With
// just {"Rigidbody", "Rigidbody2D"}, a Rigidbody2D could still be added beside an existing
// Rigidbody.
constexpr RuleEntry kConflicts[] = {
    {"MeshFilter", "SpriteRenderer"}, {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"}, {"SpriteRenderer", "MeshRenderer"},
    {"Rigidbody", "Rigidbody2D"}, {"Rigidbody", "Collider2D"}, {"Rigidbody", "Joint2D"},
    {"Collider", "Rigidbody2D"}, {"Collider", "Collider2D"}, {"Collider", "Joint2D"},
    {"Joint", "Rigidbody2D"}, {"Joint", "Collider2D"}, {"Joint", "Joint2D"},
    {"ConstantForce", "Rigidbody2D"}, {"ConstantForce", "Collider2D"}, {"ConstantForce", "Joint2D"},
    {"Rigidbody2D", "Rigidbody"}, {"Rigidbody2D", "Collider"}, {"Rigidbody2D", "Joint"},
    {"Rigidbody2D", "ConstantForce"},
    {"Collider2D", "Rigidbody"}, {"Collider2D", "Collider"}, {"Collider2D", "Joint"}, {"Collider2D", "ConstantForce"},
    {"Joint2D", "Rigidbody"}, {"Joint2D", "Collider"}, {"Joint2D", "Joint"}, {"Joint2D", "ConstantForce"},
};

// Matched by exact class ID, so every concrete class that may repeat needs its own name here;
// naming a base class would not cover the classes below it.
constexpr const char* kMultipleAllowed[] = {
    "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "HingeJoint", "FixedJoint", "CharacterJoint",
    "ConfigurableJoint", "SpringJoint", "AudioSource", "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView",
    "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D",
    "EdgeCollider2D", "PolygonCollider2D",
};

// Resolves each pair and adds the second ID to the set of every class found under the first.
// Several pairs for one class merge: the two "Joint2D" rows of the requirements give it a set
// holding both Transform and Rigidbody2D.
void EnterRules(std::map<int, std::set<int>>& map, const RuleEntry* entries, size_t count)
{
    dynamic_array<int32_t> derived(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const int classID = ClassNameToID(entries[i].className);
        const int otherID = ClassNameToID(entries[i].otherName);
        // A negative ID means the name is not registered. The whole pair is dropped, since half a
        // rule could not be looked up or tested.
        if (classID < 0 || otherID < 0)
            continue;
        derived.clear();
        FindAllDerivedClasses(classID, derived, false);
        for (int32_t id : derived)
            map[id].insert(otherID);
    }
}

// The single way to the table: creates it if there is none and fills it on first use. Lookups must
// not come before class registration, because names unknown at that moment stay skipped for the
// life of the table.
ComponentRuleTable& Rules()
{
    if (g_Rules == nullptr)
        CreateRuleTable();
    if (!g_Rules->built)
    {
        g_Rules->built = true;
        EnterRules(g_Rules->requirements, kRequirements, sizeof kRequirements / sizeof kRequirements[0]);
        EnterRules(g_Rules->conflicts, kConflicts, sizeof kConflicts / sizeof kConflicts[0]);
        for (const char* name : kMultipleAllowed)
        {
            const int classID = ClassNameToID(name);
            if (classID >= 0)
                g_Rules->multipleAllowed.insert(classID);
        }
    }
    return *g_Rules;
}

// Uses find rather than the index operator, so a lookup never inserts and references already
// handed out keep their contents. A class without an entry shares one static empty set, so callers
// can iterate without a null test.
const std::set<int>& Lookup(const std::map<int, std::set<int>>& map, int classID)
{
    static const std::set<int> none;
    auto found = map.find(classID);
    return found != map.end() ? found->second : none;
}

// An ID without a class record counts as not abstract; such a class is left for the later steps to
// refuse.
bool IsAbstractClass(int classID)
{
    const ClassRecord* record = FindObjectClass(classID);
    return record != nullptr && record->isAbstract;
}

// True if a component is of the class or of one derived from it. The direction matters: an
// existing base-class component does not satisfy a question about a derived class.
bool HasComponentDerivedFrom(GameObject& gameObject, int classID)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
            return true;
    return false;
}

// Callers that want no text pass null, so every refusal can report through here without testing
// first.
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

void LogErrorText(const std::string& text, int32_t context)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, context, 0);
}

// The formatted text is copied into the returned std::string before the temporary holding it is
// destroyed. The format must contain as many %s as the overload takes strings, here one.
std::string Format(const char* format, const std::string& a)
{
    return FormatString(format, a.c_str()).c_str();
}

std::string Format(const char* format, const std::string& a, const std::string& b)
{
    return FormatString(format, a.c_str(), b.c_str()).c_str();
}

std::string Format(const char* format, const std::string& a, const std::string& b, const std::string& c)
{
    return FormatString(format, a.c_str(), b.c_str(), c.c_str()).c_str();
}

// Script classes already being handled in one top-level add. It is passed by reference through the
// whole recursion.
typedef std::set<ScriptClassHandle> VisitedClasses;

// Declared ahead because AddRequired and Add call each other.
Component* Add(GameObject& gameObject, int classID, Object* script, VisitedClasses& visited, std::string* error);

// Adds a required class (step 5 and the script requirements): the abstract test, then Add. False
// with the text in `text` on failure.
bool AddRequired(GameObject& gameObject, int classID, Object* script, VisitedClasses& visited, std::string& text)
{
    // Which concrete class to use is a choice for the user, so nothing is picked here. The text
    // lists the candidates instead, in the form 'A' or 'B'.
    if (IsAbstractClass(classID))
    {
        dynamic_array<int32_t> derived(kMemTempAlloc);
        FindAllDerivedClasses(classID, derived, true);
        std::string names;
        for (size_t i = 0; i < derived.size(); ++i)
        {
            if (i > 0)
                names += " or ";
            names += "'";
            names += ClassIDToName(derived[i]);
            names += "'";
        }
        text = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                      names, gameObject.GetName());
        return false;
    }
    // From here on the text can only come from this Add, not from an earlier use of the string.
    text.clear();
    return Add(gameObject, classID, script, visited, &text) != nullptr;
}

// The text refusing a script whose kind is not 0.
std::string ScriptKindError(IScriptComponentRules* rules, Object* script, int kind)
{
    const std::string name = script->GetName();
    // The order of the tests picks the text: a file name mismatch is reported even for an editor
    // script, while an editor script hides all the other kinds.
    if (kind == -3)
        return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                      "defined in the script!",
                      name);
    if (rules != nullptr && rules->IsEditorScript(script))
        return Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
                      "be outside the 'Editor' folder.",
                      name);
    switch (kind)
    {
        case -5:
            return Format("Can't add script behaviour %s. The script can't be an interface!", name);
        case -4:
            return Format("Can't add script behaviour %s. The script class can't be abstract!", name);
        case -1:
            return Format("Script %s has not finished compilation yet. Please wait until compilation of the script "
                          "has finished and try again.",
                          name);
        case -6:
            return Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
        // Takes the remaining kinds, among them 1, an asset script, which is usable but not as a
        // component.
        default:
            return Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// Runs the numbered steps in order and returns null at the first refusal. Requirements added in
// steps 5 and 6 stay on the game object if a later step fails; nothing is rolled back. For
// example, adding ConstantForce to an object with only a Transform first adds a Rigidbody, whose
// own Transform requirement is already met, and then the ConstantForce.
Component* Add(GameObject& gameObject, int classID, Object* script, VisitedClasses& visited, std::string* error)
{
    const std::string className = ClassIDToName(classID);
    const std::string objectName = gameObject.GetName();

    // 1. Components only.
    if (!IsDerivedFrom(classID, Component::kClassID))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return nullptr;
    }

    // 2. Conflicts with what is there.
    const std::set<int>& conflicts = GetConflictingComponentClassSet(classID);
    if (!conflicts.empty())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const int existing = gameObject.GetComponentClassIDAtIndex(i);
            // The existing component may be of a class derived from the listed one, so every
            // listed conflict is tested against it rather than looking its ID up in the set.
            for (int conflict : conflicts)
            {
                if (!IsDerivedFrom(existing, conflict))
                    continue;
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                                       "derived component!",
                                       className, objectName, ClassIDToName(existing)));
                return nullptr;
            }
        }
    }

    // 3. One of a kind.
    if (HasComponentDerivedFrom(gameObject, classID) && !IsMultipleComponentAllowed(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game "
                               "object!",
                               className, objectName));
        return nullptr;
    }

    // 4. Generated prefabs: persistent with the fourth hide flag.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                               "only be modified through an AssetPostprocessor.",
                               className, objectName));
        return nullptr;
    }

    // 5. The engine requirements, ascending. A required component's Awake may destroy the game
    // object: then nothing more is added.
    const LiveObject target(gameObject);
    // The loop holds a reference into the rule table while AddRequired recurses into further
    // lookups. That works because the sets do not change once built.
    for (int required : GetRequiredComponentClasses(classID))
    {
        // Asked anew for each requirement, since adding an earlier one may have brought this one
        // along.
        if (HasComponentDerivedFrom(gameObject, required))
            continue;
        std::string text;
        const bool addedRequired = AddRequired(gameObject, required, nullptr, visited, text);
        // Tested before the result is looked at: with the game object gone, neither a further
        // addition nor an error text makes sense.
        if (!target.IsAlive())
            return nullptr;
        if (!addedRequired)
        {
            // The reason goes to the log and not to `error`. An engine requirement that cannot be
            // met ends the whole addition, unlike a script's below.
            LogErrorText(text, 0);
            return nullptr;
        }
    }

    // 6. Script behaviours: a usable script, then what it declares it requires.
    if (classID == kMonoBehaviourClassID)
    {
        IScriptComponentRules* rules = GetScriptComponentRules();
        if (script == nullptr)
        {
            SetError(error, "Can't add script behaviour because the script couldn't be found.");
            return nullptr;
        }
        // Without installed rules the kind is taken as -1, so the refusal says that compilation
        // has not finished.
        const int kind = rules != nullptr ? rules->GetScriptKind(script) : -1;
        if (kind != 0)
        {
            SetError(error, ScriptKindError(rules, script, kind));
            return nullptr;
        }
        // The rules cannot be null here: kind 0 can only have come from them.
        ScriptClassHandle scriptClass = rules->GetScriptClass(script);
        // Entered before the requirements are followed, because this behaviour is not on the game
        // object until step 8. If A requires B and B requires A, adding B finds A in the set and
        // skips it; without the entry the two would recurse without end.
        visited.insert(scriptClass);
        std::vector<ScriptClassHandle> types;
        rules->GetRequiredTypes(scriptClass, types);
        for (ScriptClassHandle type : types)
        {
            if (type == nullptr || visited.count(type) != 0)
                continue;
            bool present = false;
            // Searched again for each type, because an earlier one may have supplied it. A script
            // requiring ConstantForce and then Rigidbody gets both from the first.
            for (int i = 0; i < gameObject.GetComponentCount() && !present; ++i)
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    present = rules->IsComponentOfClass(*component, type);
            if (present)
                continue;
            // A type is either an engine component, which yields its own class ID and needs no
            // script, or a script class, which yields -1 and is added as a behaviour with its
            // script asset. A type with neither is passed over.
            int requiredClass = rules->GetEngineComponentClassID(type);
            Object* requiredScript = nullptr;
            if (requiredClass < 0)
            {
                requiredScript = rules->GetScriptForClass(type);
                if (requiredScript == nullptr)
                    continue;
                requiredClass = kMonoBehaviourClassID;
            }
            std::string text;
            const bool addedRequired = AddRequired(gameObject, requiredClass, requiredScript, visited, text);
            if (!target.IsAlive())
                return nullptr;
            // A failed script requirement is only logged; the remaining types and the behaviour
            // itself are still added.
            if (!addedRequired)
                LogErrorText(text, 0);
        }
    }

    // 7. Abstract classes cannot be made.
    if (IsAbstractClass(classID))
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               className, className));
        return nullptr;
    }

    // 8. Produce.
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", className));
        return nullptr;
    }
    // The cast holds because step 1 has refused every class not derived from Component.
    Component* component = static_cast<Component*>(object);
    // Gives the fields defined values before the game object sees the component.
    component->ResetDefaults();
    gameObject.AddComponentInternal(component);
    if (classID == kMonoBehaviourClassID)
    {
        // Read beforehand because setting the script can destroy the component. Afterwards the
        // pointer is only compared with what the ID map holds, not followed, until it is known to
        // be alive.
        const int32_t instanceID = component->GetInstanceID();
        GetScriptComponentRules()->SetScriptReference(*component, script);
        if (FindObjectInIDMap(instanceID) != component)
            return nullptr;
    }
    // Repeated now that the component is attached and a behaviour has its script; both calls come
    // before the component wakes.
    component->ResetDefaults();
    component->Reset();
    // Its Awake (or a message it sends) may destroy the new component or the game object.
    const LiveObject added(*component);
    component->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The guard is asked rather than the pointer, so a component destroyed while waking is
    // reported as null. Inside a recursion, the caller then treats it as a failed requirement.
    return added.IsAlive() ? component : nullptr;
}

// A behaviour's script kind for counting and naming: its script class.
ScriptClassHandle ScriptClassOf(Component& component)
{
    IScriptComponentRules* rules = GetScriptComponentRules();
    if (rules == nullptr || component.GetClassID() != kMonoBehaviourClassID)
        return nullptr;
    return rules->GetBehaviourScriptClass(component);
}
}

void SetScriptComponentRules(IScriptComponentRules* rules)
{
    g_ScriptRules = rules;
}

IScriptComponentRules* GetScriptComponentRules()
{
    return g_ScriptRules;
}

const std::set<int>& GetRequiredComponentClasses(int classID)
{
    return Lookup(Rules().requirements, classID);
}

const std::set<int>& GetConflictingComponentClassSet(int classID)
{
    return Lookup(Rules().conflicts, classID);
}

// Looks for the exact ID only; a derived class does not inherit the permission.
bool IsMultipleComponentAllowed(int classID)
{
    return Rules().multipleAllowed.count(classID) != 0;
}

Component* AddComponentToGameObject(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    // A fresh set per call: it guards against cycles within one addition and remembers nothing
    // between additions.
    VisitedClasses visited;
    return Add(gameObject, classID, script, visited, error);
}

Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    // A null name is handled as an empty one, so it passes through the same lookups and refusal.
    std::string className = name != nullptr ? name : "";
    // sizeof counts the terminating zero, hence the minus one: 12 characters go, and
    // "QuarnEngine.Light" becomes "Light". The shortened name also serves the script lookup below.
    if (BeginsWith(className.c_str(), "QuarnEngine."))
        className.erase(0, sizeof("QuarnEngine.") - 1);
    const int classID = ClassNameToID(className.c_str());
    // An engine component wins over a script of the same name. A name that belongs to a class
    // other than a component still gets its chance as a script.
    if (classID >= 0 && IsDerivedFrom(classID, Component::kClassID))
        return AddComponentToGameObject(gameObject, classID, nullptr, error);
    if (IScriptComponentRules* rules = GetScriptComponentRules())
        if (Object* script = rules->GetScriptForClassName(className.c_str()))
            return AddComponentToGameObject(gameObject, kMonoBehaviourClassID, script, error);
    // Both lookups have failed; the ID tells an unknown name from a known class that is not a
    // component.
    if (classID < 0)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const std::vector<const char*>& classNames)
{
    for (const char* name : classNames)
    {
        // Declared inside the loop so that one name's text cannot be logged for another. A failure
        // does not stop the remaining names.
        std::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            LogErrorText(error, 0);
    }
}

Component* FindComponentOrScript(GameObject& gameObject, int classID, Object* script)
{
    if (classID != kMonoBehaviourClassID)
        return FindComponentOfClass(gameObject, classID);
    IScriptComponentRules* rules = GetScriptComponentRules();
    if (script == nullptr || rules == nullptr)
        return nullptr;
    ScriptClassHandle scriptClass = rules->GetScriptClass(script);
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // Behaviours without a managed instance are passed over, even if their script would match.
        // A script's base class also finds behaviours of derived scripts.
        if (component != nullptr && component->GetCachedScriptingObject() != nullptr &&
            rules->IsComponentOfClass(*component, scriptClass))
            return component;
    }
    return nullptr;
}

// Makes one pass over the game object's components, counting those of the same kind and collecting
// the names of those that need this one. Only then does it decide, because a second component of
// the kind may appear after a dependent.
bool CanRemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // The one refusal that leaves `error` untouched, so callers cannot rely on a text whenever
    // false is returned.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassID() == kTransformClassID)
    {
        SetError(error, Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                               "please call 'Destroy' on the game object instead. Destroying the transform component "
                               "is not allowed.",
                               gameObject->GetName()));
        return false;
    }

    IScriptComponentRules* rules = GetScriptComponentRules();
    const int removedClass = component.GetClassID();
    ScriptClassHandle removedScript = ScriptClassOf(component);
    std::string dependents;
    int sameKind = 0;
    std::vector<ScriptClassHandle> types;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* other = gameObject->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        const int otherClass = other->GetClassID();
        // Counts the component itself as well, which is why this stands before the test that skips
        // it.
        if (otherClass == removedClass && ScriptClassOf(*other) == removedScript)
            ++sameKind;
        if (other == &component)
            continue;
        std::string dependent;
        // Engine rules are asked first; only a behaviour without such a match has its script's
        // declared types examined.
        if (GetRequiredComponentClasses(otherClass).count(removedClass) != 0)
            dependent = ClassIDToName(otherClass);
        else if (otherClass == kMonoBehaviourClassID && rules != nullptr)
        {
            ScriptClassHandle otherScript = rules->GetBehaviourScriptClass(*other);
            types.clear();
            if (otherScript != nullptr)
                rules->GetRequiredTypes(otherScript, types);
            for (ScriptClassHandle type : types)
            {
                // Only types that the leaving component itself fulfils matter here.
                if (type == nullptr || !rules->IsComponentOfClass(component, type))
                    continue;
                // Looks for a third component that would still fulfil the type. The dependent
                // itself does not count as its own provider.
                bool provided = false;
                for (int j = 0; j < gameObject->GetComponentCount() && !provided; ++j)
                {
                    Component* third = gameObject->GetComponentPtrAtIndex(j);
                    provided = third != nullptr && third != &component && third != other &&
                               rules->IsComponentOfClass(*third, type);
                }
                if (!provided)
                {
                    // One unmet type is enough, and stopping here names each dependent component
                    // once.
                    dependent = rules->GetBehaviourScriptClassName(*other) + " (Script)";
                    break;
                }
            }
        }
        if (dependent.empty())
            continue;
        if (!dependents.empty())
            dependents += ", ";
        dependents += dependent;
    }

    // A count of 2 or more means another of the same kind remains, so dependents do not block.
    // With two AudioSource components either may go; with a single Rigidbody beside a
    // ConstantForce, the removal is refused and ConstantForce is named.
    if (sameKind < 2 && !dependents.empty())
    {
        std::string name;
        // A non-null script class implies installed rules, since ScriptClassOf returns null
        // without them.
        if (removedScript != nullptr)
            name = rules->GetBehaviourScriptClassName(component) + " (Script)";
        else
            name = ClassIDToName(removedClass);
        SetError(error, Format("Can't remove %s because %s depends on it", name, dependents));
        return false;
    }
    // Clears any text left from an earlier call, so an empty string goes with success.
    SetError(error, "");
    return true;
}

std::string DescribeObject(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    IScriptComponentRules* rules = GetScriptComponentRules();
    // Without installed rules a behaviour is described like an engine object, by its class name. A
    // Light on an object named Lamp gives "Lamp (QuarnEngine.Light)".
    if (object->GetClassID() == kMonoBehaviourClassID && rules != nullptr)
        type = rules->GetBehaviourScriptFullClassName(*static_cast<Component*>(object));
    else
        type = std::string("QuarnEngine.") + ClassIDToName(object->GetClassID());
    return std::string(object->GetName()) + " (" + type + ")";
}
