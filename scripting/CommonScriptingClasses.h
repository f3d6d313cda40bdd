#pragma once

#include "scripting/ScriptingTypes.h"

struct ScriptingMethod;
class ScriptingTypeRegistry;
class ScriptingMethodRegistry;
class MonoManager;

// The managed classes and methods native code uses by role, looked up once after the script
// assemblies load. Any entry may be null (a stripped or partial engine assembly): users test
// before use. Members are in table-slot order; the slot numbers are in the .cpp.
struct CommonScriptingClasses
{
    ScriptingClassPtr monoBehaviour;
    ScriptingClassPtr component;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr vector2;
    ScriptingClassPtr vector3;
    ScriptingClassPtr vector4;
    ScriptingClassPtr rect;
    ScriptingClassPtr rectOffset;
    ScriptingClassPtr quaternion;
    ScriptingClassPtr matrix4x4;
    ScriptingClassPtr bounds;
    ScriptingClassPtr resolution;
    ScriptingClassPtr particle;
    ScriptingClassPtr color;
    ScriptingClassPtr color32;
    ScriptingClassPtr raycastHit;
    ScriptingClassPtr raycastHit2D;
    ScriptingClassPtr animationState;
    ScriptingClassPtr collider;
    ScriptingClassPtr camera;
    ScriptingClassPtr renderTexture;
    ScriptingClassPtr layerMask;
    ScriptingClassPtr serializeField;
    ScriptingClassPtr systemEnum;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr int16;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr byteClass;
    ScriptingClassPtr int32;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatDouble;
    ScriptingClassPtr waitForSeconds;
    ScriptingClassPtr waitForFixedUpdate;
    ScriptingClassPtr waitForEndOfFrame;
    ScriptingClassPtr characterInfo;
    ScriptingMethod* font_InvokeFontTextureRebuildCallback_Internal;
    ScriptingClassPtr assetBundleCreateRequest;
    ScriptingClassPtr www;
    ScriptingClassPtr mesh;
    ScriptingClassPtr coroutine;
    ScriptingClassPtr collision;
    ScriptingClassPtr contactPoint;
    ScriptingClassPtr controllerColliderHit;
    ScriptingClassPtr collision2D;
    ScriptingClassPtr contactPoint2D;
    ScriptingClassPtr event;
    ScriptingClassPtr engineObject;
    ScriptingClassPtr hideInInspector;
    ScriptingClassPtr serializePrivateVariables;
    ScriptingClassPtr rpc;
    ScriptingClassPtr hostData;
    ScriptingClassPtr bitStream;
    ScriptingClassPtr networkPlayer;
    ScriptingClassPtr networkViewID;
    ScriptingClassPtr networkMessageInfo;
    ScriptingClassPtr guiStyle;
    ScriptingClassPtr animationCurve;
    ScriptingClassPtr keyframe;
    ScriptingClassPtr boneWeight;
    ScriptingMethod* setupCoroutine_InvokeMember;
    ScriptingMethod* setupCoroutine_InvokeStatic;
    ScriptingMethod* checkIsEditorScript;
    ScriptingMethod* extractStackTrace;
    ScriptingMethod* extractStringFromExceptionInternal;
    ScriptingMethod* postprocessStacktrace;
    ScriptingMethod* iEnumerator_MoveNext;
    ScriptingMethod* callLogCallback;
    ScriptingMethod* iEnumerator_Current;
    ScriptingMethod* iDisposable_Dispose;
    ScriptingMethod* getRequiredComponents;
    ScriptingMethod* beginGUI;
    ScriptingMethod* endGUI;
    ScriptingMethod* callGUIWindowDelegate;
    ScriptingClassPtr terrain;
    ScriptingClassPtr detailPrototype;
    ScriptingClassPtr treePrototype;
    ScriptingClassPtr treeInstance;
    ScriptingClassPtr splatPrototype;
    ScriptingClassPtr animationEvent;
    ScriptingClassPtr assetBundleRequest;
    ScriptingClassPtr asyncOperation;
    ScriptingClassPtr cacheIndex;
    ScriptingClassPtr cachedFile;
    ScriptingClassPtr event2;
    ScriptingClassPtr imageEffectOpaque;
    ScriptingClassPtr imageEffectTransformsToLDR;
    ScriptingMethod* makeMasterEventCurrent;
    ScriptingMethod* doSendMouseEvents;
    ScriptingMethod* setProjectFolder;
    ScriptingClassPtr gradient;
    ScriptingClassPtr gradientColorKey;
    ScriptingClassPtr gradientAlphaKey;
    ScriptingClassPtr proceduralPropertyDescription;
    ScriptingClassPtr animatorStateInfo;
    ScriptingClassPtr animatorTransitionInfo;
    ScriptingClassPtr animationInfo;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr skeletonBone;
    ScriptingClassPtr humanBone;
    ScriptingClassPtr gameCenterPlatform;
    ScriptingClassPtr gcScoreData;
    ScriptingClassPtr gcAchievementData;
    ScriptingClassPtr gcAchievementDescriptionData;
    ScriptingClassPtr gcUserProfileData;
    ScriptingClassPtr webCamDevice;
    ScriptingClassPtr display;
    ScriptingMethod* recreateDisplayList;
    ScriptingMethod* fireDisplaysUpdated;
    ScriptingClassPtr adBannerView;
    ScriptingClassPtr adInterstitialAd;
    ScriptingMethod* fireBannerWasClicked;
    ScriptingMethod* fireBannerWasLoaded;
    ScriptingMethod* fireInterstitialWasLoaded;
};

// The number of table slots (some stay unused).
constexpr int kCommonScriptingClassesSlotCount = 127;

// Fills every entry in slot order. Missing entries are null; for most a missing class logs
// "Unable to find type %s.%s" and a missing method "Unable to find method %s in %s", the two
// attribute classes log the engine-class lookup's message, and the rest stay silent.
void FillCommonScriptingClasses(CommonScriptingClasses& table, ScriptingTypeRegistry& types,
                                ScriptingMethodRegistry& methods, MonoManager& manager);
void ClearCommonScriptingClasses(CommonScriptingClasses& table);
