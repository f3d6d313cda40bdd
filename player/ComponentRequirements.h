#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Object;
namespace Quarn
{
class Component;
class GameObject;
}
using Quarn::Component;
using Quarn::GameObject;

// The rules by which components are added to and removed from game objects at run time: which
// component classes require or exclude which others, which may appear more than once, the
// addition of a component together with everything it requires (including what a script
// declares), and the test that refuses a removal while something depends on the component.
//
// The rule table is built from class names on first use, after the classes are registered: an
// entry naming a class the build does not register is skipped, and an entry of class A is stored
// for A and every registered class derived from A. The table's maps exist between the runtime
// start and stop callbacks. Main thread only.
//
// Error texts are growable strings: a text is as long as the names in it.

// An opaque managed class, as the scripting host hands it out.
typedef const void* ScriptClassHandle;

// What the rules need to know of script behaviours (class ID 114) and script assets. The
// scripting host installs its implementation when the runtime starts; without one, script
// behaviours cannot be added ("the script couldn't be found") and declare no requirements.
class IScriptComponentRules
{
public:
    virtual ~IScriptComponentRules() {}

    // The script's kind: 0 a behaviour script, 1 an asset script, negative for an unusable one
    // (-1 without a built cache).
    virtual int GetScriptKind(Object* script) = 0;
    virtual bool IsEditorScript(Object* script) = 0;
    // The script's managed class, or null.
    virtual ScriptClassHandle GetScriptClass(Object* script) = 0;
    // The component types a class declares it requires, in declaration order, null entries left
    // out.
    virtual void GetRequiredTypes(ScriptClassHandle klass, std::vector<ScriptClassHandle>& out) = 0;
    // True when the component is of the class: a behaviour whose script class is or derives from
    // it, or an engine component whose class's managed mirror is or derives from it.
    virtual bool IsComponentOfClass(Component& component, ScriptClassHandle klass) = 0;
    // For a class in the engine namespace ("QuarnEngine", any letter case) named like a registered
    // class deriving from Component: that class ID; otherwise -1.
    virtual int GetEngineComponentClassID(ScriptClassHandle klass) = 0;
    // The script asset registered for the class (or for the class name), or null.
    virtual Object* GetScriptForClass(ScriptClassHandle klass) = 0;
    virtual Object* GetScriptForClassName(const char* className) = 0;
    // Gives a new behaviour its script (which builds its managed instance).
    virtual void SetScriptReference(Component& behaviour, Object* script) = 0;
    // The behaviour's script class, or null without a script.
    virtual ScriptClassHandle GetBehaviourScriptClass(Component& behaviour) = 0;
    // The behaviour's script class name (without namespace), or with namespace; empty without a
    // script.
    virtual std::string GetBehaviourScriptClassName(Component& behaviour) = 0;
    virtual std::string GetBehaviourScriptFullClassName(Component& behaviour) = 0;
    // True once the behaviour's destroy step has run.
    virtual bool IsBehaviourBeingDestroyed(Component& behaviour) = 0;
};

// The installed implementation, or null. The installer keeps ownership; null removes it.
void SetScriptComponentRules(IScriptComponentRules* rules);
IScriptComponentRules* GetScriptComponentRules();

// The rule table (built on first use). Sets of class IDs, ascending; empty for a class without
// entry.
const std::set<int>& GetRequiredComponentClasses(int classID);
const std::set<int>& GetConflictingComponentClassSet(int classID);
bool IsMultipleComponentAllowed(int classID);

// Adds a component of the class (for class 114 with the script) and, first, every component it
// requires that the game object lacks. Returns the new component, or null; then `error`, when
// given, receives the refusal text. Failures while adding a requirement are logged as errors.
Component* AddComponentToGameObject(GameObject& gameObject, int classID, Object* script, std::string* error);
// The class named (a leading "QuarnEngine." is ignored), or else the script registered under the
// name.
Component* AddComponentByName(GameObject& gameObject, const char* className, std::string* error);
// Adds each named component; each failure is logged as an error with its text.
void AddComponentsByName(GameObject& gameObject, const std::vector<const char*>& classNames);

// For a class other than 114 the first component derived from it; for 114 the first behaviour
// whose managed class is or derives from the script's class (null without script or class).
Component* FindComponentOrScript(GameObject& gameObject, int classID, Object* script);

// False when the component may not be removed now: detached or not listed (no text), a Transform,
// or the only one of its kind while another component depends on it (`error` names them). True
// with an empty text otherwise.
bool CanRemoveComponent(Component& component, std::string* error);

// "null" for null, else "<name> (<type>)": the type is "QuarnEngine." and the class name, or a
// behaviour's full script class name.
std::string DescribeObject(Object* object);
