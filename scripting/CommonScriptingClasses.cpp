/*
 * Resolves the fixed set of managed classes and methods that native code refers to by role, and
 * stores the pointers in a CommonScriptingClasses table. A constant array pairs a pointer to a
 * table member with the managed names to look up and a policy for lookup and reporting.
 * FillCommonScriptingClasses walks it, sends class rows through FindClass and method rows to the
 * method registry, and writes the result, null included, through the member pointer. A missing
 * entry doesn't stop the walk, so readers such as the coroutine code must cope with null.
 * ClearCommonScriptingClasses puts the table back to null.
 */
#include "scripting/CommonScriptingClasses.h"

#include <cstdio>

#include "foundation/Log.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/detail/Mono.h"

namespace
{
// What a missing entry reports.
enum MissingPolicy
{
    // The one policy for which FillCommonScriptingClasses itself writes an error; the message
    // depends on whether the row names a class or a method.
    kLogged,           // "Unable to find type %s.%s" / "Unable to find method %s in %s"
    kSilent,           // nothing
    // The lookup goes through MonoManager by class name alone, so the row's namespace isn't used.
    // The fill adds no message of its own, which would report the same miss twice.
    kLoggedAttribute,  // the engine-class lookup's own message (MonoManager::GetMonoClass)
    // The class comes straight from Mono instead of the registry, so the names in such a row serve
    // as a label.
    kRuntime,          // the runtime's own class (System.Enum); never missing
    // Derived from the element class: the text "Single[]" in the row isn't looked up. The result
    // is null when System.Single itself can't be found.
    kFloatArray,       // the one-dimensional array class of System.Single
};

// One row of the lookup table. A row fills one member: either klass or method is set and the other
// is null, and the fill picks its path by testing klass. With both set the method would be
// skipped; with neither, the write would go through a null member pointer, which is undefined
// behaviour.
struct CommonEntry
{
    // The place in the slot numbering, which has gaps. Storing goes through the member pointers,
    // so this number doesn't decide where a result lands; keep it in step with the member order in
    // the header.
    int slot;
    // Pointer to data member, bound to a table object when the fill writes through it; null in a
    // method row.
    ScriptingClassPtr CommonScriptingClasses::*klass;
    ScriptingMethod* CommonScriptingClasses::*method;
    const char* nameSpace;
    // In a method row this is the class that declares the method, so a name may stand in several
    // rows: Display is the class wanted in slot 119 and the owner of the methods in slots 120 and
    // 121.
    const char* className;
    // Null in a class row. A property getter goes by its accessor name, as get_Current does for
    // the Current property of IEnumerator.
    const char* methodName;
    // Steers two things: where FindClass looks, and whether the fill reports a null result. Method
    // rows go to the method registry whatever the policy, so there it matters for reporting alone.
    MissingPolicy policy;
};

// In slot order; slots 43, 91-93 and 101-105 are unused.
const CommonEntry kCommonEntries[] = {
    {0, &CommonScriptingClasses::monoBehaviour, nullptr, "QuarnEngine", "MonoBehaviour", nullptr, kLogged},
    {1, &CommonScriptingClasses::component, nullptr, "QuarnEngine", "Component", nullptr, kLogged},
    {2, &CommonScriptingClasses::scriptableObject, nullptr, "QuarnEngine", "ScriptableObject", nullptr, kLogged},
    {3, &CommonScriptingClasses::vector2, nullptr, "QuarnEngine", "Vector2", nullptr, kLogged},
    {4, &CommonScriptingClasses::vector3, nullptr, "QuarnEngine", "Vector3", nullptr, kLogged},
    {5, &CommonScriptingClasses::vector4, nullptr, "QuarnEngine", "Vector4", nullptr, kLogged},
    {6, &CommonScriptingClasses::rect, nullptr, "QuarnEngine", "Rect", nullptr, kLogged},
    {7, &CommonScriptingClasses::rectOffset, nullptr, "QuarnEngine", "RectOffset", nullptr, kLogged},
    {8, &CommonScriptingClasses::quaternion, nullptr, "QuarnEngine", "Quaternion", nullptr, kLogged},
    {9, &CommonScriptingClasses::matrix4x4, nullptr, "QuarnEngine", "Matrix4x4", nullptr, kLogged},
    {10, &CommonScriptingClasses::bounds, nullptr, "QuarnEngine", "Bounds", nullptr, kLogged},
    {11, &CommonScriptingClasses::resolution, nullptr, "QuarnEngine", "Resolution", nullptr, kLogged},
    {12, &CommonScriptingClasses::particle, nullptr, "QuarnEngine", "Particle", nullptr, kLogged},
    {13, &CommonScriptingClasses::color, nullptr, "QuarnEngine", "Color", nullptr, kLogged},
    {14, &CommonScriptingClasses::color32, nullptr, "QuarnEngine", "Color32", nullptr, kLogged},
    {15, &CommonScriptingClasses::raycastHit, nullptr, "QuarnEngine", "RaycastHit", nullptr, kSilent},
    {16, &CommonScriptingClasses::raycastHit2D, nullptr, "QuarnEngine", "RaycastHit2D", nullptr, kSilent},
    {17, &CommonScriptingClasses::animationState, nullptr, "QuarnEngine", "AnimationState", nullptr, kSilent},
    {18, &CommonScriptingClasses::collider, nullptr, "QuarnEngine", "Collider", nullptr, kSilent},
    {19, &CommonScriptingClasses::camera, nullptr, "QuarnEngine", "Camera", nullptr, kLogged},
    {20, &CommonScriptingClasses::renderTexture, nullptr, "QuarnEngine", "RenderTexture", nullptr, kLogged},
    {21, &CommonScriptingClasses::layerMask, nullptr, "QuarnEngine", "LayerMask", nullptr, kLogged},
    {22, &CommonScriptingClasses::serializeField, nullptr, "QuarnEngine", "SerializeField", nullptr, kLogged},
    {23, &CommonScriptingClasses::systemEnum, nullptr, "System", "Enum", nullptr, kRuntime},
    {24, &CommonScriptingClasses::iEnumerator, nullptr, "System.Collections", "IEnumerator", nullptr, kSilent},
    {25, &CommonScriptingClasses::systemObject, nullptr, "System", "Object", nullptr, kSilent},
    {26, &CommonScriptingClasses::intPtr, nullptr, "System", "IntPtr", nullptr, kSilent},
    {27, &CommonScriptingClasses::uInt16, nullptr, "System", "UInt16", nullptr, kSilent},
    {28, &CommonScriptingClasses::uInt32, nullptr, "System", "UInt32", nullptr, kSilent},
    {29, &CommonScriptingClasses::int16, nullptr, "System", "Int16", nullptr, kSilent},
    {30, &CommonScriptingClasses::multicastDelegate, nullptr, "System", "MulticastDelegate", nullptr, kSilent},
    {31, &CommonScriptingClasses::byteClass, nullptr, "System", "Byte", nullptr, kSilent},
    {32, &CommonScriptingClasses::int32, nullptr, "System", "Int32", nullptr, kSilent},
    {33, &CommonScriptingClasses::string, nullptr, "System", "String", nullptr, kSilent},
    {34, &CommonScriptingClasses::floatSingle, nullptr, "System", "Single", nullptr, kSilent},
    {35, &CommonScriptingClasses::floatDouble, nullptr, "System", "Double", nullptr, kSilent},
    {36, &CommonScriptingClasses::waitForSeconds, nullptr, "QuarnEngine", "WaitForSeconds", nullptr, kLogged},
    {37, &CommonScriptingClasses::waitForFixedUpdate, nullptr, "QuarnEngine", "WaitForFixedUpdate", nullptr, kLogged},
    {38, &CommonScriptingClasses::waitForEndOfFrame, nullptr, "QuarnEngine", "WaitForEndOfFrame", nullptr, kLogged},
    {39, &CommonScriptingClasses::characterInfo, nullptr, "QuarnEngine", "CharacterInfo", nullptr, kLogged},
    {40, nullptr, &CommonScriptingClasses::font_InvokeFontTextureRebuildCallback_Internal, "QuarnEngine", "Font", "InvokeFontTextureRebuildCallback_Internal", kLogged},
    {41, &CommonScriptingClasses::assetBundleCreateRequest, nullptr, "QuarnEngine", "AssetBundleCreateRequest", nullptr, kLogged},
    {42, &CommonScriptingClasses::www, nullptr, "QuarnEngine", "WWW", nullptr, kSilent},
    {44, &CommonScriptingClasses::mesh, nullptr, "QuarnEngine", "Mesh", nullptr, kSilent},
    {45, &CommonScriptingClasses::coroutine, nullptr, "QuarnEngine", "Coroutine", nullptr, kLogged},
    {46, &CommonScriptingClasses::collision, nullptr, "QuarnEngine", "Collision", nullptr, kSilent},
    {47, &CommonScriptingClasses::contactPoint, nullptr, "QuarnEngine", "ContactPoint", nullptr, kSilent},
    {48, &CommonScriptingClasses::controllerColliderHit, nullptr, "QuarnEngine", "ControllerColliderHit", nullptr, kSilent},
    {49, &CommonScriptingClasses::collision2D, nullptr, "QuarnEngine", "Collision2D", nullptr, kSilent},
    {50, &CommonScriptingClasses::contactPoint2D, nullptr, "QuarnEngine", "ContactPoint2D", nullptr, kSilent},
    {51, &CommonScriptingClasses::event, nullptr, "QuarnEngine", "Event", nullptr, kLogged},
    {52, &CommonScriptingClasses::engineObject, nullptr, "QuarnEngine", "Object", nullptr, kLogged},
    {53, &CommonScriptingClasses::hideInInspector, nullptr, "QuarnEngine", "HideInInspector", nullptr, kLoggedAttribute},
    {54, &CommonScriptingClasses::serializePrivateVariables, nullptr, "QuarnEngine", "SerializePrivateVariables", nullptr, kLoggedAttribute},
    {55, &CommonScriptingClasses::rpc, nullptr, "QuarnEngine", "RPC", nullptr, kSilent},
    {56, &CommonScriptingClasses::hostData, nullptr, "QuarnEngine", "HostData", nullptr, kSilent},
    {57, &CommonScriptingClasses::bitStream, nullptr, "QuarnEngine", "BitStream", nullptr, kSilent},
    {58, &CommonScriptingClasses::networkPlayer, nullptr, "QuarnEngine", "NetworkPlayer", nullptr, kSilent},
    {59, &CommonScriptingClasses::networkViewID, nullptr, "QuarnEngine", "NetworkViewID", nullptr, kSilent},
    {60, &CommonScriptingClasses::networkMessageInfo, nullptr, "QuarnEngine", "NetworkMessageInfo", nullptr, kSilent},
    {61, &CommonScriptingClasses::guiStyle, nullptr, "QuarnEngine", "GUIStyle", nullptr, kLogged},
    {62, &CommonScriptingClasses::animationCurve, nullptr, "QuarnEngine", "AnimationCurve", nullptr, kLogged},
    {63, &CommonScriptingClasses::keyframe, nullptr, "QuarnEngine", "Keyframe", nullptr, kLogged},
    {64, &CommonScriptingClasses::boneWeight, nullptr, "QuarnEngine", "BoneWeight", nullptr, kLogged},
    {65, nullptr, &CommonScriptingClasses::setupCoroutine_InvokeMember, "QuarnEngine", "SetupCoroutine", "InvokeMember", kLogged},
    {66, nullptr, &CommonScriptingClasses::setupCoroutine_InvokeStatic, "QuarnEngine", "SetupCoroutine", "InvokeStatic", kLogged},
    {67, nullptr, &CommonScriptingClasses::checkIsEditorScript, "QuarnEngine", "AttributeHelperEngine", "CheckIsEditorScript", kLogged},
    {68, nullptr, &CommonScriptingClasses::extractStackTrace, "QuarnEngine", "StackTraceUtility", "ExtractStackTrace", kLogged},
    {69, nullptr, &CommonScriptingClasses::extractStringFromExceptionInternal, "QuarnEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", kLogged},
    {70, nullptr, &CommonScriptingClasses::postprocessStacktrace, "QuarnEngine", "StackTraceUtility", "PostprocessStacktrace", kLogged},
    {71, nullptr, &CommonScriptingClasses::iEnumerator_MoveNext, "System.Collections", "IEnumerator", "MoveNext", kLogged},
    {72, nullptr, &CommonScriptingClasses::callLogCallback, "QuarnEngine", "Application", "CallLogCallback", kLogged},
    {73, nullptr, &CommonScriptingClasses::iEnumerator_Current, "System.Collections", "IEnumerator", "get_Current", kSilent},
    {74, nullptr, &CommonScriptingClasses::iDisposable_Dispose, "System", "IDisposable", "Dispose", kSilent},
    {75, nullptr, &CommonScriptingClasses::getRequiredComponents, "QuarnEngine", "AttributeHelperEngine", "GetRequiredComponents", kLogged},
    {76, nullptr, &CommonScriptingClasses::beginGUI, "QuarnEngine", "GUIUtility", "BeginGUI", kLogged},
    {77, nullptr, &CommonScriptingClasses::endGUI, "QuarnEngine", "GUIUtility", "EndGUI", kLogged},
    {78, nullptr, &CommonScriptingClasses::callGUIWindowDelegate, "QuarnEngine", "GUI", "CallWindowDelegate", kLogged},
    {79, &CommonScriptingClasses::terrain, nullptr, "QuarnEngine", "Terrain", nullptr, kSilent},
    {80, &CommonScriptingClasses::detailPrototype, nullptr, "QuarnEngine", "DetailPrototype", nullptr, kSilent},
    {81, &CommonScriptingClasses::treePrototype, nullptr, "QuarnEngine", "TreePrototype", nullptr, kSilent},
    {82, &CommonScriptingClasses::treeInstance, nullptr, "QuarnEngine", "TreeInstance", nullptr, kSilent},
    {83, &CommonScriptingClasses::splatPrototype, nullptr, "QuarnEngine", "SplatPrototype", nullptr, kSilent},
    {84, &CommonScriptingClasses::animationEvent, nullptr, "QuarnEngine", "AnimationEvent", nullptr, kLogged},
    {85, &CommonScriptingClasses::assetBundleRequest, nullptr, "QuarnEngine", "AssetBundleRequest", nullptr, kLogged},
    {86, &CommonScriptingClasses::asyncOperation, nullptr, "QuarnEngine", "AsyncOperation", nullptr, kLogged},
    {87, &CommonScriptingClasses::cacheIndex, nullptr, "QuarnEngine", "CacheIndex", nullptr, kLogged},
    {88, &CommonScriptingClasses::cachedFile, nullptr, "QuarnEngine", "CachedFile", nullptr, kSilent},
    {89, &CommonScriptingClasses::event2, nullptr, "QuarnEngine", "Event", nullptr, kLogged},
    {90, &CommonScriptingClasses::imageEffectOpaque, nullptr, "QuarnEngine", "ImageEffectOpaque", nullptr, kSilent},
    {94, &CommonScriptingClasses::imageEffectTransformsToLDR, nullptr, "QuarnEngine", "ImageEffectTransformsToLDR", nullptr, kSilent},
    {95, nullptr, &CommonScriptingClasses::makeMasterEventCurrent, "QuarnEngine", "Event", "Internal_MakeMasterEventCurrent", kLogged},
    {96, nullptr, &CommonScriptingClasses::doSendMouseEvents, "QuarnEngine", "SendMouseEvents", "DoSendMouseEvents", kLogged},
    {97, nullptr, &CommonScriptingClasses::setProjectFolder, "QuarnEngine", "StackTraceUtility", "SetProjectFolder", kLogged},
    {98, &CommonScriptingClasses::gradient, nullptr, "QuarnEngine", "Gradient", nullptr, kLogged},
    {99, &CommonScriptingClasses::gradientColorKey, nullptr, "QuarnEngine", "GradientColorKey", nullptr, kLogged},
    {100, &CommonScriptingClasses::gradientAlphaKey, nullptr, "QuarnEngine", "GradientAlphaKey", nullptr, kLogged},
    {106, &CommonScriptingClasses::proceduralPropertyDescription, nullptr, "QuarnEngine", "ProceduralPropertyDescription", nullptr, kSilent},
    {107, &CommonScriptingClasses::animatorStateInfo, nullptr, "QuarnEngine", "AnimatorStateInfo", nullptr, kLogged},
    {108, &CommonScriptingClasses::animatorTransitionInfo, nullptr, "QuarnEngine", "AnimatorTransitionInfo", nullptr, kLogged},
    {109, &CommonScriptingClasses::animationInfo, nullptr, "QuarnEngine", "AnimationInfo", nullptr, kLogged},
    {110, &CommonScriptingClasses::floatSingleArray, nullptr, "System", "Single[]", nullptr, kFloatArray},
    {111, &CommonScriptingClasses::skeletonBone, nullptr, "QuarnEngine", "SkeletonBone", nullptr, kLogged},
    {112, &CommonScriptingClasses::humanBone, nullptr, "QuarnEngine", "HumanBone", nullptr, kLogged},
    {113, &CommonScriptingClasses::gameCenterPlatform, nullptr, "QuarnEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, kSilent},
    {114, &CommonScriptingClasses::gcScoreData, nullptr, "QuarnEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, kSilent},
    {115, &CommonScriptingClasses::gcAchievementData, nullptr, "QuarnEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, kSilent},
    {116, &CommonScriptingClasses::gcAchievementDescriptionData, nullptr, "QuarnEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, kSilent},
    {117, &CommonScriptingClasses::gcUserProfileData, nullptr, "QuarnEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, kSilent},
    {118, &CommonScriptingClasses::webCamDevice, nullptr, "QuarnEngine", "WebCamDevice", nullptr, kSilent},
    {119, &CommonScriptingClasses::display, nullptr, "QuarnEngine", "Display", nullptr, kLogged},
    {120, nullptr, &CommonScriptingClasses::recreateDisplayList, "QuarnEngine", "Display", "RecreateDisplayList", kLogged},
    {121, nullptr, &CommonScriptingClasses::fireDisplaysUpdated, "QuarnEngine", "Display", "FireDisplaysUpdated", kLogged},
    {122, &CommonScriptingClasses::adBannerView, nullptr, "QuarnEngine", "ADBannerView", nullptr, kSilent},
    {123, &CommonScriptingClasses::adInterstitialAd, nullptr, "QuarnEngine", "ADInterstitialAd", nullptr, kSilent},
    {124, nullptr, &CommonScriptingClasses::fireBannerWasClicked, "QuarnEngine", "ADBannerView", "FireBannerWasClicked", kSilent},
    {125, nullptr, &CommonScriptingClasses::fireBannerWasLoaded, "QuarnEngine", "ADBannerView", "FireBannerWasLoaded", kSilent},
    {126, nullptr, &CommonScriptingClasses::fireInterstitialWasLoaded, "QuarnEngine", "ADInterstitialAd", "FireInterstitialWasLoaded", kSilent},
};

// Sends a text to the log at error level, with no source line and no context object, since a
// failed lookup has no object to point at.
void LogError(const char* text)
{
    LogMessage(text, 0, "", 0, kLogModeError, 0, 0);
}

// Finds the class for one row by the route its policy names. Null means not found; no message is
// written here, as that is left to the caller or, for the attribute classes, to MonoManager.
ScriptingClassPtr FindClass(const CommonEntry& entry, ScriptingTypeRegistry& types, MonoManager& manager)
{
    switch (entry.policy)
    {
    case kRuntime:
        // Mono hands out the class it loaded with its core library, so neither the registry nor
        // the script assemblies take part.
        return mono_get_enum_class();
    case kFloatArray:
    {
        // The element class is looked up afresh instead of read from the table's floatSingle
        // member, so this row doesn't depend on slot 34 having been filled first.
        ScriptingClassPtr single = types.GetClass("System", "Single");
        // Rank 1 gives the class of float[]; rank 2 would give float[,]. The null test is needed
        // because Mono reads the element class to build the array class.
        return single != nullptr ? mono_array_class_get(single, 1) : nullptr;
    }
    case kLoggedAttribute:
        return manager.GetMonoClass(entry.className, false);
    // kLogged and kSilent both end here, so changing a row between the two affects the log and not
    // the lookup. A new policy without its own case would land here too.
    default:
        return types.GetClass(entry.nameSpace, entry.className);
    }
}
}

// Works through the rows in array order. Rows don't read one another's results, so their order
// affects nothing but the order of the messages. Running it again on a filled table overwrites the
// members named in the rows, with null where an entry has gone.
void FillCommonScriptingClasses(CommonScriptingClasses& table, ScriptingTypeRegistry& types,
                                ScriptingMethodRegistry& methods, MonoManager& manager)
{
    // Shared by the two message formats. snprintf cuts a longer text to 511 characters plus the
    // terminator instead of writing past the end.
    char buffer[512];
    for (const CommonEntry& entry : kCommonEntries)
    {
        if (entry.klass != nullptr)
        {
            ScriptingClassPtr klass = FindClass(entry, types, manager);
            table.*entry.klass = klass;
            // Tests for kLogged exactly, so a missing HideInInspector (kLoggedAttribute) or
            // RaycastHit (kSilent) adds no line here.
            if (klass == nullptr && entry.policy == kLogged)
            {
                std::snprintf(buffer, sizeof(buffer), "Unable to find type %s.%s", entry.nameSpace, entry.className);
                LogError(buffer);
            }
            // A class row is finished here: going on would use entry.method, which is null in such
            // a row.
            continue;
        }
        // The registry gets the owner by name, not as a class pointer from the table, so a method
        // row works without a class row: SetupCoroutine, for example, has two method rows and no
        // class member.
        ScriptingMethod* method = methods.GetMethod(entry.nameSpace, entry.className, entry.methodName, kMethodFilterNone);
        table.*entry.method = method;
        if (method == nullptr && entry.policy == kLogged)
        {
            // The method comes first and the namespace is left out: slot 77 gives "Unable to find
            // method EndGUI in GUIUtility".
            std::snprintf(buffer, sizeof(buffer), "Unable to find method %s in %s", entry.methodName, entry.className);
            LogError(buffer);
        }
    }
}

// Forgets the pointers without freeing what they point to. Readers that test for null then treat
// the entries as missing until the next fill.
void ClearCommonScriptingClasses(CommonScriptingClasses& table)
{
    // The empty braces matter: they value-initialize the struct, which sets its pointers to null,
    // whereas a plain local CommonScriptingClasses would hold indeterminate values.
    table = CommonScriptingClasses{};
}
