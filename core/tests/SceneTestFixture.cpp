/*
 * Connects the test components to the class registry and the message table, and builds and
 * destroys the objects that scene tests work on. SetUp registers the classes and then the
 * handlers; the handlers append to the one list behind SceneEvents, which a test reads back
 * directly or through ActivationEvents. TearDown deletes what the test left alive, so the next
 * test starts with an empty scene and, after SetUp, an empty list.
 */
#include "core/tests/SceneTestFixture.h"

#include "core/EngineClasses.h"

std::vector<SceneEvent>& SceneEvents()
{
    static std::vector<SceneEvent> events;
    return events;
}

std::function<void(Object* receiver)>& ScriptLikeAction()
{
    static std::function<void(Object*)> action;
    return action;
}

std::vector<SceneEvent> ActivationEvents()
{
    std::vector<SceneEvent> out;
    for (const SceneEvent& e : SceneEvents())
        if (e.what != "changed")
            out.push_back(e);
    return out;
}

namespace
{
void OnTransformChanged(void* receiver, int, MessageData& data)
{
    SceneEvents().push_back({static_cast<Object*>(receiver)->GetInstanceID(), "changed", data.GetInt()});
}
void OnLayersChanged(void* receiver, int, MessageData&)
{
    SceneEvents().push_back({static_cast<Object*>(receiver)->GetInstanceID(), "layers", 0});
}
// Records the message before running the action, so events that the action itself causes come
// later in the list. The value kept is the message index, not the message's data.
void OnAnyMessage(void* receiver, int index, MessageData&)
{
    SceneEvents().push_back({static_cast<Object*>(receiver)->GetInstanceID(), "any", index});
    if (ScriptLikeAction())
        ScriptLikeAction()(static_cast<Object*>(receiver));
}
bool AnswersOnlyQuit(void*, int index, MessageData&)
{
    return index == kApplicationQuit.index;
}

template <typename T>
void Register(int baseClassID, const char* name)
{
    RegisterObjectClass(T::kClassID, baseClassID, name, sizeof(T), &ProduceObject<T>, false);
}
void RegisterListener() { Register<TestListener>(Quarn::Component::kClassID, "TestListener"); }
void RegisterDerived() { Register<DerivedTestListener>(TestListener::kClassID, "DerivedTestListener"); }
void RegisterScriptLike() { Register<TestScriptLike>(Quarn::Component::kClassID, "TestScriptLike"); }
void RegisterWrongKind() { Register<TestWrongKind>(Quarn::Component::kClassID, "TestWrongKind"); }

void InitializeListener()
{
    RegisterMessageHandler(TestListener::kClassID, kTransformChanged, &OnTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(TestListener::kClassID, kLayerChanged, &OnLayersChanged, 0);
}
void InitializeScriptLike()
{
    RegisterAllMessagesHandler(TestScriptLike::kClassID, &OnAnyMessage, &AnswersOnlyQuit);
}
// Uses the same message and handler function as InitializeListener; only the parameter kind
// differs, so a refusal can come from nothing else.
void InitializeWrongKind()
{
    RegisterMessageHandler(TestWrongKind::kClassID, kTransformChanged, &OnTransformChanged, 56);
}
}

void SceneTest::SetUp()
{
    SceneEvents().clear();
    RegisterClassCallbacks(TestListener::kClassID, &RegisterListener, &InitializeListener, nullptr, nullptr);
    // No initialize callback here: its base class ID, given in RegisterDerived, is the link to
    // TestListener's handlers.
    RegisterClassCallbacks(DerivedTestListener::kClassID, &RegisterDerived, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestScriptLike::kClassID, &RegisterScriptLike, &InitializeScriptLike, nullptr, nullptr);
    RegisterClassCallbacks(TestWrongKind::kClassID, &RegisterWrongKind, &InitializeWrongKind, nullptr, nullptr);
    // Registering again keeps the classes registered so far and adds the test ones.
    RegisterAllClasses();
    // The order matters: InitializeAllClasses runs the callbacks that call RegisterMessageHandler,
    // so the table has to be started before it and built after it.
    InitMessageHandlerTable();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
}

void SceneTest::TearDown()
{
    // Emptied before the deletions, because the action may capture locals of a test body that has
    // already returned.
    ScriptLikeAction() = nullptr;
    dynamic_array<Object*> objects(kMemTempOverflow);
    Object::FindAllDerivedObjectPointers(Quarn::Component::kClassID, &objects, false);
    for (Object* object : objects)
        DeleteObject(object);
    // Drops the pointers just deleted, so that the second loop cannot meet them again.
    objects.clear();
    Object::FindAllDerivedObjectPointers(Quarn::GameObject::kClassID, &objects, false);
    for (Object* object : objects)
        DeleteObject(object);
}

GameObject* SceneTest::Make(const char* name, std::initializer_list<int> classIDs, bool active)
{
    GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    go->SetName(name);
    Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
    for (int classID : classIDs)
        Quarn::AddComponentByClassID(*go, classID, nullptr, nullptr, 0);
    // Activation comes last, when the Transform and the requested components are all attached.
    if (active)
        go->Activate();
    return go;
}

Transform* SceneTest::MakeTransform(const char* name, Transform* parent)
{
    Transform* t = Make(name)->QueryTransform();
    // The object is already active when it gets its parent, as Make activates by default.
    if (parent != nullptr)
        t->SetParent(parent, 0);
    return t;
}
