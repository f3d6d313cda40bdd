#include "core/EngineClasses.h"

#include <array>
#include <utility>

namespace
{
struct EngineClassInfo
{
    int classID;
    const char* name;
    int baseClassID;  // -1 for none
    bool isAbstract;
    bool hasWrapper;  // false for the classes only registered as a base of another
};

constexpr EngineClassInfo kEngineClasses[] = {
    {0, "Object", -1, true, false},
    {1, "GameObject", 18, false, true},
    {2, "Component", 18, false, true},
    {3, "LevelGameManager", 9, true, true},
    {4, "Transform", 2, false, true},
    {5, "TimeManager", 6, false, true},
    {6, "GlobalGameManager", 9, true, false},
    {8, "Behaviour", 2, true, true},
    {9, "GameManager", 0, true, true},
    {11, "AudioManager", 6, false, true},
    {13, "InputManager", 6, false, true},
    {18, "EditorExtension", 0, false, true},
    {19, "Physics2DSettings", 6, false, true},
    {20, "Camera", 8, false, true},
    {21, "Material", 130, false, true},
    {23, "MeshRenderer", 25, false, true},
    {25, "Renderer", 2, true, true},
    {27, "Texture", 130, true, true},
    {28, "Texture2D", 27, false, true},
    {29, "SceneSettings", 3, false, true},
    {30, "GraphicsSettings", 6, false, true},
    {33, "MeshFilter", 2, false, true},
    {43, "Mesh", 130, false, true},
    {47, "QualitySettings", 6, false, true},
    {48, "Shader", 49, false, true},
    {49, "TextAsset", 130, false, true},
    {50, "Rigidbody2D", 2, false, true},
    {53, "Collider2D", 8, true, true},
    {54, "Rigidbody", 2, false, true},
    {55, "PhysicsManager", 6, false, true},
    {56, "Collider", 2, true, true},
    {60, "PolygonCollider2D", 69, false, true},
    {61, "BoxCollider2D", 53, false, true},
    {62, "PhysicsMaterial2D", 130, false, true},
    {64, "MeshCollider", 56, false, true},
    {65, "BoxCollider", 56, false, true},
    {68, "EdgeCollider2D", 53, false, true},
    {69, "PolygonColliderBase2D", 53, true, false},
    {74, "AnimationClip", 207, false, true},
    {78, "TagManager", 6, false, true},
    {81, "AudioListener", 180, false, true},
    {82, "AudioSource", 180, false, true},
    {83, "AudioClip", 130, false, true},
    {84, "RenderTexture", 27, false, true},
    {89, "Cubemap", 28, false, true},
    {92, "GUILayer", 8, false, true},
    {94, "ScriptMapper", 6, false, true},
    {95, "Animator", 8, false, true},
    {98, "DelayedCallManager", 6, false, true},
    {104, "RenderSettings", 3, false, true},
    {108, "Light", 8, false, true},
    {111, "Animation", 8, false, true},
    {114, "MonoBehaviour", 8, false, true},
    {115, "MonoScript", 49, false, true},
    {116, "MonoManager", 6, false, true},
    {126, "NavMeshLayers", 6, false, true},
    {127, "HaloManager", 3, false, true},
    {128, "Font", 130, false, true},
    {129, "PlayerSettings", 6, false, true},
    {130, "NamedObject", 18, true, true},
    {131, "GUITexture", 133, false, true},
    {132, "GUIText", 133, false, true},
    {133, "GUIElement", 8, true, false},
    {134, "PhysicMaterial", 130, false, true},
    {137, "SkinnedMeshRenderer", 25, false, true},
    {141, "BuildSettings", 6, false, true},
    {147, "ResourceManager", 6, false, true},
    {150, "PreloadData", 130, false, true},
    {155, "MasterServerInterface", 6, false, true},
    {157, "LightmapSettings", 3, false, true},
    {180, "AudioBehaviour", 8, true, true},
    {196, "NavMeshSettings", 3, false, true},
    {198, "ParticleSystem", 2, false, true},
    {199, "ParticleSystemRenderer", 25, false, true},
    {205, "LODGroup", 2, false, true},
    {207, "Motion", 130, true, true},
    {230, "Joint2D", 8, true, true},
};

constexpr int kEngineClassCount = (int)(sizeof(kEngineClasses) / sizeof(kEngineClasses[0]));
static_assert(kEngineClassCount == 77, "the player registers 77 classes");

// Filled by static initialisers of the classes' own units; zero before any of them runs.
EngineClassImplementation g_Implementations[kEngineClassCount];

constexpr int IndexOfClass(int classID)
{
    for (int i = 0; i < kEngineClassCount; ++i)
        if (kEngineClasses[i].classID == classID)
            return i;
    return -1;
}

void RegisterListedClass(int index)
{
    const EngineClassInfo& info = kEngineClasses[index];
    if (info.baseClassID >= 0 && FindObjectClass(info.baseClassID) == nullptr)
    {
        const int baseIndex = IndexOfClass(info.baseClassID);
        if (baseIndex >= 0)
            RegisterListedClass(baseIndex);
    }
    const EngineClassImplementation& implementation = g_Implementations[index];
    ObjectFactory factory = implementation.factory;
    // An abstract class always has a factory that makes nothing (Object has none at all).
    if (factory == nullptr && info.isAbstract && info.classID != Object::kClassID)
        factory = &ProduceNothing;
    RegisterObjectClass(info.classID, info.baseClassID, info.name, implementation.size, factory, info.isAbstract);
}

// One argument-less register function per listed class, as the callbacks table needs.
template <int Index>
void RegisterListedClassAt()
{
    RegisterListedClass(Index);
}

template <int... Indices>
constexpr std::array<ClassCallback, sizeof...(Indices)> MakeRegisterFunctions(std::integer_sequence<int, Indices...>)
{
    return {&RegisterListedClassAt<Indices>...};
}

constexpr std::array<ClassCallback, kEngineClassCount> kRegisterFunctions =
    MakeRegisterFunctions(std::make_integer_sequence<int, kEngineClassCount>());

// Filled by the static initialisers of modules; zero before any of them runs.
ModuleEngineClass g_ModuleClasses[kMaxModuleEngineClasses];
int g_ModuleClassCount = 0;

void RegisterModuleClass(int index)
{
    const ModuleEngineClass& info = g_ModuleClasses[index];
    if (info.baseClassID >= 0 && FindObjectClass(info.baseClassID) == nullptr)
    {
        const int listed = IndexOfClass(info.baseClassID);
        if (listed >= 0)
            RegisterListedClass(listed);
        for (int i = 0; i < g_ModuleClassCount; ++i)
            if (g_ModuleClasses[i].classID == info.baseClassID && i != index)
                RegisterModuleClass(i);
    }
    RegisterObjectClass(info.classID, info.baseClassID, info.name, info.implementation.size,
                        info.implementation.factory, info.isAbstract);
}

template <int Index>
void RegisterModuleClassAt()
{
    RegisterModuleClass(Index);
}

constexpr std::array<ClassCallback, kMaxModuleEngineClasses> kModuleRegisterFunctions =
    [] {
        return []<int... I>(std::integer_sequence<int, I...>) {
            return std::array<ClassCallback, kMaxModuleEngineClasses>{&RegisterModuleClassAt<I>...};
        }(std::make_integer_sequence<int, kMaxModuleEngineClasses>());
    }();
}

int InstallModuleEngineClass(const ModuleEngineClass& moduleClass)
{
    if (IndexOfClass(moduleClass.classID) >= 0 || g_ModuleClassCount >= kMaxModuleEngineClasses)
        return -1;
    g_ModuleClasses[g_ModuleClassCount++] = moduleClass;
    return moduleClass.classID;
}

int InstallEngineClassImplementation(int classID, const EngineClassImplementation& implementation)
{
    const int index = IndexOfClass(classID);
    if (index < 0)
        return -1;
    g_Implementations[index] = implementation;
    return classID;
}

void RegisterEngineClasses()
{
    for (int i = 0; i < kEngineClassCount; ++i)
    {
        if (!kEngineClasses[i].hasWrapper)
            continue;
        const EngineClassImplementation& implementation = g_Implementations[i];
        RegisterClassCallbacks(kEngineClasses[i].classID, kRegisterFunctions[i], implementation.initialize,
                               implementation.postInitialize, implementation.cleanup);
    }
    for (int i = 0; i < g_ModuleClassCount; ++i)
    {
        const EngineClassImplementation& implementation = g_ModuleClasses[i].implementation;
        RegisterClassCallbacks(g_ModuleClasses[i].classID, kModuleRegisterFunctions[i], implementation.initialize,
                               implementation.postInitialize, implementation.cleanup);
    }
}
