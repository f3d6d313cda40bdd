// Natives of QuarnEngine.Application: level loading and the level queries, quitting, the frame-rate
// target, platform and build facts, the application's folders, opening addresses, screenshots,
// user authorization and the engine log's script callback.
#include <csignal>
#include <cstdlib>

#include "core/GameManager.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "player/ApplicationServices.h"
#include "player/BuildSettings.h"
#include "player/InputManager.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"
#include "player/PlayerSettings.h"
#include "player/PreloadManager.h"
#include "player/UserAuthorizationManager.h"
#include "scripting/InternalCalls.h"
#include "scripting/bindings/AsyncOperationHandle.h"
#include "scripting/detail/Mono.h"

namespace
{
// The code of this platform among the platform codes of the managed API.
constexpr int kPlatformCode = 8;
// Scripts receive this text unchanged through get_quarnVersion. The version the data was built
// with is a separate value, read from the build settings.
const char kEngineVersion[] = "4.3.3f1";

// Shared last step of the natives that return engine text, such as the level name and the folder
// paths.
ScriptingStringPtr NewString(const EngineString& text)
{
    return CreateScriptingStringFromEngineString(text);
}

// ----- Levels and loading

// Resolves the level (a null name is the empty text; index -1 looks the name up) and queues its
// load; null, after the resolver logged why, for a level that is not in the build.
ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ScriptingStringPtr name, int index, bool additive,
                                                     bool completeNextFrame)
{
    // Filled in by ResolveLevel and passed on to the load only when it succeeds. The resolved
    // index replaces the caller's, which may be -1 for a load by name.
    EngineString levelPath, sharedAssetsPath;
    int resolvedIndex = -1;
    if (!ResolveLevel(ScriptingStringToUTF8(name), index, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
    // The additive flag picks the load mode: true gives kLoadLevelAdditive, false
    // kLoadLevelReplacing. The operation is created only after the level has been resolved, so a
    // failed lookup queues nothing.
    AsyncOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, resolvedIndex,
                                         additive ? kLoadLevelAdditive : kLoadLevelReplacing, completeNextFrame);
    // The reference to the operation passes to the managed handle, which gives it back when
    // finalized, so it must not be released here as well.
    return CreateManagedAsyncOperation(operation);
}

int Application_Get_Custom_PropLoadedLevel()
{
    return GetLoadedLevel();
}

ScriptingStringPtr Application_Get_Custom_PropLoadedLevelName()
{
    return NewString(GetLoadedLevelName());
}

bool Application_Get_Custom_PropIsLoadingLevel()
{
    return IsLoadingLevel();
}

int Application_Get_Custom_PropLevelCount()
{
    return GetLevelCount();
}

// Levels are never streamed on this platform: every level is complete.
float Application_CUSTOM_GetStreamProgressForLevelByName(ScriptingStringPtr)
{
    return 1.0f;
}

float Application_CUSTOM_GetStreamProgressForLevel(int index)
{
    // Unlike the form taking a name, this one checks its argument: in a build with three levels,
    // index 2 gives 1 and indices 3 and -1 give 0.
    return index >= 0 && index < GetLevelCount() ? 1.0f : 0.0f;
}

// Stays 0 to agree with the progress queries, which treat levels as complete from the start.
int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

// Asks the build's own level list first and turns to CanStreamedLevelBeLoaded only when the name
// is not there or the build settings are not loaded yet.
bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ScriptingStringPtr name)
{
    const EngineString text = ScriptingStringToUTF8(name);
    // May be null before the settings are loaded, so the lookup has to be guarded.
    BuildSettings* settings = TryGetBuildSettings();
    if (settings != nullptr && settings->GetLevelIndex(text) != -1)
        return true;
    return CanStreamedLevelBeLoaded(text);
}

bool Application_CUSTOM_CanStreamedLevelBeLoaded(int index)
{
    // The same range test as GetStreamProgressForLevel, so a level reported as loadable also
    // reports progress 1.
    return index >= 0 && index < GetLevelCount();
}

// A null or destroyed target does nothing.
void Application_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    // The lenient conversion is what lets a null or destroyed target through quietly; the null
    // test then skips the marking.
    if (Object* object = ScriptingObjectToObjectLenient<Object>(target))
        MarkDontDestroyOnLoad(object);
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    // The priority crosses as a plain integer in both directions; the setter below neither checks
    // nor converts it.
    return GetPreloadManager().GetThreadPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

// ----- Quitting, pausing and frame rate

// The player ends after the frame (RunFrame), unless CancelQuit comes first.
void Application_CUSTOM_Quit()
{
    // Quit and CancelQuit go to the same InputManager, so a cancel acts on the request made here.
    // Without an input manager both do nothing.
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
}

void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->CancelQuitApplication();
}

bool Application_Get_Custom_PropRunInBackground()
{
    return GetRunInBackground();
}

void Application_Set_Custom_PropRunInBackground(bool value)
{
    SetRunInBackground(value);
}

int Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_Set_Custom_PropTargetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}

bool Application_Get_Custom_PropIsPlaying()
{
    return IsApplicationPlaying();
}

// Forces a failure, for testing crash handling: 0 a fatal memory fault, 1 a logged fatal error
// (the process goes on), 2 an abort; other modes do nothing.
void Application_CUSTOM_CommitSuicide(int mode)
{
    if (mode == 0)
    {
        // Printed before the signal is raised, because the process may not return from it.
        PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // The signal is raised directly, without a real null access. Dereferencing null is
        // undefined behaviour in C++, which a compiler may remove or reorder, while raise delivers
        // the signal reliably.
        std::raise(SIGSEGV);
        // Reached only if the signal is ignored or its handler returns. It makes sure that mode 0
        // still ends the process.
        std::abort();
    }
    else if (mode == 1)
        LogMessage("Intentionally caused fatal error", 0, "", 0, kLogModeFatalReport, 0, 0);
    else if (mode == 2)
        std::abort();
}

// ----- Platform and environment

bool Application_Get_Custom_PropIsEditor()
{
    // A constant, as is the web player answer below: this code runs in a standalone player, so
    // neither depends on any state.
    return false;
}

bool Application_Get_Custom_PropIsWebPlayer()
{
    return false;
}

int Application_Get_Custom_PropPlatform()
{
    return kPlatformCode;
}

int Application_Get_Custom_PropSystemLanguage()
{
    return GetPlatformSystemLanguage();
}

int Application_Get_Custom_PropInternetReachability()
{
    return GetPlatformInternetReachability();
}

ScriptingStringPtr Application_Get_Custom_PropQuarnVersion()
{
    return CreateScriptingString(kEngineVersion);
}

// The version the data was built with; 0 before the build settings are loaded.
int Application_CUSTOM_GetBuildQuarnVersion()
{
    BuildSettings* settings = TryGetBuildSettings();
    // The numeric version is converted to int to fit the managed return type.
    return settings != nullptr ? (int)settings->GetNumericVersion() : 0;
}

// Depends only on the text it is given, not on the build settings, so it can be called while
// GetBuildQuarnVersion still gives 0.
int Application_CUSTOM_GetNumericQuarnVersion(ScriptingStringPtr version)
{
    return (int)ParseNumericVersion(ScriptingStringToUTF8(version));
}

bool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

ScriptingStringPtr Application_Get_Custom_PropWebSecurityHostUrl()
{
    return CreateScriptingString("");
}

// Scripts do not pass their delegate here, only whether one is set. The native side then installs
// or removes one fixed forwarding function, CallLogCallbackFromNative.
void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    // A null callback turns forwarding off. The threaded flag is passed on in both cases.
    SetLogCallback(defined ? &CallLogCallbackFromNative : nullptr, threaded);
}

// ----- Paths, URLs and files

ScriptingStringPtr Application_Get_Custom_PropDataPath()
{
    return NewString(GetAppDataPath());
}

ScriptingStringPtr Application_Get_Custom_PropStreamingAssetsPath()
{
    return NewString(GetStreamingAssetsPath());
}

ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    return NewString(GetPersistentDataPath());
}

ScriptingStringPtr Application_Get_Custom_PropTemporaryCachePath()
{
    return NewString(GetTemporaryCachePath());
}

ScriptingStringPtr Application_Get_Custom_PropAbsoluteURL()
{
    // Without player settings the script gets an empty string, not a null one, so it can use the
    // result without a null test. The srcValue getter below follows the same rule.
    PlayerSettings* settings = TryGetPlayerSettings();
    return NewString(settings != nullptr ? settings->absoluteURL : EngineString());
}

ScriptingStringPtr Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return NewString(settings != nullptr ? settings->srcValue : EngineString());
}

void Application_CUSTOM_OpenURL(ScriptingStringPtr url)
{
    OpenURLInSystem(ScriptingStringToUTF8(url));
}

// Nothing hosts a page here: the call is only logged.
void Application_CUSTOM_Internal_ExternalCall(ScriptingStringPtr script)
{
    // The script text is an argument and not the format itself, so a percent sign in it is copied
    // as it stands. The formatted message is kept in a local because LogMessage receives a pointer
    // into it.
    const EngineString message = FormatString("External Call: %s", ScriptingStringToUTF8(script).c_str());
    LogMessage(message.c_str(), 0, "", 0, kLogModeLog, 0, 0);
}

// True when the managed text holds a NUL character (the UTF-8 form would hide it behind its end).
bool HasNulCharacter(ScriptingStringPtr text)
{
    // A null string has no characters to look at, and the Mono calls below need a real object.
    if (text == nullptr)
        return false;
    MonoString* string = reinterpret_cast<MonoString*>(text);
    // Points at the string's own UTF-16 units inside the managed object. It is a view and not a
    // copy, so nothing has to be freed.
    const mono_unichar2* units = mono_string_chars(string);
    // The stored length counts UTF-16 units and leaves out the terminator, so the loop can see
    // past an inner NUL. For "a", NUL, "b" the length is 3 and units[1] gives true; for "ab" it is
    // 2 and the result is false.
    const int length = mono_string_length(string);
    for (int i = 0; i < length; ++i)
        if (units[i] == 0)
            return true;
    return false;
}

// The file lands in the documents folder: a name with a path, "..", or NUL is refused and logged.
void Application_CUSTOM_CaptureScreenshot(ScriptingStringPtr fileName, int superSize)
{
    EngineString name = ScriptingStringToUTF8(fileName);
    // The check has to use the managed string, where the NUL is still visible. Appending one to
    // the converted name carries that fact to RequestScreenshot: if the conversion kept only "a",
    // the name becomes "a" plus NUL, two bytes long, and does not pass for a plain "a".
    if (HasNulCharacter(fileName))
        name.push_back('\0');
    // This only hands the request over; the superSize value is passed through unchanged.
    RequestScreenshot(name, superSize);
}

// ----- User authorization

ScriptingObjectPtr Application_CUSTOM_RequestUserAuthorization(int mode)
{
    // The request is wrapped as in LoadLevelAsync: the handle takes over the operation's
    // reference, and a null operation gives the script null.
    return CreateManagedAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

bool Application_CUSTOM_HasUserAuthorization(int mode)
{
    return GetUserAuthorizationManager().HasUserAuthorization(mode);
}

// The second argument has no effect.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool granted, bool)
{
    // Passes on the user's answer to the same manager that RequestUserAuthorization used, so the
    // request must have been made through it first.
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(granted);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    // Reports the mode held by the manager, which lets the code that asks the user learn what was
    // requested before it replies.
    return GetUserAuthorizationManager().GetRequestedMode();
}
}

// Must run before scripts use the Application class. Each entry ties a managed name to a native
// function whose parameters and return type have to agree with the managed declaration, so a
// change to either side needs the same change to the other.
void RegisterApplicationBindings()
{
    RegisterInternalCall("QuarnEngine.Application::LoadLevelAsync", &Application_CUSTOM_LoadLevelAsync);
    // Properties are registered under their accessor names, get_ or set_ before the property name,
    // as C# compiles them. A read-only property like this one has only the get_ entry.
    RegisterInternalCall("QuarnEngine.Application::get_loadedLevel", &Application_Get_Custom_PropLoadedLevel);
    RegisterInternalCall("QuarnEngine.Application::get_loadedLevelName", &Application_Get_Custom_PropLoadedLevelName);
    RegisterInternalCall("QuarnEngine.Application::get_isLoadingLevel", &Application_Get_Custom_PropIsLoadingLevel);
    RegisterInternalCall("QuarnEngine.Application::get_levelCount", &Application_Get_Custom_PropLevelCount);
    RegisterInternalCall("QuarnEngine.Application::GetStreamProgressForLevelByName",
                         &Application_CUSTOM_GetStreamProgressForLevelByName);
    RegisterInternalCall("QuarnEngine.Application::GetStreamProgressForLevel",
                         &Application_CUSTOM_GetStreamProgressForLevel);
    RegisterInternalCall("QuarnEngine.Application::get_streamedBytes", &Application_Get_Custom_PropStreamedBytes);
    RegisterInternalCall("QuarnEngine.Application::CanStreamedLevelBeLoadedByName",
                         &Application_CUSTOM_CanStreamedLevelBeLoadedByName);
    RegisterInternalCall("QuarnEngine.Application::CanStreamedLevelBeLoaded",
                         &Application_CUSTOM_CanStreamedLevelBeLoaded);
    RegisterInternalCall("QuarnEngine.Application::DontDestroyOnLoad", &Application_CUSTOM_DontDestroyOnLoad);
    // A writable property needs both entries, since its getter and setter are separate managed
    // methods.
    RegisterInternalCall("QuarnEngine.Application::get_backgroundLoadingPriority",
                         &Application_Get_Custom_PropBackgroundLoadingPriority);
    RegisterInternalCall("QuarnEngine.Application::set_backgroundLoadingPriority",
                         &Application_Set_Custom_PropBackgroundLoadingPriority);

    RegisterInternalCall("QuarnEngine.Application::Quit", &Application_CUSTOM_Quit);
    RegisterInternalCall("QuarnEngine.Application::CancelQuit", &Application_CUSTOM_CancelQuit);
    RegisterInternalCall("QuarnEngine.Application::get_runInBackground", &Application_Get_Custom_PropRunInBackground);
    RegisterInternalCall("QuarnEngine.Application::set_runInBackground", &Application_Set_Custom_PropRunInBackground);
    RegisterInternalCall("QuarnEngine.Application::get_targetFrameRate", &Application_Get_Custom_PropTargetFrameRate);
    RegisterInternalCall("QuarnEngine.Application::set_targetFrameRate", &Application_Set_Custom_PropTargetFrameRate);
    RegisterInternalCall("QuarnEngine.Application::get_isPlaying", &Application_Get_Custom_PropIsPlaying);
    RegisterInternalCall("QuarnEngine.Application::CommitSuicide", &Application_CUSTOM_CommitSuicide);

    RegisterInternalCall("QuarnEngine.Application::get_isEditor", &Application_Get_Custom_PropIsEditor);
    RegisterInternalCall("QuarnEngine.Application::get_isWebPlayer", &Application_Get_Custom_PropIsWebPlayer);
    RegisterInternalCall("QuarnEngine.Application::get_platform", &Application_Get_Custom_PropPlatform);
    RegisterInternalCall("QuarnEngine.Application::get_systemLanguage", &Application_Get_Custom_PropSystemLanguage);
    RegisterInternalCall("QuarnEngine.Application::get_internetReachability",
                         &Application_Get_Custom_PropInternetReachability);
    RegisterInternalCall("QuarnEngine.Application::get_quarnVersion", &Application_Get_Custom_PropQuarnVersion);
    RegisterInternalCall("QuarnEngine.Application::GetBuildQuarnVersion", &Application_CUSTOM_GetBuildQuarnVersion);
    RegisterInternalCall("QuarnEngine.Application::GetNumericQuarnVersion",
                         &Application_CUSTOM_GetNumericQuarnVersion);
    RegisterInternalCall("QuarnEngine.Application::get_webSecurityEnabled",
                         &Application_Get_Custom_PropWebSecurityEnabled);
    RegisterInternalCall("QuarnEngine.Application::get_webSecurityHostUrl",
                         &Application_Get_Custom_PropWebSecurityHostUrl);
    RegisterInternalCall("QuarnEngine.Application::SetLogCallbackDefined", &Application_CUSTOM_SetLogCallbackDefined);

    RegisterInternalCall("QuarnEngine.Application::get_dataPath", &Application_Get_Custom_PropDataPath);
    RegisterInternalCall("QuarnEngine.Application::get_streamingAssetsPath",
                         &Application_Get_Custom_PropStreamingAssetsPath);
    RegisterInternalCall("QuarnEngine.Application::get_persistentDataPath",
                         &Application_Get_Custom_PropPersistentDataPath);
    RegisterInternalCall("QuarnEngine.Application::get_temporaryCachePath",
                         &Application_Get_Custom_PropTemporaryCachePath);
    RegisterInternalCall("QuarnEngine.Application::get_absoluteURL", &Application_Get_Custom_PropAbsoluteURL);
    RegisterInternalCall("QuarnEngine.Application::get_srcValue", &Application_Get_Custom_PropSrcValue);
    RegisterInternalCall("QuarnEngine.Application::OpenURL", &Application_CUSTOM_OpenURL);
    RegisterInternalCall("QuarnEngine.Application::Internal_ExternalCall", &Application_CUSTOM_Internal_ExternalCall);
    RegisterInternalCall("QuarnEngine.Application::CaptureScreenshot", &Application_CUSTOM_CaptureScreenshot);

    RegisterInternalCall("QuarnEngine.Application::RequestUserAuthorization",
                         &Application_CUSTOM_RequestUserAuthorization);
    RegisterInternalCall("QuarnEngine.Application::HasUserAuthorization", &Application_CUSTOM_HasUserAuthorization);
    RegisterInternalCall("QuarnEngine.Application::ReplyToUserAuthorizationRequest",
                         &Application_CUSTOM_ReplyToUserAuthorizationRequest);
    // The _Internal suffix is part of the managed method's name and has to stay in the string.
    RegisterInternalCall("QuarnEngine.Application::GetUserAuthorizationRequestMode_Internal",
                         &Application_CUSTOM_GetUserAuthorizationRequestMode_Internal);
}
