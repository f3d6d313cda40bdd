/*
 * Keeps the state of a host-side game service (sign-in, scores, achievements, players) and answers
 * requests through completions. A request reads its data and any chosen failure at the moment of
 * the call, copies them into a closure, and passes that to HostGameKit::Complete, which runs it
 * inline or queues it for a single worker thread. Sign-in is the exception and calls its handler
 * directly. The local player's scores go out to a text file and come back through
 * HostGameKit::Board, which merges them with scores added for other players. Pointers handed to a
 * completion refer to data held for that call, so a receiver that needs the data longer must copy
 * it.
 */
#include "platform/app/HostGameKit.h"

#include <algorithm>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/HostRegularFile.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostLeaderboardFile.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/HostValue.h"

HostLocalPlayer& HostLocalPlayer::LocalPlayer()
{
    // The lambda runs once, on the first call, so the config file is read a single time per
    // process and later edits to it have no effect until a restart.
    static HostLocalPlayer& player = *[] {
        static HostLocalPlayer made;
        // The player the next sign-in signs in: <home>/GameCenter.cfg may name them.
        HostDictionary config;
        if (ReadHostConfigFile(HostHomeFolder() + "/GameCenter.cfg", config))
        {
            // Each key is looked up on its own, so a file that names just an alias keeps the
            // default player ID and age flag.
            if (auto it = config.find("alias"); it != config.end())
                made.m_NextAlias = it->second.String();
            if (auto it = config.find("playerID"); it != config.end())
                made.m_NextPlayerID = it->second.String();
            if (auto it = config.find("underage"); it != config.end())
                made.m_NextUnderage = it->second.BoolValue();
        }
        return &made;
    }();
    return player;
}

// Changes what the next sign-in will do and signs the player out. The alias and player ID of an
// earlier sign-in stay readable until then, which is why callers test IsAuthenticated first.
void HostLocalPlayer::SetOutcomeForTesting(HostSignInOutcome outcome, const std::string& alias,
                                           const std::string& playerID, bool underage)
{
    m_Outcome = outcome;
    m_NextAlias = alias;
    m_NextPlayerID = playerID;
    m_NextUnderage = underage;
    m_Authenticated = false;
}

// Acts on the outcome chosen beforehand and calls the handler before returning; the handler is not
// kept, so it is called at most once per install. An empty handler signs nobody in.
void HostLocalPlayer::SetAuthenticateHandler(AuthenticateHandler handler)
{
    HostServiceLog("gamekit", "authenticate handler installed");
    if (!handler)
        return;
    switch (m_Outcome)
    {
    case HostSignInOutcome::kAuthenticated:
        // The player's fields are filled in before the handler runs, because two null arguments
        // tell the handler to look at IsAuthenticated and the player itself.
        m_Authenticated = true;
        m_Alias = m_NextAlias;
        m_PlayerID = m_NextPlayerID;
        m_Underage = m_NextUnderage;
        HostServiceLog("gamekit", "local player signed in");
        handler(nullptr, nullptr);
        break;
    case HostSignInOutcome::kNeedsSignIn:
        HostServiceLog("gamekit", "sign-in view controller handed to the handler");
        // Ownership of the new controller passes to the handler. m_Authenticated is left as it
        // was, since being handed a sign-in view is not yet a sign-in.
        handler(std::make_unique<HostViewController>(), nullptr);
        break;
    case HostSignInOutcome::kFailed:
    {
        m_Authenticated = false;
        HostServiceLog("gamekit", "sign-in failed");
        // The error lives on this stack frame, so the pointer is valid just for the length of the
        // handler call.
        const HostError error{std::string("The requested operation could not be completed.")};
        handler(nullptr, &error);
        break;
    }
    }
}

// This form has no way to hand over a sign-in controller, so kNeedsSignIn counts as a failure just
// like kFailed. Unlike an empty handler above, an empty completion still changes the sign-in
// state.
void HostLocalPlayer::AuthenticateWithCompletionHandler(const std::function<void(const HostError* error)>& completion)
{
    HostServiceLog("gamekit", "authenticate with completion handler");
    const HostError error{std::string("The requested operation could not be completed.")};
    const bool ok = m_Outcome == HostSignInOutcome::kAuthenticated;
    m_Authenticated = ok;
    if (ok)
    {
        m_Alias = m_NextAlias;
        m_PlayerID = m_NextPlayerID;
        m_Underage = m_NextUnderage;
    }
    HostServiceLog("gamekit", ok ? "local player signed in" : "sign-in failed");
    if (completion)
        completion(ok ? nullptr : &error);
}

namespace
{
// A leaderboard file gains two short lines a game; this is far beyond any real one.
constexpr size_t kMaxLeaderboardFileBytes = 16 << 20;
}

std::string HostScore::LeaderboardFilePath()
{
    return HostUserFolder(kHostLibraryDirectory) + "/Leaderboard.txt";
}

std::string HostScore::LeaderboardFileText()
{
    const std::string path = LeaderboardFilePath();
    std::string text, kind;
    const HostFileRead read = ReadHostRegularFile(path, kMaxLeaderboardFileBytes, &text, &kind);
    // Only these two outcomes are printed here; for other results, the text is returned without a
    // message from this function.
    if (read == HostFileRead::kNotRegular)
        std::fprintf(stderr, "host gamekit: %s is %s, not a leaderboard file; it is not read\n", path.c_str(), kind.c_str());
    else if (read == HostFileRead::kTooLarge)
        std::fprintf(stderr, "host gamekit: %s is larger than %zu bytes; it is not read\n", path.c_str(), kMaxLeaderboardFileBytes);
    return text;
}

// Appends the score during the call itself; only the completion can be put off to the worker. An
// empty completion still leaves the score recorded.
void HostScore::ReportScoreWithCompletionHandler(const std::function<void(const HostError* error)>& completion)
{
    const std::string path = LeaderboardFilePath();
    // The home itself may not exist yet (a fresh --home folder): make the whole path.
    std::error_code ignored;
    // The error code is dropped because a folder that could not be made shows up next as a failed
    // open, which leaves written false.
    std::filesystem::create_directories(HostUserFolder(kHostLibraryDirectory), ignored);
    bool written = false;
    // Appended only to a regular file: opening a named pipe to write would wait for a reader.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    struct stat st;
    // Checking the open descriptor rather than the path means the file tested is the file written.
    // A pipe that already has a reader opens even with O_NONBLOCK and is turned away here; a
    // failed open (-1) skips both branches.
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))
        close(fd);
    else if (fd >= 0)
    {
        // A value of 1200 for category "easy" becomes the line "easy 1200" with a newline. It goes
        // out in one write on an O_APPEND descriptor, so it lands at the end of the file; a short
        // write counts as a failure.
        const std::string line = m_Category + " " + std::to_string(m_Value) + "\n";
        written = write(fd, line.data(), line.size()) == (ssize_t)line.size();
        // close stands first in the condition so that it runs even after a failed write; the other
        // way round, && would skip it and leak the descriptor.
        written = close(fd) == 0 && written;
    }
    HostGameKit& kit = HostGameKit::Shared();
    if (kit.Fails(HostGameKitRequest::kReportScore))
        written = false;
    HostServiceLog("gamekit", "score %" PRId64 " for %s %s", m_Value, m_Category.c_str(),
                   written ? "added to the leaderboard file" : "not written: the leaderboard file cannot be written");
    if (!completion)
        return;
    // Completion and result are captured by value because this call may have returned before the
    // worker runs the closure. The error is built inside it so that its address holds during the
    // callback.
    kit.Complete([completion, written] {
        const HostError error{std::string("The leaderboard file could not be written.")};
        completion(written ? nullptr : &error);
    });
}

void HostAchievement::ReportAchievementWithCompletionHandler(
    const std::function<void(const HostError* error)>& completion)
{
    HostServiceLog("gamekit", "achievement %s at %g percent reported%s", m_Identifier.c_str(), m_Percent,
                   m_ShowsBanner ? " (completion banner)" : "");
    HostGameKit& kit = HostGameKit::Shared();
    const bool fails = kit.Fails(HostGameKitRequest::kReportAchievement);
    if (!fails)
    {
        // The service keeps a copy carrying the report time; the caller's own object does not get
        // the new date. A report chosen to fail stores nothing, so earlier progress stays.
        HostAchievement stored = *this;
        stored.SetLastReportedDate((double)std::time(nullptr));
        kit.StoreAchievement(stored);
    }
    if (!completion)
        return;
    const HostError error = kit.ErrorFor(HostGameKitRequest::kReportAchievement);
    kit.Complete([completion, fails, error] { completion(fails ? &error : nullptr); });
}

HostLeaderboardViewController::HostLeaderboardViewController()
{
    HostServiceLog("gamekit", "leaderboard view controller created");
}

HostLeaderboardViewController::~HostLeaderboardViewController() = default;

void HostLeaderboardViewController::SetCategory(std::optional<std::string> category)
{
    m_Category = std::move(category);
    HostServiceLog("gamekit", "leaderboard category %s", m_Category ? m_Category->c_str() : "(default)");
}

void HostLeaderboardViewController::PressDone()
{
    HostServiceLog("gamekit", "leaderboard Done pressed");
    // Keep the delegate call last: the delegate may destroy this controller, and nothing after it
    // touches a member. The delegate is a plain pointer that the controller does not own.
    if (m_Delegate != nullptr)
        m_Delegate->leaderboardViewControllerDidFinish(this);
}

HostAchievementViewController::HostAchievementViewController()
{
    HostServiceLog("gamekit", "achievements view controller created");
}

void HostAchievementViewController::PressDone()
{
    HostServiceLog("gamekit", "achievements Done pressed");
    if (m_Delegate != nullptr)
        m_Delegate->achievementViewControllerDidFinish(this);
}

namespace
{
using PhotoCompletion = std::function<void(std::shared_ptr<HostImage>, const HostError*)>;

// A photo or image request: the picture, or an error (code 3 for a missing photo).
void CompleteWithImage(HostGameKitRequest request, std::shared_ptr<HostImage> image, int missingCode,
                       PhotoCompletion completion)
{
    HostGameKit& kit = HostGameKit::Shared();
    HostError error = kit.ErrorFor(request);
    bool failed = kit.Fails(request);
    // A chosen failure wins over a missing picture, so missingCode and its text appear only when
    // the request itself was meant to succeed. The domain set by ErrorFor is kept in both cases.
    if (!failed && !image)
    {
        failed = true;
        error.code = missingCode;
        error.localizedDescription = std::string("The requested image is not available.");
    }
    if (!completion)
        return;
    kit.Complete([completion, image, failed, error] { completion(failed ? nullptr : image, failed ? &error : nullptr); });
}
}  // namespace

void HostLocalPlayer::LoadPhotoForSize(int size, PhotoCompletion completion)
{
    HostServiceLog("gamekit", "local player photo requested (size %d)", size);
    CompleteWithImage(HostGameKitRequest::kPhoto, HostGameKit::Shared().LocalPhoto(), 3, std::move(completion));
}

void HostLocalPlayer::LoadFriendsWithCompletionHandler(
    std::function<void(const std::vector<std::string>*, const HostError*)> completion)
{
    HostServiceLog("gamekit", "friends requested");
    HostGameKit& kit = HostGameKit::Shared();
    std::vector<std::string> ids;
    // The friends are the known players marked as such.
    for (const HostGameKitPlayer& p : kit.FriendsForTesting())
        ids.push_back(p.playerID);
    const bool failed = kit.Fails(HostGameKitRequest::kFriends);
    const HostError error = kit.ErrorFor(HostGameKitRequest::kFriends);
    if (!completion)
        return;
    kit.Complete([completion, ids, failed, error] { completion(failed ? nullptr : &ids, failed ? &error : nullptr); });
}

void HostGameKitPlayer::LoadPhotoForSize(int size, PhotoCompletion completion) const
{
    HostServiceLog("gamekit", "player photo requested (size %d)", size);
    CompleteWithImage(HostGameKitRequest::kPhoto, photo, 3, std::move(completion));
}

void HostAchievementDescription::LoadImageWithCompletionHandler(PhotoCompletion completion) const
{
    HostServiceLog("gamekit", "achievement image requested");
    // A missing achievement image is reported with code 0, where a missing photo gives 3.
    CompleteWithImage(HostGameKitRequest::kDescriptionImage, image, 0, std::move(completion));
}

// Builds the whole board first, then cuts the asked range out of it. The board comes from
// HostGameKit::Board already ordered best first, so ranks are simply positions. The time and
// player scopes do not affect the result.
void HostLeaderboard::LoadScoresWithCompletionHandler(
    std::function<void(const std::vector<HostScoreEntry>*, const HostError*)> completion)
{
    HostServiceLog("gamekit", "scores of %s requested (ranks %d to %d)", m_Category.c_str(), m_Location,
                   m_Location + m_Length - 1);
    HostGameKit& kit = HostGameKit::Shared();
    HostLocalPlayer& local = HostLocalPlayer::LocalPlayer();
    std::vector<HostScoreEntry> board;
    const double now = (double)std::time(nullptr);
    for (const auto& entry : kit.Board(m_Category))
    {
        // m_HasPlayerIDs tells a request made with an empty ID list, which matches nobody, from
        // one made without a list, which takes everybody.
        if (m_HasPlayerIDs && std::find(m_PlayerIDs.begin(), m_PlayerIDs.end(), entry.first) == m_PlayerIDs.end())
            continue;
        HostScoreEntry score;
        score.category = m_Category;
        score.value = entry.second;
        // Board entries are pairs of player and value with no date, so each score carries the time
        // of this load.
        score.date = now;
        score.formattedValue = std::to_string(entry.second);
        score.playerID = entry.first;
        board.push_back(score);
    }
    // Ranks are given after the ID filter and so count within the chosen players. With A 90, B 70,
    // C 50 and a request for A and C, C gets rank 2, not 3.
    for (size_t i = 0; i < board.size(); ++i)
        board[i].rank = (int)i + 1;

    const bool failed = kit.Fails(HostGameKitRequest::kLoadScores);
    const HostError error = kit.ErrorFor(HostGameKitRequest::kLoadScores);
    std::vector<HostScoreEntry> range;
    std::optional<HostScoreEntry> localScore;
    for (const HostScoreEntry& score : board)
    {
        // The range is half open: location 3 with length 2 takes ranks 3 and 4. A range past the
        // end of the board gives an empty list, not an error.
        if (score.rank >= m_Location && score.rank < m_Location + m_Length)
            range.push_back(score);
        // Looked for over the whole filtered board, so the local player's entry is found even when
        // its rank is outside the range.
        if (local.IsAuthenticated() && score.playerID == local.PlayerID())
            localScore = score;
    }
    // Must be set before Complete: with inline completions the closure has already cleared it when
    // Complete returns, and setting it afterwards would leave the request loading for ever.
    m_Loading = true;
    // A failed load keeps the local score, range and title of the previous one.
    if (!failed)
    {
        m_LocalScore = localScore;
        m_MaxRange = (unsigned)board.size();
        m_Title = HostLeaderboardTitle(m_Category);
    }
    // The closure holds a bare this, so the HostLeaderboard has to outlive its pending completion.
    // The flag is cleared before the callback, which therefore sees the load as finished.
    kit.Complete([this, completion, range, failed, error] {
        m_Loading = false;
        if (completion)
            completion(failed ? nullptr : &range, failed ? &error : nullptr);
    });
}

// A first-in, first-out queue with one thread that drains it. The mutex guards queue, busy and
// held; wake tells the thread there may be work, and idle tells waiters that the queue has run
// dry.
struct HostGameKit::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    bool busy = false;
    bool held = false;
    std::thread thread;

    Worker()
    {
        // Started in the constructor body, when the mutex, conditions and flags that Run uses are
        // already built. Being detached, the thread needs this object to stay alive for as long as
        // the process runs.
        thread = std::thread([this] { Run(); });
        thread.detach();
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // The predicate is checked again after each wake-up, so spurious wake-ups and a notify
            // sent while held do no harm.
            wake.wait(lock, [this] { return !queue.empty() && !held; });
            std::function<void()> next = std::move(queue.front());
            queue.pop_front();
            // Set under the same lock that emptied the queue. Otherwise a waiter could see an
            // empty queue while the last completion had yet to run.
            busy = true;
            // The completion runs unlocked because it may make new requests, and Complete takes
            // this same mutex.
            lock.unlock();
            next();
            lock.lock();
            busy = false;
            // Work queued by the completion itself is in the queue by now, so waiters are not told
            // until that has run too.
            if (queue.empty())
                idle.notify_all();
        }
    }
};

HostGameKit& HostGameKit::Shared()
{
    static HostGameKit kit;
    return kit;
}

void HostGameKit::SetCompletionsOnWorker(bool onWorker)
{
    // Turning this off leaves the worker in place to finish what it has; new completions then run
    // inline and may overtake those still queued.
    m_OnWorker = onWorker;
    // Made once and kept for the process (never joined: it waits on its queue).
    if (onWorker && m_Worker == nullptr)
        m_Worker = new Worker();
}

// Inline completions run inside the request that made them, so a request must finish updating its
// own state before calling this.
void HostGameKit::Complete(std::function<void()> completion)
{
    if (!m_OnWorker)
    {
        completion();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->queue.push_back(std::move(completion));
    }
    m_Worker->wake.notify_one();
}

void HostGameKit::WaitUntilIdle()
{
    if (m_Worker == nullptr)
        return;
    std::unique_lock<std::mutex> lock(m_Worker->mutex);
    // Held work does not count as pending, but a completion in progress does. Do not call this
    // from a completion on the worker: busy stays true until that completion returns, so the wait
    // could not end.
    m_Worker->idle.wait(lock, [this] { return (m_Worker->queue.empty() || m_Worker->held) && !m_Worker->busy; });
}

void HostGameKit::SetWorkerHeld(bool held)
{
    if (m_Worker == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->held = held;
    }
    m_Worker->wake.notify_one();
}

void HostGameKit::SetFailing(HostGameKitRequest request, bool fails)
{
    // The request is used directly as an index, so it must be a real request; kCount is only the
    // size of the array.
    m_Failing[(int)request] = fails;
}

bool HostGameKit::Fails(HostGameKitRequest request) const
{
    return m_Failing[(int)request];
}

// The same error for each request; the code keeps HostError's default.
HostError HostGameKit::ErrorFor(HostGameKitRequest) const
{
    HostError error;
    error.localizedDescription = std::string("The requested operation could not be completed.");
    error.domain = "gamekit";
    return error;
}

void HostGameKit::SetLocalPhoto(std::shared_ptr<HostImage> photo)
{
    m_LocalPhoto = std::move(photo);
}

std::shared_ptr<HostImage> HostGameKit::LocalPhoto() const
{
    return m_LocalPhoto;
}

void HostGameKit::AddPlayer(HostGameKitPlayer player)
{
    m_Players.push_back(std::move(player));
}

std::vector<HostGameKitPlayer> HostGameKit::FriendsForTesting() const
{
    std::vector<HostGameKitPlayer> friends;
    for (const HostGameKitPlayer& p : m_Players)
        if (p.isFriend)
            friends.push_back(p);
    return friends;
}

void HostGameKit::AddAchievementDescription(HostAchievementDescription description)
{
    m_Descriptions.push_back(std::move(description));
}

void HostGameKit::AddScore(const std::string& category, const std::string& playerID, int64_t value)
{
    m_Scores.push_back(OtherScore{category, playerID, value});
}

std::vector<std::pair<std::string, int64_t>> HostGameKit::OtherScores(const std::string& category) const
{
    std::vector<std::pair<std::string, int64_t>> out;
    for (const OtherScore& s : m_Scores)
        if (s.category == category)
            out.emplace_back(s.playerID, s.value);
    return out;
}

std::vector<std::pair<std::string, int64_t>> HostGameKit::Board(const std::string& category) const
{
    std::vector<std::pair<std::string, int64_t>> scores = OtherScores(category);
    const HostLocalPlayer& local = HostLocalPlayer::LocalPlayer();
    // The file's lines name no player, so its best value is credited to whoever is signed in now.
    // Signed out, the file is not read and the board holds only the added scores.
    if (local.IsAuthenticated())
        if (std::optional<int64_t> value = BestLeaderboardFileValue(HostScore::LeaderboardFileText(), category))
            scores.emplace_back(local.PlayerID(), *value);
    return BestScorePerPlayer(scores);
}

// The signed-in player is checked first and so wins over an added player with the same ID. Among
// added players with equal IDs, the first one added is used.
std::string HostGameKit::AliasOf(const std::string& playerID) const
{
    const HostLocalPlayer& local = HostLocalPlayer::LocalPlayer();
    if (local.IsAuthenticated() && playerID == local.PlayerID())
        return local.Alias();
    for (const HostGameKitPlayer& p : m_Players)
        if (p.playerID == playerID)
            return p.alias;
    return std::string();
}

std::string HostLeaderboardTitle(const std::string& category)
{
    const HostValue& title = HostBundle::Main().ObjectForInfoDictionaryKey("LeaderboardTitle." + category);
    // An entry that is missing, empty or not a string falls back to the category, so a board does
    // not end up with a blank title because of its entry.
    return title.IsString() && !title.String().empty() ? title.String() : category;
}

std::optional<std::string> HostDefaultLeaderboardCategory()
{
    const HostValue& named = HostBundle::Main().ObjectForInfoDictionaryKey("LeaderboardDefault");
    if (named.IsString() && !named.String().empty())
        return named.String();
    const std::vector<std::pair<std::string, int64_t>> entries = LeaderboardFileEntries(HostScore::LeaderboardFileText());
    if (entries.empty())
        return std::nullopt;
    return entries.front().first;
}

void HostGameKit::ResetForTesting()
{
    // Lets queued completions finish before the state is cleared, so they do not run in the middle
    // of the next test. While the worker is held this returns with the queue still full. The
    // completion mode, the hold and the local player's sign-in are not reset.
    WaitUntilIdle();
    m_ClassExists = true;
    for (bool& f : m_Failing)
        f = false;
    m_LocalPhoto.reset();
    m_Players.clear();
    m_Descriptions.clear();
    m_Achievements.clear();
    m_Scores.clear();
}

void HostGameKit::LoadPlayersForIdentifiers(
    const std::vector<std::string>& ids,
    std::function<void(const std::vector<HostGameKitPlayer>*, const HostError*)> completion)
{
    if (!completion)
        return;
    HostServiceLog("gamekit", "%zu players requested", ids.size());
    std::vector<HostGameKitPlayer> players;
    // The outer loop over the IDs gives the result the caller's order: asking for B, A, B returns
    // B, A, B, with the repeat kept.
    for (const std::string& id : ids)
        for (const HostGameKitPlayer& p : m_Players)
            if (p.playerID == id)
                players.push_back(p);
    const bool failed = Fails(HostGameKitRequest::kPlayers);
    const HostError error = ErrorFor(HostGameKitRequest::kPlayers);
    Complete([completion, players, failed, error] { completion(failed ? nullptr : &players, failed ? &error : nullptr); });
}

void HostGameKit::LoadAchievementDescriptions(
    std::function<void(const std::vector<HostAchievementDescription>*, const HostError*)> completion)
{
    HostServiceLog("gamekit", "achievement descriptions requested");
    // A copy taken now, so descriptions added before the worker runs do not appear in this answer.
    const std::vector<HostAchievementDescription> descriptions = m_Descriptions;
    const bool failed = Fails(HostGameKitRequest::kDescriptions);
    const HostError error = ErrorFor(HostGameKitRequest::kDescriptions);
    Complete([completion, descriptions, failed, error] {
        completion(failed ? nullptr : &descriptions, failed ? &error : nullptr);
    });
}

void HostGameKit::LoadAchievements(std::function<void(const std::vector<HostAchievement>*, const HostError*)> completion)
{
    HostServiceLog("gamekit", "achievements requested");
    const std::vector<HostAchievement> achievements = m_Achievements;
    const bool failed = Fails(HostGameKitRequest::kAchievements);
    const HostError error = ErrorFor(HostGameKitRequest::kAchievements);
    Complete([completion, achievements, failed, error] {
        completion(failed ? nullptr : &achievements, failed ? &error : nullptr);
    });
}

void HostGameKit::ResetAchievements(std::function<void(const HostError*)> completion)
{
    HostServiceLog("gamekit", "achievements reset");
    const bool failed = Fails(HostGameKitRequest::kResetAchievements);
    // Progress is cleared during the call, not when the completion runs, so a load made right
    // after it already gets an empty list.
    if (!failed)
        m_Achievements.clear();
    const HostError error = ErrorFor(HostGameKitRequest::kResetAchievements);
    Complete([completion, failed, error] {
        if (completion)
            completion(failed ? &error : nullptr);
    });
}

// Replaces an entry in place, so the list stays in order of first report with one entry per
// identifier. The newest report wins even when lower: 100 followed by 40 leaves 40.
void HostGameKit::StoreAchievement(const HostAchievement& achievement)
{
    for (HostAchievement& a : m_Achievements)
        if (a.Identifier() == achievement.Identifier())
        {
            a = achievement;
            return;
        }
    m_Achievements.push_back(achievement);
}
