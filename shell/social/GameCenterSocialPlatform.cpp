/*
 * Turns script requests into HostGameKit calls and brings the answers back to managed code on the
 * main thread. Service completions can run on a worker, so their lambdas copy the results and post
 * a closure; DrainGameCenterCallbackQueue runs the posted closures and then sends one queued
 * callback. Records, arrays and images go to the scripts directly from a closure, while most
 * closing answers go through the queue and so arrive after the data. The platform object, the
 * achievement cache, the banner flag and the two waiting lists are shared by the whole file.
 */
#include "shell/social/GameCenterSocialPlatform.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/Thread.h"
#include "textures/Texture2D.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostGameKit.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostView.h"
#include "platform/host/image/HostImage.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRecords.h"
#include "scripting/ScriptingWrapper.h"

// Ties one runtime handle to one C++ object. It is shared through shared_ptr between a request
// record and its running load, and must not be copied by value, or two destructors would free the
// same handle.
struct NativeLeaderboard::ManagedHandle
{
    // Weak: the managed leaderboard owns the record and frees it from its finalizer.
    explicit ManagedHandle(ScriptingObjectPtr managed) : handle(ScriptingGCHandleNewWeak(managed)) {}
    // Runs when the last shared reference goes, which may be the record's or that of a load
    // finishing after the record was freed.
    ~ManagedHandle() { ScriptingGCHandleFree(handle); }
    ScriptingGCHandle handle;
};

namespace
{
// "No argument" in a queue entry.
constexpr int kNoArgument = -1000;
// In pixels, for both width and height. With 4 bytes per RGBA32 pixel the placeholder takes 76 *
// 76 * 4 = 23104 bytes.
constexpr int kPlaceholderSide = 76;
constexpr int kTextureFormatRGBA32 = 5;
// Keeps the object out of unloading: the platform holds it natively.
constexpr int kHideFlagDontUnload = 4;

struct QueuedCallback
{
    // The text is not copied, so it has to outlive the entry; the callers in this file pass string
    // literals. An entry with a null name is removed by the drain without a call.
    const char* name;
    // The value kNoArgument is reserved, so a real argument of -1000 cannot be sent through the
    // queue.
    int argument;
};

// Recursive: a managed answer that queues another entry runs while the lock is held.
std::recursive_mutex& QueueMutex()
{
    // A function-local static is built on first use, so the lock is ready even if something queues
    // a callback during static initialization.
    static std::recursive_mutex mutex;
    return mutex;
}
// First in, first out, and guarded by QueueMutex. The drain takes one entry per call, so two
// entries queued together reach the scripts in two successive drains.
std::deque<QueuedCallback>& Queue()
{
    static std::deque<QueuedCallback> queue;
    return queue;
}

// Completions posted from the service's worker thread to the main thread.
std::mutex& PostedMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<std::function<void()>>& Posted()
{
    static std::vector<std::function<void()>> posted;
    return posted;
}

// Safe to use from a completion on any thread, because it touches nothing but the locked list; the
// work itself waits for the next drain.
void PostToMainThread(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(PostedMutex());
    Posted().push_back(std::move(work));
}

void RunPostedWork()
{
    // Work posted while this runs waits for the next drain.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(PostedMutex());
        // The list is emptied by a swap and run after the lock is released. PostedMutex is not
        // recursive, so a closure that posted more work while it was held would block on itself.
        work.swap(Posted());
    }
    for (std::function<void()>& w : work)
        w();
}

// Null until the first request needs it. The drain tests this pointer directly, so a run that
// never asks for the service does not wait for it.
GameCenterSocialPlatform* g_Platform = nullptr;
bool g_ShowCompletionBanner = false;
// Identifier to achievement; none until the first achievement load or progress report.
std::unique_ptr<std::map<std::string, HostAchievement>> g_AchievementCache;

// Null when there is no scripting manager; the callback helpers below then drop the call silently.
ScriptingClassPtr PlatformClass()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

void CallGameCenterCallback(const char* name, int argument)
{
    ScriptingClassPtr klass = PlatformClass();
    if (klass == nullptr)
        return;
    // The runtime takes a value-type argument by address, so the address of the local copy is
    // passed; it stays valid for the length of the call.
    void* arguments[] = {&argument};
    // With the reserved value the method is invoked with no argument array at all, which suits
    // managed methods that take no parameters.
    InvokeScriptingMethodByName(klass, name, argument == kNoArgument ? nullptr : arguments);
}

void CallGameCenterCallbackWithRecord(const char* name, void* record, int index)
{
    ScriptingClassPtr klass = PlatformClass();
    if (klass == nullptr)
        return;
    // The record pointer is the unboxed data of a managed struct, as returned by
    // UnboxScriptingRecord, and is passed as it is; the index goes by address.
    void* arguments[] = {record, &index};
    InvokeScriptingMethodByName(klass, name, arguments);
}

void CallGameCenterCallbackWithObject(const char* name, ScriptingArrayPtr array)
{
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(array);
    ScriptingClassPtr klass = PlatformClass();
    if (klass == nullptr)
        return;
    // An object reference is passed as the pointer itself, unlike the integers elsewhere, which go
    // by address.
    void* arguments[] = {object};
    InvokeScriptingMethodByName(klass, name, arguments);
}

void CallGameCenterCallbackWithObjectAndIndex(const char* name, ScriptingObjectPtr object, int index)
{
    ScriptingClassPtr klass = PlatformClass();
    if (klass == nullptr)
        return;
    void* arguments[] = {object, &index};
    InvokeScriptingMethodByName(klass, name, arguments);
}

// The transport records: boxed records and array elements written by field name.
using RecordWriter = ScriptingRecordWriter;

ScriptingObjectPtr NewRecord(ScriptingClassPtr klass)
{
    return NewScriptingRecord(klass);
}

RecordWriter BoxedWriter(ScriptingClassPtr klass, ScriptingObjectPtr boxed)
{
    return BoxedScriptingRecordWriter(klass, boxed);
}

// Writes straight into the element's storage inside the array, so no boxed record is made per
// element.
RecordWriter ElementWriter(ScriptingClassPtr klass, ScriptingArrayPtr array, size_t index)
{
    return ScriptingArrayRecordWriter(klass, array, index);
}

int32_t SecondsSince1970(double seconds)
{
    // The cast drops the fraction: 1.9 becomes 1.
    return (int32_t)seconds;
}

void FillScoreRecord(RecordWriter writer, const HostScoreEntry& score)
{
    writer.String("m_Category", score.category);
    // The 64-bit score travels as two 32-bit halves. For 5000000000 the low half is 705032704 and
    // the high half is 1, since 1 * 4294967296 + 705032704 gives the score back. Going through
    // unsigned types keeps the bits of negative scores: -1 becomes -1 in both halves.
    writer.Int32("m_ValueLow", (int32_t)(uint32_t)((uint64_t)score.value & 0xffffffffu));
    writer.Int32("m_ValueHigh", (int32_t)(uint32_t)((uint64_t)score.value >> 32));
    writer.Int32("m_Date", SecondsSince1970(score.date));
    writer.String("m_FormattedValue", score.formattedValue);
    writer.String("m_PlayerID", score.playerID);
    writer.Int32("m_Rank", score.rank);
}

void FillAchievementRecord(RecordWriter writer, const HostAchievement& achievement)
{
    writer.String("m_Identifier", achievement.Identifier());
    writer.Double("m_PercentCompleted", achievement.PercentComplete());
    writer.Int32("m_Completed", achievement.IsCompleted() ? 1 : 0);
    writer.Int32("m_Hidden", achievement.IsHidden() ? 1 : 0);
    writer.Int32("m_LastReportedDate", SecondsSince1970(achievement.LastReportedDate()));
}

// Gives an empty text, never null, when there is no error or no description. The pointer refers
// into the error object, so completions copy it into a std::string before they post work.
const char* Description(const HostError* error)
{
    return error && error->localizedDescription ? error->localizedDescription->c_str() : "";
}

// Images are remembered by instance ID, not by pointer, so a texture that has since gone is found
// missing here and gives null. An ID of 0 means no image, and an object of another type also gives
// null.
Texture2D* AsTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture2D*>(FindObjectInIDMap(instanceID)) : nullptr;
}

// The photo's texture, or a placeholder when none came.
ScriptingObjectPtr TextureFromPhotoResult(const std::shared_ptr<HostImage>& photo, const HostError* error)
{
    // An error does not rule out a photo: one delivered along with it is still used. Only an error
    // without a photo leads to the placeholder.
    if (error != nullptr)
    {
        PrintConsole("Failed to download image: %s\n", Description(error));
        if (error->domain == "gamekit" && error->code == 3)
            PrintConsole("The user probably does not have a profile photo set up\n");
        if (!photo)
            return GetOrCreateScriptingWrapper(CreatePlaceholderUserImage());
        PrintConsole("Using cached image\n");
    }
    return TextureFromImage(photo.get());
}

// ----- Friends and users

void TriggerUsersCallback(bool friends)
{
    // The friends callback takes an argument and the users callback takes none, so they need
    // different queue functions. Both are queued, which places them after the direct calls made
    // from the same closure.
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallbackNoArgument("TriggerUsersCallbackWrapper");
}

// Sends the count first, then one record per player, then the photos as they arrive, and the
// closing callback last. It runs on the main thread, from closures posted by LoadUsers.
void ProcessUsers(const std::vector<HostGameKitPlayer>& players, bool friends)
{
    const int n = (int)players.size();
    CallGameCenterCallback(friends ? "ClearFriends" : "ClearUsers", n);
    // From 5.0 on the records go out without an image and the photos follow one by one; before
    // that each record carries a placeholder and no image calls are made.
    const bool photos = IsSystemVersionAtLeast("5.0");
    const CommonScriptingClasses* common = Common();
    // One counter per request: concurrent loads count their own photos.
    auto arrived = std::make_shared<int>(0);
    for (int i = 0; i < n; ++i)
    {
        const HostGameKitPlayer& player = players[(size_t)i];
        if (common != nullptr)
        {
            ScriptingObjectPtr record = NewRecord(common->gcUserProfileData);
            RecordWriter writer = BoxedWriter(common->gcUserProfileData, record);
            writer.String("m_UserName", player.alias);
            writer.String("m_UserID", player.playerID);
            writer.Int32("m_IsFriend", player.isFriend ? 1 : 0);
            // A null image here means that a later image call for the same index will supply it.
            writer.Reference("m_Image", photos ? nullptr : GetOrCreateScriptingWrapper(CreatePlaceholderUserImage()));
            CallGameCenterCallbackWithRecord(friends ? "SetFriends" : "SetUser", UnboxScriptingRecord(record), i);
        }
        if (photos)
        {
            // The photo may arrive on another thread after this function has returned, so
            // everything is captured by value. The error is copied because the closure runs after
            // the completion that received the pointer.
            player.LoadPhotoForSize(0, [i, n, friends, arrived](std::shared_ptr<HostImage> photo, const HostError* error) {
                std::optional<HostError> kept;
                if (error)
                    kept = *error;
                PostToMainThread([i, n, friends, arrived, photo, kept] {
                    ScriptingObjectPtr texture = TextureFromPhotoResult(photo, kept ? &*kept : nullptr);
                    // Photos can arrive in any order; the index ties each one to the record sent
                    // before it.
                    CallGameCenterCallbackWithObjectAndIndex(friends ? "SetFriendImage" : "SetUserImage", texture, i);
                    // Counted in main-thread closures alone, so a plain int is enough. With 3
                    // players the arrivals give 1, 2 and 3, and the third sends the closing
                    // callback. A failed photo counts too, otherwise the script would wait for
                    // ever.
                    if (++*arrived == n)
                        TriggerUsersCallback(friends);
                });
            });
        }
    }
    // With no players or no photos, no photo closure will ever reach the count above, so the
    // closing callback is sent here.
    if (n == 0 || !photos)
        TriggerUsersCallback(friends);
}

void LoadUsers(const std::vector<std::string>* ids, bool friends)
{
    // No list at all is answered without asking the service. An empty list is different: it goes
    // to the service like any other.
    if (ids == nullptr)
    {
        TriggerUsersCallback(friends);
        return;
    }
    HostGameKit::Shared().LoadPlayersForIdentifiers(
        *ids, [friends](const std::vector<HostGameKitPlayer>* players, const HostError* error) {
            // The players are copied before posting, and a list that comes with an error is
            // dropped; an empty optional then stands for failure in the closure.
            std::optional<std::vector<HostGameKitPlayer>> kept;
            if (players && !error)
                kept = *players;
            PostToMainThread([friends, kept] {
                if (!kept)
                {
                    PrintConsole("Error while loading user list\n");
                    TriggerUsersCallback(friends);
                    return;
                }
                ProcessUsers(*kept, friends);
            });
        });
}

// Keeps the order of the IDs. A null array gives an empty list.
std::vector<std::string> MakePlayerIDArray(ScriptingArrayPtr ids)
{
    std::vector<std::string> out;
    const size_t count = ids ? GetScriptingArraySize(ids) : 0;
    for (size_t i = 0; i < count; ++i)
        out.push_back(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayElement(ids, i))).c_str());
    return out;
}

// ----- Achievements

void ReportAchievement(HostAchievement& achievement)
{
    PrintConsole("Reporting achievement %s, with %f\n", achievement.Identifier().c_str(), achievement.PercentComplete());
    // The service works on a copy, so the cached entry can change later without touching a report
    // under way. The copy ends with this function, and the handler captures nothing from it.
    HostAchievement copy = achievement;
    copy.ReportAchievementWithCompletionHandler([](const HostError* error) {
        const bool ok = error == nullptr;
        PostToMainThread([ok] { QueueGameCenterCallback("ProgressCallbackWrapper", ok ? 1 : 0); });
    });
}

// Needs an existing cache: GameCenterReportProgress either finds one or fills it before calling.
// Runs on the main thread, as the other users of the cache do.
void ReportProgressWithCache(const std::string& identifier, double percent)
{
    std::map<std::string, HostAchievement>& cache = *g_AchievementCache;
    PrintConsole("Looking for %s, cache count is %d\n", identifier.c_str(), (int)cache.size());
    auto it = cache.find(identifier);
    if (it != cache.end())
    {
        HostAchievement& cached = it->second;
        // Only a real increase is sent. With 40 cached, a report of 40 is answered with 0 at once
        // and a report of 55 goes out; after 100 nothing more is sent. Writing the test as a
        // negated comparison also turns away a percent that is not a number.
        if (cached.PercentComplete() >= 100.0 || !(percent > cached.PercentComplete()))
        {
            PrintConsole("Already reported %s\n", identifier.c_str());
            QueueGameCenterCallback("ProgressCallbackWrapper", 0);
            return;
        }
        // The cache is raised before the report leaves, so a second report of the same value made
        // meanwhile is stopped by the test above.
        cached.SetPercentComplete(percent);
        ReportAchievement(cached);
        return;
    }
    HostAchievement fresh(identifier);
    fresh.SetPercentComplete(percent);
    // The banner flag is taken as it stands now and stays with the cached copy of this
    // achievement.
    if (IsSystemVersionAtLeast("5.0"))
        fresh.SetShowsCompletionBanner(g_ShowCompletionBanner);
    // The lookup above missed, so this inserts a copy of fresh; the reference is to the cached
    // entry, not to the local.
    HostAchievement& entered = cache.emplace(identifier, fresh).first->second;
    ReportAchievement(entered);
}

// ----- Scores

void ApplyLeaderboardDetails(ScriptingObjectPtr managed, const HostLeaderboard& board);

void InvokeOnLeaderboard(ScriptingObjectPtr managed, const char* name, void* argument)
{
    // The argument is handed on as given: callers pass an object or unboxed record as it is, and a
    // plain value by its address.
    void* arguments[] = {argument};
    // The method is looked up by name and by its single parameter. A missing one is logged and the
    // caller carries on with the next call.
    if (!InvokeScriptingInstanceMethodByName(managed, name, 1, arguments))
    {
        const EngineString message = EngineString("Couldn't call method ") + name + " in class GcLeaderboard because it wasn't found.";
        ErrorString(message.c_str());
    }
}

// The transport array of a load: one element per score.
ScriptingArrayPtr ScoreArray(const std::vector<HostScoreEntry>* scores)
{
    const CommonScriptingClasses* common = Common();
    // Null scores give an array of length 0, so a failed load still hands the script an array and
    // not null. The caller has already checked that Common() is there.
    const size_t n = scores ? scores->size() : 0;
    ScriptingArrayPtr array = CreateScriptingArray(common->gcScoreData, n);
    for (size_t i = 0; i < n; ++i)
    {
        const HostScoreEntry& score = (*scores)[i];
        PrintConsole("Nr %d: %s - %s - %f\n", (int)i, score.playerID.c_str(), score.formattedValue.c_str(), score.date);
        FillScoreRecord(ElementWriter(common->gcScoreData, array, i), score);
    }
    return array;
}

// Serves two kinds of request. With forLeaderboard the scores are set on the managed leaderboard
// and a queued callback reports success; without it managed is null and the array itself is the
// answer. The captured board stays alive until the closure has read its details.
void LoadLeaderboardScores(std::shared_ptr<HostLeaderboard> board, std::shared_ptr<NativeLeaderboard::ManagedHandle> managed,
                           bool forLeaderboard)
{
    board->LoadScoresWithCompletionHandler(
        // The handle moves on to the main thread, where its last reference goes (and the
        // runtime's handle with it), whichever thread completes the load.
        [board, managed, forLeaderboard](const std::vector<HostScoreEntry>* scores, const HostError* error) mutable {
            std::optional<std::vector<HostScoreEntry>> kept;
            if (scores && !error)
                kept = *scores;
            // Made here, while the error is still at hand; the posted closure has only this text.
            const std::string text = Description(error);
            PostToMainThread([board, managed = std::move(managed), forLeaderboard, kept, text] {
                // Without a scripting manager there is nobody to answer, and the array building
                // below needs its classes.
                if (Common() == nullptr)
                    return;
                if (!kept)
                {
                    PrintConsole("Failed to load scores %s\n", text.c_str());
                    if (forLeaderboard)
                        QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
                    else
                        CallGameCenterCallbackWithObject("ScoreLoaderCallbackWrapper", ScoreArray(nullptr));
                    return;
                }
                ScriptingArrayPtr array = ScoreArray(&*kept);
                if (!forLeaderboard)
                {
                    CallGameCenterCallbackWithObject("ScoreLoaderCallbackWrapper", array);
                    return;
                }
                // The weak handle gives null once the managed leaderboard has been collected. The
                // scores are then skipped, but the callback below is still queued.
                ScriptingObjectPtr target = managed ? ScriptingGCHandleGetTarget(managed->handle) : nullptr;
                if (target != nullptr)
                {
                    // Scores and details are set before the callback is queued, so a script that
                    // reacts to it finds the leaderboard filled.
                    InvokeOnLeaderboard(target, "SetScores", array);
                    ApplyLeaderboardDetails(target, *board);
                }
                QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
            });
        });
}

// Expects Common() to be present; the load's closure checks that before coming here.
void ApplyLeaderboardDetails(ScriptingObjectPtr managed, const HostLeaderboard& board)
{
    const CommonScriptingClasses* common = Common();
    if (board.LocalPlayerScore())
    {
        ScriptingObjectPtr record = NewRecord(common->gcScoreData);
        FillScoreRecord(BoxedWriter(common->gcScoreData, record), *board.LocalPlayerScore());
        InvokeOnLeaderboard(managed, "SetLocalScore", UnboxScriptingRecord(record));
    }
    else
    {
        PrintConsole("No local player score found\n");
    }
    // A local copy, because the invocation needs the address of a value.
    uint32_t maxRange = board.MaxRange();
    InvokeOnLeaderboard(managed, "SetMaxRange", &maxRange);
    // A board without a title sets an empty text, so the title of an earlier load does not stay.
    InvokeOnLeaderboard(managed, "SetTitle", ScriptingStringFromUTF8(board.Title() ? board.Title()->c_str() : ""));
}

// ----- Views

// The key window's root view controller: the views are presented over it.
HostViewController* HostRootViewControllerForServices()
{
    // Null when no window is key, or when it has no root controller; both wrappers then give up
    // and delete themselves.
    HostWindow* window = HostWindow::KeyWindow();
    return window ? window->RootViewController() : nullptr;
}

// Owns itself: it is made with new and deletes itself, either in Show when the view cannot be
// presented or when the view reports that it is finished. A caller must not use it after Show
// returns.
class AchievementWrapper : public HostAchievementViewControllerDelegate
{
public:
    void Show()
    {
        auto controller = std::make_unique<HostAchievementViewController>();
        // The controller is given a bare pointer to this wrapper, which is why the wrapper has to
        // live until the finish callback.
        controller->SetAchievementDelegate(this);
        HostViewController* root = HostRootViewControllerForServices();
        if (root == nullptr || !HostPresentViewController(root, std::move(controller), "achievements", true))
            delete this;
    }
    void achievementViewControllerDidFinish(HostAchievementViewController*) override
    {
        if (HostViewController* root = HostRootViewControllerForServices())
            HostDismissViewController(root, true);
        // Must come last, since the members are gone after it. It happens even if there is no root
        // controller left to dismiss from.
        delete this;
    }
};

// Follows the same lifetime as AchievementWrapper: deleted on a failed presentation or after the
// view finishes, never by the caller.
class LeaderboardWrapper : public HostLeaderboardViewControllerDelegate
{
public:
    void ShowLeaderboardUI(const std::optional<std::string>& category, int timeScope)
    {
        auto controller = std::make_unique<HostLeaderboardViewController>();
        controller->SetLeaderboardDelegate(this);
        // The time scope is set only together with a category; without one the controller keeps
        // its own settings for both.
        if (category)
        {
            controller->SetCategory(category);
            controller->SetTimeScope(timeScope);
        }
        HostViewController* root = HostRootViewControllerForServices();
        if (root == nullptr || !HostPresentViewController(root, std::move(controller), "leaderboard", true))
            delete this;
    }
    void leaderboardViewControllerDidFinish(HostLeaderboardViewController*) override
    {
        if (HostViewController* root = HostRootViewControllerForServices())
            HostDismissViewController(root, true);
        delete this;
    }
};
}  // namespace

// ----- The platform state

GameCenterSocialPlatform::GameCenterSocialPlatform()
{
    HostGameKit& kit = HostGameKit::Shared();
    // Makes completions come from the service's worker, which is why every handler in this file
    // posts its work instead of calling scripts itself.
    kit.SetCompletionsOnWorker(true);
    // Decided once, when the platform is built. The getters test this flag first and do not touch
    // the local player when it is false.
    m_Available = kit.LocalPlayerClassExists() && IsSystemVersionAtLeast("4.1");
    if (!m_Available)
        PrintConsole("Warning, GameCenter is not supported on this device\n");
}

// Builds the platform at the first request and returns the same object until the testing reset
// deletes it.
GameCenterSocialPlatform& GetGameCenterSocialPlatform()
{
    if (g_Platform == nullptr)
        g_Platform = new GameCenterSocialPlatform();
    return *g_Platform;
}

bool GameCenterSocialPlatform::IsAuthenticated() const
{
    return m_Available && HostLocalPlayer::LocalPlayer().IsAuthenticated();
}

EngineString GameCenterSocialPlatform::GetUserName() const
{
    return m_Available ? EngineString(HostLocalPlayer::LocalPlayer().Alias().c_str()) : EngineString();
}

EngineString GameCenterSocialPlatform::GetUserID() const
{
    return m_Available ? EngineString(HostLocalPlayer::LocalPlayer().PlayerID().c_str()) : EngineString();
}

bool GameCenterSocialPlatform::IsUnderage() const
{
    return m_Available && HostLocalPlayer::LocalPlayer().IsUnderage();
}

void GameCenterSocialPlatform::SetLocalUserImage(Texture2D* texture)
{
    Texture2D* replaced = AsTexture(m_LocalUserImage);
    // Leaving early matters when the same texture is set again: the code below would clear its
    // flag and set it anew. It also covers having no image before and none now.
    if (replaced == texture)
        return;
    // Only the current image is held here; the one it replaces unloads once nothing else holds it
    // (a script may still).
    if (replaced != nullptr)
        replaced->SetHideFlags(replaced->GetHideFlags() & ~kHideFlagDontUnload);
    if (texture != nullptr)
        texture->SetHideFlags(texture->GetHideFlags() | kHideFlagDontUnload);
    // Zero stands for no image, which AsTexture turns back into null.
    m_LocalUserImage = texture ? texture->GetInstanceID() : 0;
}

ScriptingObjectPtr GameCenterSocialPlatform::GetUserImage()
{
    Texture2D* stored = AsTexture(m_LocalUserImage);
    // The stored image is returned only while the player is signed in and the texture still
    // exists; in other cases a new placeholder takes its place.
    if (IsAuthenticated() && stored != nullptr)
        return GetOrCreateScriptingWrapper(stored);
    Texture2D* placeholder = CreatePlaceholderUserImage();
    // Storing the placeholder sets its keep flag and releases the image held before.
    SetLocalUserImage(placeholder);
    return GetOrCreateScriptingWrapper(placeholder);
}

// The answer can come in two ways: during this call when the outcome is already known, or through
// the queue after the service has replied.
void GameCenterSocialPlatform::Authenticate()
{
    if (!m_Available)
    {
        CallGameCenterCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    HostLocalPlayer& player = HostLocalPlayer::LocalPlayer();
    if (player.IsAuthenticated())
    {
        CallGameCenterCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    player.AuthenticateWithCompletionHandler([](const HostError* error) {
        const std::string text = Description(error);
        PostToMainThread([text] {
            GameCenterSocialPlatform& platform = GetGameCenterSocialPlatform();
            HostLocalPlayer& local = HostLocalPlayer::LocalPlayer();
            // Success is judged by the player's state, not by the error, whose text serves the log
            // alone.
            if (!local.IsAuthenticated())
            {
                PrintConsole("Failed to authenticate local user %s\n", text.c_str());
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            if (!IsSystemVersionAtLeast("5.0"))
            {
                PrintConsole("User authenticated\n");
                // The image is set before the callback is queued, so a script asking for it in the
                // callback gets this one.
                platform.SetLocalUserImage(CreatePlaceholderUserImage());
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                return;
            }
            PrintConsole("User authenticated (>iOS5)\n");
            // A second request follows the sign-in, and the success callback waits for it. A photo
            // that fails is replaced by the placeholder and sign-in still reports 1.
            local.LoadPhotoForSize(0, [](std::shared_ptr<HostImage> photo, const HostError* photoError) {
                std::optional<HostError> kept;
                if (photoError)
                    kept = *photoError;
                PostToMainThread([photo, kept] {
                    ScriptingObjectPtr texture = TextureFromPhotoResult(photo, kept ? &*kept : nullptr);
                    // The helper returns the managed wrapper, so it is turned back into the native
                    // texture for storing.
                    GetGameCenterSocialPlatform().SetLocalUserImage(
                        ScriptingObjectToObjectLenient<Texture2D>(texture));
                    QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                });
            });
        });
    });
}

void GameCenterSocialPlatform::LoadFriends()
{
    // Answered with 0 during the call itself; this also covers a device without the service, where
    // IsAuthenticated is false.
    if (!IsAuthenticated())
    {
        PrintConsole("Must authenticate first\n");
        CallGameCenterCallback("TriggerFriendsCallbackWrapper", 0);
        return;
    }
    HostLocalPlayer::LocalPlayer().LoadFriendsWithCompletionHandler(
        [](const std::vector<std::string>* ids, const HostError*) {
            std::optional<std::vector<std::string>> kept;
            if (ids)
                kept = *ids;
            // Two steps: the service first gives the friends' IDs, and LoadUsers then asks for the
            // players behind them. The pointer refers into the closure's own copy and is needed
            // just for the call.
            PostToMainThread([kept] { LoadUsers(kept ? &*kept : nullptr, true); });
        });
}

// ----- Plain operations

void GameCenterLoadUsers(ScriptingArrayPtr userIDs)
{
    if (userIDs == nullptr)
    {
        LoadUsers(nullptr, false);
        return;
    }
    const std::vector<std::string> ids = MakePlayerIDArray(userIDs);
    LoadUsers(&ids, false);
}

void GameCenterLoadAchievementDescriptions()
{
    HostGameKit::Shared().LoadAchievementDescriptions(
        [](const std::vector<HostAchievementDescription>* descriptions, const HostError* error) {
            std::optional<std::vector<HostAchievementDescription>> kept;
            if (descriptions && !error)
                kept = *descriptions;
            const std::string text = Description(error);
            PostToMainThread([kept, text] {
                if (!kept)
                {
                    PrintConsole("Failed to load achievement descriptions %s\n", text.c_str());
                    // Two entries are queued, so the clear goes out in one drain and the closing
                    // callback in a later one, in that order.
                    QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                    QueueGameCenterCallbackNoArgument("TriggerAchievementDescriptionCallback");
                    return;
                }
                const int n = (int)kept->size();
                // Called directly and not queued, because the descriptions below are sent directly
                // as well; a queued clear would arrive after them and wipe them.
                CallGameCenterCallback("ClearAchievementDescriptions", n);
                // With no descriptions no image will ever arrive to complete the count below, so
                // the closing callback is queued here.
                if (n == 0)
                {
                    PrintConsole("Achievement description loading was successful but none were returned\n");
                    QueueGameCenterCallbackNoArgument("TriggerAchievementDescriptionCallback");
                    return;
                }
                const CommonScriptingClasses* common = Common();
                auto arrived = std::make_shared<int>(0);
                for (int i = 0; i < n; ++i)
                {
                    const HostAchievementDescription& d = (*kept)[(size_t)i];
                    ScriptingObjectPtr record = NewRecord(common->gcAchievementDescriptionData);
                    RecordWriter writer = BoxedWriter(common->gcAchievementDescriptionData, record);
                    writer.String("m_Identifier", d.identifier);
                    writer.String("m_Title", d.title);
                    writer.String("m_AchievedDescription", d.achievedDescription);
                    writer.String("m_UnachievedDescription", d.unachievedDescription);
                    writer.Int32("m_Hidden", d.hidden ? 1 : 0);
                    writer.Int32("m_Points", d.maximumPoints);
                    CallGameCenterCallbackWithRecord("SetAchievementDescription", UnboxScriptingRecord(record), i);
                    d.LoadImageWithCompletionHandler([i, n, arrived](std::shared_ptr<HostImage> image, const HostError* imageError) {
                        const bool failed = imageError != nullptr;
                        PostToMainThread([i, n, arrived, image, failed] {
                            // A failed image is logged and its image call left out, yet it still
                            // counts below; otherwise the closing callback would never come.
                            if (failed)
                                PrintConsole("Failed to load achievement image nr %d\n", i);
                            else
                                CallGameCenterCallbackWithObjectAndIndex("SetAchievementDescriptionImage",
                                                                         TextureFromImage(image.get()), i);
                            if (++*arrived == n)
                                QueueGameCenterCallbackNoArgument("TriggerAchievementDescriptionCallback");
                        });
                    });
                }
            });
        });
}

void GameCenterLoadAchievements()
{
    HostGameKit::Shared().LoadAchievements([](const std::vector<HostAchievement>* achievements, const HostError* error) {
        std::optional<std::vector<HostAchievement>> kept;
        if (achievements && !error)
            kept = *achievements;
        const std::string text = Description(error);
        PostToMainThread([kept, text] {
            const CommonScriptingClasses* common = Common();
            if (common == nullptr)
                return;
            if (!kept)
            {
                PrintConsole("Failed to load achievements %s\n", text.c_str());
                // A failure is answered with an empty array, the same as a load that found no
                // achievements. The cache is left as it was.
                CallGameCenterCallbackWithObject("AchievementCallbackWrapper",
                                                 CreateScriptingArray(common->gcAchievementData, 0));
                return;
            }
            ScriptingArrayPtr array = CreateScriptingArray(common->gcAchievementData, kept->size());
            PrintConsole("Achievements loaded %d\n", (int)kept->size());
            // Each successful load replaces the whole cache, so later progress reports are
            // compared with what the service returned here.
            g_AchievementCache = std::make_unique<std::map<std::string, HostAchievement>>();
            for (size_t i = 0; i < kept->size(); ++i)
            {
                const HostAchievement& a = (*kept)[i];
                PrintConsole("Nr %d: %s - %d - %f\n", (int)i, a.Identifier().c_str(), a.IsCompleted() ? 1 : 0,
                             a.LastReportedDate());
                // If an identifier occurs twice, emplace keeps the first in the cache, while the
                // array sent to the script contains both.
                g_AchievementCache->emplace(a.Identifier(), a);
                FillAchievementRecord(ElementWriter(common->gcAchievementData, array, i), a);
            }
            CallGameCenterCallbackWithObject("AchievementCallbackWrapper", array);
        });
    });
}

void GameCenterReportProgress(const EngineString& identifierText, double percent)
{
    // Copied into a std::string because the closures below outlive the caller's text.
    const std::string identifier = identifierText.c_str();
    if (g_AchievementCache)
    {
        ReportProgressWithCache(identifier, percent);
        return;
    }
    // No cache yet: the achievements are loaded first, so that the new value can be compared with
    // what was already reached. The report itself is made from the posted closure.
    HostGameKit::Shared().LoadAchievements(
        [identifier, percent](const std::vector<HostAchievement>* achievements, const HostError* error) {
            std::optional<std::vector<HostAchievement>> kept;
            if (achievements && !error)
                kept = *achievements;
            PostToMainThread([identifier, percent, kept] {
                if (!kept)
                {
                    PrintConsole("Failed to populate achievement cache\n");
                    // Answered, so that the script's request does not wait for ever.
                    QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                    return;
                }
                g_AchievementCache = std::make_unique<std::map<std::string, HostAchievement>>();
                for (const HostAchievement& a : *kept)
                {
                    PrintConsole("Adding to cache %s - %f\n", a.Identifier().c_str(), a.PercentComplete());
                    g_AchievementCache->emplace(a.Identifier(), a);
                }
                ReportProgressWithCache(identifier, percent);
            });
        });
}

void GameCenterResetAllAchievements()
{
    HostGameKit::Shared().ResetAchievements([](const HostError* error) {
        const bool ok = error == nullptr;
        PostToMainThread([ok] { QueueGameCenterCallback("TriggerResetAchievementCallback", ok ? 1 : 0); });
    });
}

void GameCenterSetShowDefaultAchievementBanner(bool value)
{
    g_ShowCompletionBanner = value;
}

void GameCenterReportScore(int64_t value, const EngineString& category)
{
    HostScore score(category.c_str());
    score.SetValue(value);
    score.ReportScoreWithCompletionHandler([](const HostError* error) {
        // Reduced to a flag at once, so nothing of the error is needed when the closure runs.
        const bool ok = error == nullptr;
        PostToMainThread([ok] { QueueGameCenterCallback("ScoreCallbackWrapper", ok ? 1 : 0); });
    });
}

void GameCenterLoadScores(const EngineString& category)
{
    auto board = std::make_shared<HostLeaderboard>();
    board->SetCategory(category.c_str());
    board->SetTimeScope(2);
    // The arguments are a start and a count, so this asks for a single score, the first.
    board->SetRange(1, 1);
    // There is no managed leaderboard behind this request, hence the null handle and the answer by
    // array.
    LoadLeaderboardScores(board, nullptr, false);
}

void GameCenterShowAchievementsUI()
{
    (new AchievementWrapper())->Show();
}

void GameCenterShowLeaderboardUI()
{
    (new LeaderboardWrapper())->ShowLeaderboardUI(std::nullopt, 2);
}

void GameCenterShowSpecificLeaderboardUI(const EngineString& category, int timeScope)
{
    (new LeaderboardWrapper())->ShowLeaderboardUI(std::string(category.c_str()), timeScope);
}

// ----- Leaderboard requests

NativeLeaderboard* NativeLeaderboard::Create(ScriptingObjectPtr managed)
{
    // The caller owns the record; the bindings store it in the managed object's field and delete
    // it from there.
    NativeLeaderboard* record = new NativeLeaderboard();
    record->m_Leaderboard = std::make_shared<HostLeaderboard>();
    record->m_Managed = std::make_shared<ManagedHandle>(managed);
    return record;
}

NativeLeaderboard* NativeLeaderboard::CreateWithPlayerIDs(ScriptingObjectPtr managed, ScriptingArrayPtr userIDs)
{
    NativeLeaderboard* record = Create(managed);
    // Replaces the board that Create made with one built from the given player IDs; the weak
    // handle made by Create is kept.
    record->m_Leaderboard = std::make_shared<HostLeaderboard>(MakePlayerIDArray(userIDs));
    return record;
}

// Drops only the record's own references. A load still running keeps the board and the handle
// alive until its closure is done.
NativeLeaderboard::~NativeLeaderboard() = default;

void NativeLeaderboard::LoadScores(const EngineString& category, int from, int count, int playerScope, int timeScope)
{
    m_Leaderboard->SetCategory(category.c_str());
    m_Leaderboard->SetTimeScope(timeScope);
    m_Leaderboard->SetPlayerScope(playerScope);
    m_Leaderboard->SetRange(from, count);
    // The board is fully set up before the load starts, and both members are passed as shared
    // references so the load does not depend on this record.
    LoadLeaderboardScores(m_Leaderboard, m_Managed, true);
}

bool NativeLeaderboard::IsLoading() const
{
    return m_Leaderboard->IsLoading();
}

// ----- The queue

void QueueGameCenterCallback(const char* name, int argument)
{
    std::lock_guard<std::recursive_mutex> lock(QueueMutex());
    Queue().push_back(QueuedCallback{name, argument});
}

void QueueGameCenterCallbackNoArgument(const char* name)
{
    QueueGameCenterCallback(name, kNoArgument);
}

// Expected once per frame on the main thread. Work goes in a fixed order: wait for the service,
// run the posted closures, then send at most one queued callback.
void DrainGameCenterCallbackQueue()
{
    // The host's service answers without delay: waiting for its worker here makes every request
    // of a frame complete by that frame's end, so that runs repeat frame for frame.
    if (g_Platform != nullptr)
        HostGameKit::Shared().WaitUntilIdle();
    // Runs before the queue is looked at, so a callback queued by one of these closures can go out
    // in this same call. No queue lock is held here, leaving the closures free to queue entries.
    RunPostedWork();
    std::lock_guard<std::recursive_mutex> lock(QueueMutex());
    if (Queue().empty())
        return;
    // One entry per call: three waiting callbacks need three drains.
    const QueuedCallback entry = Queue().front();
    if (entry.name != nullptr)
        CallGameCenterCallback(entry.name, entry.argument);
    // Removed after its call, so an entry queued by the managed answer goes behind it and waits
    // for a later drain.
    Queue().pop_front();
}

// Counts queued callbacks only; closures still waiting in the posted list are not included.
size_t GameCenterCallbackQueueSizeForTesting()
{
    std::lock_guard<std::recursive_mutex> lock(QueueMutex());
    return Queue().size();
}

void ResetGameCenterSocialPlatformForTesting()
{
    // The wait comes first, because a completion arriving later would post into the list that has
    // just been cleared.
    HostGameKit::Shared().WaitUntilIdle();
    {
        std::lock_guard<std::mutex> lock(PostedMutex());
        Posted().clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(QueueMutex());
        Queue().clear();
    }
    delete g_Platform;
    // Set to null so that the next request builds a new platform and checks availability again.
    g_Platform = nullptr;
    g_AchievementCache.reset();
    g_ShowCompletionBanner = false;
}

// ----- Helpers

bool IsSystemVersionAtLeast(const char* version)
{
    // Part by part as numbers; missing parts count as 0.
    const std::string system = HostDevice::Current().SystemVersion();
    const char* a = system.c_str();
    const char* b = version;
    while (*a != '\0' || *b != '\0')
    {
        char* endA = nullptr;
        char* endB = nullptr;
        // At the end of a text strtol reads nothing and gives 0, which is how a missing part
        // counts as 0.
        const long partA = std::strtol(a, &endA, 10);
        const long partB = std::strtol(b, &endB, 10);
        // The first differing part decides. For system 5.1.1 against 5.0 the parts 5 and 5 match,
        // then 1 is greater than 0 and the answer is true. Comparing numbers, not letters, puts
        // 10.0 above 5.0.
        if (partA != partB)
            return partA > partB;
        a = *endA == '.' ? endA + 1 : endA;
        b = *endB == '.' ? endB + 1 : endB;
        if (endA == a && endB == b && *a != '\0' && *b != '\0')
            break;
    }
    // Reached when no part differed: equal versions count as at least, so 4.1 against 4.1 is true.
    return true;
}

// Makes a new texture on each call. Nothing here keeps it loaded; SetLocalUserImage does that for
// the one it stores.
Texture2D* CreatePlaceholderUserImage()
{
    Texture2D* texture = CreateTexture2D(kMemTexture);
    if (texture->InitTexture(kPlaceholderSide, kPlaceholderSide, kTextureFormatRGBA32, 0, 1))
    {
        // Never drawn into: cleared, so that no stale memory shows.
        if (UInt8* pixels = texture->GetRawImageData())
            std::memset(pixels, 0, (size_t)texture->GetCompleteImageSize());
    }
    return texture;
}

ScriptingObjectPtr TextureFromImage(const HostImage* image)
{
    Texture2D* texture = CreateTexture2D(kMemTexture);
    // A null image asks for a 0 by 0 texture and skips the decoding below, so the caller still
    // receives a texture wrapper.
    const int width = image ? image->Width() : 0;
    const int height = image ? image->Height() : 0;
    // The texture must be set up before the encoded image data is loaded into it; if the setup
    // fails, loading is not tried.
    if (texture->InitTexture(width, height, kTextureFormatRGBA32, 0, 1) && image != nullptr)
        texture->LoadImage(image->EncodedData().data(), image->EncodedData().size(), false, false);
    return GetOrCreateScriptingWrapper(texture);
}
