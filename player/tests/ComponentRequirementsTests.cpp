#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/ComponentRequirements.h"
#include "player/GameObjectUtility.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
// Addresses of the stand-in components destroyed so far, in order.
std::vector<const void*>& DestroyedComponents()
{
    // The objects behind these pointers are already gone, so the addresses serve for comparison
    // and must not be dereferenced.
    static std::vector<const void*> ids;
    return ids;
}

// Stand-ins for component classes whose code lives in subsystems the player's tests do not link:
// real class IDs (so the rule table's names find them), no behaviour of their own.
template <int ID>
class StandIn : public Component
{
public:
    static constexpr int kClassID = ID;
    StandIn(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~StandIn() override { DestroyedComponents().push_back(this); }
    int GetClassID() const override { return kClassID; }
};

template <int ID>
int InstallStandIn()
{
    return InstallEngineClassImplementation(
        ID, EngineClassImplementation{&ProduceObject<StandIn<ID>>, sizeof(StandIn<ID>), nullptr, nullptr, nullptr});
}

constexpr int kCamera = 20, kMeshRenderer = 23, kMeshFilter = 33, kRigidbody2D = 50, kRigidbody = 54,
              kCollider = 56, kMeshCollider = 64, kBoxCollider = 65, kBoxCollider2D = 61, kGUILayer = 92,
              kLight = 108, kMonoBehaviour = 114;
// Classes the player does not register, entered by the tests under free IDs.
constexpr int kJoint = 210, kHingeJoint = 211, kFixedJoint = 212, kInteractiveCloth = 213, kClothA = 214,
              kClothRenderer = 215, kClothB = 216;

// The array exists for the side effect of its initialisers, which run before the tests. Its values
// are not read.
const int s_StandIns[] = {InstallStandIn<kCamera>(),      InstallStandIn<kMeshRenderer>(), InstallStandIn<kMeshFilter>(),
                          InstallStandIn<kRigidbody2D>(), InstallStandIn<kRigidbody>(),    InstallStandIn<kMeshCollider>(),
                          InstallStandIn<kBoxCollider>(), InstallStandIn<kBoxCollider2D>(), InstallStandIn<kGUILayer>()};

// ---- Script behaviours without a managed runtime -----------------------------------------------

// A script class: a name, what it needs (other script classes or engine classes).
struct FakeClass
{
    // The address of a FakeClass is its identity: it is handed to the engine as the script class
    // handle and compared by pointer. It must therefore stay at one address while scripts refer to
    // it.
    std::string name;
    // These pointers are not owned. The list may hold null entries and may form cycles, as the
    // Alpha and Beta test does.
    std::vector<const FakeClass*> needs;
    // Any value of 0 or more makes this an engine class; -1 leaves it a script class.
    int engineClassID = -1;  // an engine class's managed mirror
};

class FakeScript : public Object
{
public:
    FakeScript(const FakeClass* klass, int kind) : Object(kMemBaseObject), klass(klass), kind(kind) {}
    const char* GetName() const override { return klass->name.c_str(); }
    const FakeClass* klass;
    // Kind 0 is a script that can be added. The negative kinds and 1 are refused, each with a text
    // listed in UnusableScriptsAreRefusedWithTheirKindsText.
    int kind;
    bool editor = false;
};

class FakeBehaviour : public Component
{
public:
    static constexpr int kClassID = kMonoBehaviour;
    FakeBehaviour(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~FakeBehaviour() override { DestroyedComponents().push_back(this); }
    int GetClassID() const override { return kClassID; }
    // Destruction sets the flag that IsBehaviourBeingDestroyed() reports, which is how a second
    // destroy of the same behaviour is noticed.
    void OnBeforeDestroy() override { beingDestroyed = true; }
    FakeScript* script = nullptr;
    bool beingDestroyed = false;
};

const int s_FakeBehaviour = InstallEngineClassImplementation(
    kMonoBehaviour, EngineClassImplementation{&ProduceObject<FakeBehaviour>, sizeof(FakeBehaviour), nullptr, nullptr, nullptr});

// The handle carries no type, so this cast holds just as long as every handle in these tests came
// from a FakeClass.
const FakeClass* AsFake(ScriptClassHandle klass)
{
    return static_cast<const FakeClass*>(klass);
}

// Answers the engine's questions about scripts from plain FakeClass and FakeScript data. The casts
// are unchecked: scripts must be FakeScript objects, and behaviours must come from the
// FakeBehaviour factory that the fixture puts in place.
class FakeScriptRules : public IScriptComponentRules
{
public:
    // The scripts that the lookups by class and by name can find. The fixture's m_Scripts owns
    // them.
    std::vector<FakeScript*> scripts;

    int GetScriptKind(Object* script) override { return static_cast<FakeScript*>(script)->kind; }
    bool IsEditorScript(Object* script) override { return static_cast<FakeScript*>(script)->editor; }
    ScriptClassHandle GetScriptClass(Object* script) override { return static_cast<FakeScript*>(script)->klass; }
    void GetRequiredTypes(ScriptClassHandle klass, std::vector<ScriptClassHandle>& out) override
    {
        // Null entries are passed on as they stand, so the code that receives the list has to skip
        // them.
        for (const FakeClass* required : AsFake(klass)->needs)
            out.push_back(required);
    }
    bool IsComponentOfClass(Component& component, ScriptClassHandle klass) override
    {
        // A behaviour matches when its script has this very class; the fakes know no inheritance
        // between script classes. Any other component matches through the engine class ID, derived
        // classes included: a class with kCollider's ID would accept a BoxCollider. A pure script
        // class, with ID -1, never matches an engine component.
        if (component.GetClassID() == kMonoBehaviour)
            return GetBehaviourScriptClass(component) == klass;
        return AsFake(klass)->engineClassID >= 0 && IsDerivedFrom(component.GetClassID(), AsFake(klass)->engineClassID);
    }
    int GetEngineComponentClassID(ScriptClassHandle klass) override { return AsFake(klass)->engineClassID; }
    Object* GetScriptForClass(ScriptClassHandle klass) override
    {
        // The first script of the class wins. Null means that the class has no script asset, which
        // is the state of Orphan in the cycle test.
        for (FakeScript* script : scripts)
            if (script->klass == klass)
                return script;
        return nullptr;
    }
    Object* GetScriptForClassName(const char* name) override
    {
        for (FakeScript* script : scripts)
            if (script->klass->name == name)
                return script;
        return nullptr;
    }
    void SetScriptReference(Component& behaviour, Object* script) override
    {
        static_cast<FakeBehaviour&>(behaviour).script = static_cast<FakeScript*>(script);
    }
    ScriptClassHandle GetBehaviourScriptClass(Component& behaviour) override
    {
        // A behaviour has no script until SetScriptReference() has run, so null is a normal answer
        // here.
        FakeScript* script = static_cast<FakeBehaviour&>(behaviour).script;
        return script != nullptr ? script->klass : nullptr;
    }
    std::string GetBehaviourScriptClassName(Component& behaviour) override
    {
        FakeScript* script = static_cast<FakeBehaviour&>(behaviour).script;
        return script != nullptr ? script->klass->name : "";
    }
    std::string GetBehaviourScriptFullClassName(Component& behaviour) override
    {
        // The prefix sets the full name apart from the short one: DescribeObject shows
        // "Game.Mover", while the removal text uses the short "Pusher (Script)".
        return "Game." + GetBehaviourScriptClassName(behaviour);
    }
    bool IsBehaviourBeingDestroyed(Component& behaviour) override
    {
        return static_cast<FakeBehaviour&>(behaviour).beingDestroyed;
    }
};

template <int ID, int Base, bool Abstract>
void RegisterTestClass(const char* name)
{
    RegisterObjectClass(ID, Base, name, sizeof(StandIn<ID>), Abstract ? &ProduceNothing : &ProduceObject<StandIn<ID>>,
                        Abstract);
}

// Gives each test its own script rules and an empty destruction log, plus helpers to build objects
// and scripts. Game objects made here are not cleaned up by the fixture: each test destroys its
// own.
class ComponentRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player's tests link the scripting host, whose MonoBehaviour may have claimed class
        // 114 first; these tests make their stand-in behaviours instead.
        ClassRecord* behaviour = const_cast<ClassRecord*>(FindObjectClass(kMonoBehaviour));
        // A fatal failure in SetUp makes the test body be skipped, so no test runs without the
        // behaviour class.
        ASSERT_NE(behaviour, nullptr);
        // Factory and size change together, since the size has to match the object that the
        // factory builds. TearDown does not restore the record, so the change lasts for the rest
        // of the process.
        behaviour->factory = &ProduceObject<FakeBehaviour>;
        behaviour->size = sizeof(FakeBehaviour);
        SetScriptComponentRules(&m_Rules);
        DestroyedComponents().clear();
    }
    // m_Rules dies with the fixture, so the engine's pointer to it must be cleared first.
    void TearDown() override { SetScriptComponentRules(nullptr); }

    // The object is active and has no components, not even a Transform. The default name "Thing"
    // appears in the expected messages, so changing it breaks those comparisons.
    GameObject& NewObject(const char* name = "Thing")
    {
        GameObject* gameObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        gameObject->SetName(name);
        gameObject->Activate();
        return *gameObject;
    }

    // Lists the class IDs in component order, which lets a test check the order of additions as
    // well as their number.
    static std::vector<int> ClassesOf(GameObject& gameObject)
    {
        std::vector<int> ids;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            ids.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return ids;
    }

    // Creates a script and enters it twice: m_Scripts owns it, and m_Rules.scripts makes it
    // findable. As the owner holds pointers, the returned reference stays valid when more scripts
    // are added.
    FakeScript& Script(const FakeClass& klass, int kind = 0)
    {
        m_Scripts.emplace_back(new FakeScript(&klass, kind));
        m_Rules.scripts.push_back(m_Scripts.back().get());
        return *m_Scripts.back();
    }

    FakeScriptRules m_Rules;
    std::vector<std::unique_ptr<FakeScript>> m_Scripts;
};
}

// Registers the classes behind the joint and cloth rules. Each callback for a derived class
// registers its base first, so the callbacks may run in any order. The base is then registered
// several times with the same values, and this repetition has to be harmless.
void RegisterComponentRuleTestClasses()
{
    RegisterClassCallbacks(kJoint, [] { RegisterTestClass<kJoint, 2, true>("Joint"); }, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kHingeJoint, [] {
        RegisterTestClass<kJoint, 2, true>("Joint");
        RegisterTestClass<kHingeJoint, kJoint, false>("HingeJoint");
    }, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kFixedJoint, [] {
        RegisterTestClass<kJoint, 2, true>("Joint");
        RegisterTestClass<kFixedJoint, kJoint, false>("FixedJoint");
    }, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kInteractiveCloth, [] { RegisterTestClass<kInteractiveCloth, 2, true>("InteractiveCloth"); },
                           nullptr, nullptr, nullptr);
    // Two concrete classes share the abstract InteractiveCloth, so that the message about an
    // abstract requirement has two alternatives to name.
    RegisterClassCallbacks(kClothA, [] {
        RegisterTestClass<kInteractiveCloth, 2, true>("InteractiveCloth");
        RegisterTestClass<kClothA, kInteractiveCloth, false>("TestClothA");
    }, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClothB, [] {
        RegisterTestClass<kInteractiveCloth, 2, true>("InteractiveCloth");
        RegisterTestClass<kClothB, kInteractiveCloth, false>("TestClothB");
    }, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClothRenderer, [] { RegisterTestClass<kClothRenderer, 2, false>("ClothRenderer"); },
                           nullptr, nullptr, nullptr);
}

TEST_F(ComponentRules, TableEntersEachRuleForTheClassAndEveryDerivedClass)
{
    // Joint -> Rigidbody reaches both registered joints; Collider -> Transform reaches the colliders.
    EXPECT_EQ(GetRequiredComponentClasses(kHingeJoint), std::set<int>{kRigidbody});
    EXPECT_EQ(GetRequiredComponentClasses(kFixedJoint), std::set<int>{kRigidbody});
    EXPECT_EQ(GetRequiredComponentClasses(kBoxCollider), std::set<int>{Transform::kClassID});
    EXPECT_EQ(GetRequiredComponentClasses(kGUILayer), std::set<int>{kCamera});
    // Joint2D -> Transform, Rigidbody2D; Rigidbody2D -> Transform.
    EXPECT_EQ(GetRequiredComponentClasses(230), (std::set<int>{Transform::kClassID, kRigidbody2D}));
    // Unlisted classes have no entry.
    EXPECT_TRUE(GetRequiredComponentClasses(Transform::kClassID).empty());
    // Conflicts: Rigidbody2D against Rigidbody, Collider and Joint (ConstantForce is not registered).
    EXPECT_EQ(GetConflictingComponentClassSet(kRigidbody2D), (std::set<int>{kRigidbody, kCollider, kJoint}));
    // A conflict counts from both sides. BoxCollider takes over the conflicts of its base Collider
    // and so names Rigidbody2D, whose own set above lists the base classes Collider and Joint
    // rather than those derived from them.
    EXPECT_EQ(GetConflictingComponentClassSet(kBoxCollider), (std::set<int>{kRigidbody2D, 53, 230}));
    // Multiple: exact classes only.
    EXPECT_TRUE(IsMultipleComponentAllowed(kBoxCollider));
    EXPECT_TRUE(IsMultipleComponentAllowed(kHingeJoint));
    EXPECT_TRUE(IsMultipleComponentAllowed(kMonoBehaviour));
    EXPECT_FALSE(IsMultipleComponentAllowed(kRigidbody));
    EXPECT_FALSE(IsMultipleComponentAllowed(kCollider));
}

TEST_F(ComponentRules, RequiredComponentsAreAddedFirstDepthFirst)
{
    GameObject& gameObject = NewObject();
    std::string error = "untouched";
    // A success leaves the error string as it was, which the preset "untouched" makes visible.
    Component* joint = AddComponentToGameObject(gameObject, kHingeJoint, nullptr, &error);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(error, "untouched");
    // HingeJoint needs a Rigidbody, which needs a Transform.
    EXPECT_EQ(ClassesOf(gameObject), (std::vector<int>{Transform::kClassID, kRigidbody, kHingeJoint}));
    EXPECT_EQ(joint->GetGameObjectPtr(), &gameObject);
    // A requirement already met is not added again.
    ASSERT_NE(AddComponentToGameObject(gameObject, kFixedJoint, nullptr, nullptr), nullptr);
    // The Rigidbody that FixedJoint needs is already there, so the second joint adds a single
    // component.
    EXPECT_EQ(ClassesOf(gameObject), (std::vector<int>{Transform::kClassID, kRigidbody, kHingeJoint, kFixedJoint}));
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, RefusedAdditionsGiveTheirTextAndChangeNothing)
{
    struct Case
    {
        // The components put on the object first, the class then added, and the exact text of the
        // refusal.
        std::vector<int> present;
        int added;
        std::string text;
    };
    const Case cases[] = {
        {{kBoxCollider}, kRigidbody2D,
         "Can't add component 'Rigidbody2D' to Thing because it conflicts with the existing 'BoxCollider' derived "
         "component!"},
        {{kMeshCollider}, kBoxCollider2D,
         "Can't add component 'BoxCollider2D' to Thing because it conflicts with the existing 'MeshCollider' derived "
         "component!"},
        {{kRigidbody}, kRigidbody,
         "Can't add component 'Rigidbody' to Thing because such a component is already added to the game object!"},
        {{}, GameObject::kClassID, "Can't add component because 'GameObject' is not derived from Component."},
        {{}, kMonoBehaviour, "Can't add script behaviour because the script couldn't be found."},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewObject();
        for (int present : c.present)
            ASSERT_NE(AddComponentToGameObject(gameObject, present, nullptr, nullptr), nullptr);
        const std::vector<int> before = ClassesOf(gameObject);
        std::string error;
        // The capture starts after the setup, so anything it holds was logged by the refused call.
        ConsoleCapture console;
        EXPECT_EQ(AddComponentToGameObject(gameObject, c.added, nullptr, &error), nullptr);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(console.size(), 0u) << "the text goes to the caller only";
        EXPECT_EQ(ClassesOf(gameObject), before);
        DestroyObjectImmediate(&gameObject);
    }
    // A second collider of a kind that may repeat is fine.
    GameObject& gameObject = NewObject();
    ASSERT_NE(AddComponentToGameObject(gameObject, kBoxCollider, nullptr, nullptr), nullptr);
    ASSERT_NE(AddComponentToGameObject(gameObject, kBoxCollider, nullptr, nullptr), nullptr);
    EXPECT_EQ(ClassesOf(gameObject), (std::vector<int>{Transform::kClassID, kBoxCollider, kBoxCollider}));
    DestroyObjectImmediate(&gameObject);
}

// These two fail at the last step, after the requirements are met. The Transform that Collider and
// Light need was added by then and is not taken back, so it is the one component left on the
// object.
TEST_F(ComponentRules, ClassesThatCannotBeMadeKeepTheRequirementsAlreadyAdded)
{
    struct Case
    {
        int added;
        std::string text;
    };
    const Case cases[] = {
        {kCollider, "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
                    "derived from 'Collider' instead."},
        {kLight, "Can't add component because the component 'Light' can't be produced."},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewObject();
        std::string error;
        EXPECT_EQ(AddComponentToGameObject(gameObject, c.added, nullptr, &error), nullptr);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(ClassesOf(gameObject), std::vector<int>{Transform::kClassID});
        DestroyObjectImmediate(&gameObject);
    }
}

TEST_F(ComponentRules, AnAbstractRequirementNamesTheClassesThatWouldDoAndAddsNothing)
{
    GameObject& gameObject = NewObject("Cape");
    ConsoleCapture console;
    std::string error = "untouched";
    // ClothRenderer needs an InteractiveCloth, which is abstract, so there is no single class to
    // add for it. This failure goes to the console and leaves the caller's error string alone,
    // unlike the refusals above. No component is added, not even a Transform.
    EXPECT_EQ(AddComponentToGameObject(gameObject, kClothRenderer, nullptr, &error), nullptr);
    EXPECT_EQ(console.CountContaining("Adding component failed. Add required component of type 'TestClothA' or "
                                      "'TestClothB' to the game object 'Cape' first."),
              1u);
    EXPECT_EQ(console.size(), 1u);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, LongNamesReachTheTextWhole)
{
    // A text built in a short fixed buffer would cut off 700 characters, and the comparison with
    // the whole message would fail.
    const std::string name(700, 'n');
    GameObject& gameObject = NewObject(name.c_str());
    ASSERT_NE(AddComponentToGameObject(gameObject, kRigidbody, nullptr, nullptr), nullptr);
    std::string error;
    EXPECT_EQ(AddComponentToGameObject(gameObject, kRigidbody, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Rigidbody' to " + name +
                         " because such a component is already added to the game object!");
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, AddByNameTakesEngineClassesThenScripts)
{
    FakeClass mover{"Mover", {}};
    Script(mover);
    GameObject& gameObject = NewObject();
    // An engine class is found with its "QuarnEngine." prefix. "Mover" names no engine class, so
    // the search goes on to the scripts of the rules object.
    EXPECT_NE(AddComponentByName(gameObject, "QuarnEngine.BoxCollider", nullptr), nullptr);
    Component* behaviour = AddComponentByName(gameObject, "Mover", nullptr);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(static_cast<FakeBehaviour*>(behaviour)->script->klass, &mover);
    std::string error;
    EXPECT_EQ(AddComponentByName(gameObject, "Nothing", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'Nothing' doesn't exist!");
    // The name does belong to an engine class, so the answer is about its type and not that the
    // class doesn't exist.
    EXPECT_EQ(AddComponentByName(gameObject, "GameObject", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'GameObject' is not derived from Component.");
    EXPECT_EQ(ClassesOf(gameObject), (std::vector<int>{Transform::kClassID, kBoxCollider, kMonoBehaviour}));
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, UnusableScriptsAreRefusedWithTheirKindsText)
{
    struct Case
    {
        int kind;
        bool editor;
        std::string text;
    };
    // The kind picks the text, and the editor flag matters for kind -2: set, it gives the editor
    // script text; clear, the same text as kind 1. For kind -3 the file name text is given
    // although the flag is set.
    const Case cases[] = {
        {-3, true, "Can't add script behaviour Odd. The scripts file name does not match the name of the class defined "
                   "in the script!"},
        {-2, true, "Can't add script behaviour Odd because it is an editor script. To attach a script it needs to be "
                   "outside the 'Editor' folder."},
        {-5, false, "Can't add script behaviour Odd. The script can't be an interface!"},
        {-4, false, "Can't add script behaviour Odd. The script class can't be abstract!"},
        {-1, false, "Script Odd has not finished compilation yet. Please wait until compilation of the script has "
                    "finished and try again."},
        {-6, false, "Can't add script behaviour Odd. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Odd. The script needs to derive from MonoBehaviour!"},
        {1, false, "Can't add script behaviour Odd. The script needs to derive from MonoBehaviour!"},
    };
    FakeClass odd{"Odd", {}};
    for (const Case& c : cases)
    {
        FakeScript& script = Script(odd, c.kind);
        script.editor = c.editor;
        GameObject& gameObject = NewObject();
        std::string error;
        EXPECT_EQ(AddComponentToGameObject(gameObject, kMonoBehaviour, &script, &error), nullptr);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(gameObject.GetComponentCount(), 0);
        DestroyObjectImmediate(&gameObject);
    }
}

TEST_F(ComponentRules, ScriptRequirementsAreAddedOnceAcrossCycles)
{
    // Alpha needs a Rigidbody and Beta; Beta needs Alpha back, and a script class without asset.
    FakeClass rigidbody{"Rigidbody", {}, kRigidbody};
    FakeClass orphan{"Orphan", {}};
    FakeClass alpha{"Alpha", {}};
    FakeClass beta{"Beta", {&alpha, &orphan}};
    // Set after Beta exists, because the two classes point at each other. The null entry stands
    // for a requirement without a class and must be passed over.
    alpha.needs = {&rigidbody, nullptr, &beta};
    FakeScript& alphaScript = Script(alpha);
    Script(beta);

    GameObject& gameObject = NewObject();
    ConsoleCapture console;
    // Alpha first brings in a Rigidbody, and with it the Transform, then goes on to Beta. Beta
    // needs Alpha, which is already being added and so is not started again; Orphan has no script
    // and is skipped without a message. Beta is therefore created before Alpha, at index 2, and
    // Alpha lands at index 3.
    Component* added = AddComponentToGameObject(gameObject, kMonoBehaviour, &alphaScript, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(console.size(), 0u);
    EXPECT_EQ(ClassesOf(gameObject),
              (std::vector<int>{Transform::kClassID, kRigidbody, kMonoBehaviour, kMonoBehaviour}));
    EXPECT_EQ(static_cast<FakeBehaviour*>(gameObject.GetComponentPtrAtIndex(2))->script->klass, &beta);
    EXPECT_EQ(static_cast<FakeBehaviour*>(added)->script->klass, &alpha);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, AFailingScriptRequirementIsLoggedAndTheScriptStillAdded)
{
    FakeClass body2D{"Rigidbody2D", {}, kRigidbody2D};
    FakeClass flat{"Flat", {&body2D}};
    FakeScript& script = Script(flat);
    GameObject& gameObject = NewObject();
    ASSERT_NE(AddComponentToGameObject(gameObject, kBoxCollider, nullptr, nullptr), nullptr);
    ConsoleCapture console;
    // The BoxCollider rules out the Rigidbody2D that Flat asks for. The refusal is logged, but the
    // script goes on the object without it, whereas an engine class with an abstract requirement
    // is not added at all.
    EXPECT_NE(AddComponentToGameObject(gameObject, kMonoBehaviour, &script, nullptr), nullptr);
    EXPECT_EQ(console.CountContaining("Can't add component 'Rigidbody2D' to Thing because it conflicts with the "
                                      "existing 'BoxCollider' derived component!"),
              1u);
    EXPECT_EQ(console.size(), 1u);
    EXPECT_EQ(ClassesOf(gameObject), (std::vector<int>{Transform::kClassID, kBoxCollider, kMonoBehaviour}));
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, RemovalIsRefusedWhileTheOnlyOneOfItsKindIsNeeded)
{
    FakeClass rigidbody{"Rigidbody", {}, kRigidbody};
    FakeClass pusher{"Pusher", {&rigidbody}};
    FakeScript& pusherScript = Script(pusher);

    GameObject& gameObject = NewObject("Crate");
    Component* body = AddComponentToGameObject(gameObject, kRigidbody, nullptr, nullptr);
    Component* joint = AddComponentToGameObject(gameObject, kFixedJoint, nullptr, nullptr);
    ASSERT_NE(joint, nullptr);
    Transform* transform = gameObject.QueryTransform();

    std::string error;
    // FixedJoint needs a Rigidbody, and this is the only one on the object.
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because FixedJoint depends on it");
    EXPECT_FALSE(CanRemoveComponent(*transform, &error));
    EXPECT_EQ(error, "Can't destroy Transform component of 'Crate'. If you want to destroy the game object, please "
                     "call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");
    EXPECT_TRUE(CanRemoveComponent(*joint, &error));
    // A permitted removal clears the error string, which still held the Transform text from the
    // call before.
    EXPECT_EQ(error, "");

    // A script's requirement counts too, named after the script.
    Component* behaviour = AddComponentToGameObject(gameObject, kMonoBehaviour, &pusherScript, nullptr);
    ASSERT_NE(behaviour, nullptr);
    // Both dependents are named in the order of the components, the script with "(Script)" after
    // its name.
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because FixedJoint, Pusher (Script) depends on it");

    // Destroying refuses with the same text, logged once against the component.
    ConsoleCapture console;
    // The refused destroy leaves the component alive, so `body` can still be used further down.
    DestroyObjectImmediate(body);
    EXPECT_EQ(console.CountContaining("Can't remove Rigidbody because FixedJoint, Pusher (Script) depends on it"), 1u);
    EXPECT_EQ(console.size(), 1u);
    DestroyObjectImmediate(transform);
    EXPECT_EQ(console.CountContaining("Can't destroy Transform component of 'Crate'."), 1u);
    EXPECT_EQ(ClassesOf(gameObject),
              (std::vector<int>{Transform::kClassID, kRigidbody, kFixedJoint, kMonoBehaviour}));

    // With a second Rigidbody present either one may go.
    StandIn<kRigidbody>* second = static_cast<StandIn<kRigidbody>*>(CreateObjectOfClass(kRigidbody, 0, kMemBaseObject,
                                                                                         kCreateObjectDefault));
    // AddComponentToGameObject would refuse a second Rigidbody, so the component is appended
    // directly, past the rules.
    gameObject.AppendComponentRaw(second);
    EXPECT_TRUE(CanRemoveComponent(*body, &error));
    // The ID is read beforehand, because the pointer can't be used once the component is
    // destroyed.
    const int bodyID = body->GetInstanceID();
    console.clear();
    DestroyObjectImmediate(body);
    EXPECT_EQ(console.size(), 0u);
    EXPECT_EQ(FindObjectInIDMap(bodyID), nullptr);
    // The first Rigidbody is gone from index 1 and the later ones have moved up, which leaves the
    // second one at the end.
    EXPECT_EQ(ClassesOf(gameObject),
              (std::vector<int>{Transform::kClassID, kFixedJoint, kMonoBehaviour, kRigidbody}));
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, DestroyingABehaviourTwiceIsRefused)
{
    FakeClass loner{"Loner", {}};
    FakeScript& script = Script(loner);
    GameObject& gameObject = NewObject();
    FakeBehaviour* behaviour =
        static_cast<FakeBehaviour*>(AddComponentToGameObject(gameObject, kMonoBehaviour, &script, nullptr));
    ASSERT_NE(behaviour, nullptr);
    // Setting the flag by hand puts the behaviour in the state it has during its own destruction,
    // so the next destroy counts as a repeated one.
    behaviour->beingDestroyed = true;
    ConsoleCapture console;
    DestroyObjectImmediate(behaviour);
    EXPECT_EQ(console.CountContaining("Destroying object multiple times. Don't use DestroyImmediate on the same object "
                                      "in OnDisable or OnDestroy."),
              1u);
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    // Without this reset the final destroy would be refused as well. The object then has no
    // components left: Loner requires nothing, so no Transform was added.
    behaviour->beingDestroyed = false;
    DestroyObjectImmediate(behaviour);
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, DestroyingAGameObjectTakesItsSubtreeChildrenFirst)
{
    GameObject& root = NewObject("Root");
    GameObject& child = NewObject("Child");
    GameObject& grandchild = NewObject("Grandchild");
    GameObject& other = NewObject("Other");
    // Adding a Rigidbody also gives each object the Transform that it needs for the parenting
    // below.
    Component* rootBody = AddComponentToGameObject(root, kRigidbody, nullptr, nullptr);
    Component* childBody = AddComponentToGameObject(child, kRigidbody, nullptr, nullptr);
    Component* grandchildBody = AddComponentToGameObject(grandchild, kRigidbody, nullptr, nullptr);
    AddComponentToGameObject(other, kRigidbody, nullptr, nullptr);
    Transform* otherTransform = other.QueryTransform();
    // The chain becomes Other, Root, Child, Grandchild. Destroying Root must take the two below it
    // and leave the parent above it.
    ASSERT_TRUE(child.QueryTransform()->SetParent(root.QueryTransform()));
    ASSERT_TRUE(grandchild.QueryTransform()->SetParent(child.QueryTransform()));
    ASSERT_TRUE(root.QueryTransform()->SetParent(otherTransform));

    // IDs and addresses are collected before the destroy, since nothing may be read from the
    // objects afterwards. The bodies are listed from the deepest one up, the order in which they
    // should go.
    const std::vector<int> ids = {root.GetInstanceID(), child.GetInstanceID(), grandchild.GetInstanceID()};
    const std::vector<const void*> bodies = {grandchildBody, childBody, rootBody};
    DestroyedComponents().clear();
    ConsoleCapture console;
    DestroyObjectImmediate(&root);
    EXPECT_EQ(console.size(), 0u);
    for (int id : ids)
        EXPECT_EQ(FindObjectInIDMap(id), nullptr);
    EXPECT_EQ(DestroyedComponents(), bodies);
    // Root was unlinked from its parent's child list as well; Other keeps its Transform and
    // Rigidbody.
    EXPECT_EQ(otherTransform->GetChildrenCount(), 0);
    EXPECT_EQ(other.GetComponentCount(), 2);
    DestroyObjectImmediate(&other);
}

TEST_F(ComponentRules, ImmediateDestructionIsRefusedWhileForbidden)
{
    GameObject& gameObject = NewObject();
    Component* body = AddComponentToGameObject(gameObject, kRigidbody, nullptr, nullptr);
    // The switch is shared by the whole engine, so it has to be turned off again before the
    // cleanup at the end, which would otherwise be refused too.
    SetImmediateDestroyForbidden(true);
    ConsoleCapture console;
    DestroyObjectImmediate(body);
    DestroyObjectImmediate(&gameObject);
    SetImmediateDestroyForbidden(false);
    EXPECT_EQ(console.CountContaining("Destroying components immediately is not permitted during physics "
                                      "trigger/contact, animation event callbacks or OnValidate. You must use Destroy "
                                      "instead."),
              1u);
    EXPECT_EQ(console.CountContaining("Destroying GameObjects immediately is not permitted during physics "
                                      "trigger/contact, animation event callbacks or OnValidate. You must use Destroy "
                                      "instead."),
              1u);
    EXPECT_EQ(console.size(), 2u);
    // Both refusals left everything in place, so the Transform and the Rigidbody are still there.
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, DescribeObjectNamesTheEngineTypeOrTheScript)
{
    FakeClass mover{"Mover", {}};
    FakeScript& script = Script(mover);
    GameObject& gameObject = NewObject("Ship");
    Component* behaviour = AddComponentToGameObject(gameObject, kMonoBehaviour, &script, nullptr);
    EXPECT_EQ(DescribeObject(nullptr), "null");
    // An engine object is described by its name and its engine type; a behaviour takes the name of
    // its game object and the full class name of its script.
    EXPECT_EQ(DescribeObject(&gameObject), "Ship (QuarnEngine.GameObject)");
    EXPECT_EQ(DescribeObject(behaviour), "Ship (Game.Mover)");
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ComponentRules, ComponentSearchesWalkTheHierarchy)
{
    GameObject& root = NewObject("Root");
    GameObject& child = NewObject("Child");
    Component* rootCamera = AddComponentToGameObject(root, kCamera, nullptr, nullptr);
    Component* childCamera = AddComponentToGameObject(child, kCamera, nullptr, nullptr);
    ASSERT_TRUE(child.QueryTransform()->SetParent(root.QueryTransform()));

    // The search begins with the object itself, so the child's own camera wins. Once that is
    // destroyed, the same call climbs to the parent's.
    EXPECT_EQ(FindAncestorComponentWithExactClassID(child, kCamera), childCamera);
    DestroyObjectImmediate(childCamera);
    EXPECT_EQ(FindAncestorComponentWithExactClassID(child, kCamera), rootCamera);
    EXPECT_EQ(FindAncestorComponentWithExactClassID(child, kRigidbody), nullptr);

    Component* childBody = AddComponentToGameObject(child, kBoxCollider, nullptr, nullptr);
    std::vector<Component*> found;
    GetComponentsInChildren(root, false, Component::kClassID, found);
    // Every component derives from Component, so this finds them all: first the root's in their
    // order, then the child's. `childBody` is the BoxCollider added above.
    EXPECT_EQ(found, (std::vector<Component*>{root.QueryTransform(), rootCamera, child.QueryTransform(), childBody}));
    child.Deactivate(Quarn::kNormalDeactivate);
    found.clear();
    // The second argument decides whether inactive objects are searched. With false the inactive
    // child is passed over; with true its BoxCollider is found through the base class kCollider.
    GetComponentsInChildren(root, false, kCollider, found);
    EXPECT_TRUE(found.empty());
    GetComponentsInChildren(root, true, kCollider, found);
    EXPECT_EQ(found, std::vector<Component*>{childBody});
    DestroyObjectImmediate(&root);
}

TEST_F(ComponentRules, TagSearchesFindOnlyActiveTaggedObjects)
{
    GameObject& first = NewObject("First");
    GameObject& second = NewObject("Second");
    GameObject& untagged = NewObject("Untagged");
    GameObject& asleep = NewObject("Asleep");
    first.SetTag(7);
    second.SetTag(7);
    asleep.SetTag(7);
    // This object carries the tag too, so being inactive is what keeps it out of the results.
    asleep.Deactivate(Quarn::kNormalDeactivate);
    EXPECT_EQ(FindGameObjectWithTag(7), &first);
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(7, found);
    EXPECT_EQ(found, (std::vector<GameObject*>{&first, &second}));
    // Tag 0 finds nothing, although `untagged` is active and was never given a tag. Tag 8 is on
    // none of the objects.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(8), nullptr);
    for (GameObject* gameObject : {&first, &second, &untagged, &asleep})
        DestroyObjectImmediate(gameObject);
}
