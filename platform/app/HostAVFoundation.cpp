/*
 * Plays and reads movies against the application's clock instead of real media services. An asset
 * loads its movie once, a player item turns ready or failed on a later run-loop turn, and the
 * player derives its position from banked seconds plus clock time since the last start. The end of
 * playback is a delayed call that checks on arrival whether it still applies. The reader bypasses
 * the player and copies frames out one by one. Deferred calls on items and players hold a weak
 * reference to a self cell that the destructors null.
 */
#include "platform/app/HostAVFoundation.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/app/HostNotificationCenter.h"

const char* const kHostPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

namespace
{
std::map<std::string, HostMovieFile>& RemoteMovies()
{
    static std::map<std::string, HostMovieFile> movies;
    return movies;
}

// Without an application the clock stands at 0, so a playing position does not advance.
double Now()
{
    HostApplication* application = HostApplication::Shared();
    return application != nullptr ? application->Time() : 0.0;
}

// Runs on a later run-loop turn (at once when no application runs).
void Later(std::function<void()> action)
{
    // With no application the action runs inside this call, so callers must set their own state
    // before calling.
    if (HostApplication* application = HostApplication::Shared())
        application->PerformAfterDelay(0.0, std::move(action));
    else
        action();
}

const char kFileScheme[] = "file://";
}  // namespace

// ----- Assets

std::shared_ptr<HostAVAsset> HostAVAsset::CreateWithURL(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (url.empty() || scheme == std::string::npos || scheme == 0)
        return nullptr;
    std::shared_ptr<HostAVAsset> asset(new HostAVAsset);
    asset->m_URL = url;
    return asset;
}

void HostAVAsset::DeclareRemoteMovieForTests(const std::string& url, const HostMovieFile& movie)
{
    // Load copies the entry into the asset, so a movie must be declared before the asset loads;
    // later changes don't reach it.
    RemoteMovies()[url] = movie;
}

void HostAVAsset::ClearRemoteMoviesForTests()
{
    RemoteMovies().clear();
}

bool HostAVAsset::IsFileURL() const
{
    // sizeof counts the terminating zero, so the prefix compared is 7 characters; a shorter URL
    // simply doesn't match.
    return m_URL.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0;
}

void HostAVAsset::Load()
{
    // A failed load counts as loaded too and is not tried again.
    if (m_Loaded)
        return;
    // The keys always load; only our movie files (or declared remote URLs) are playable.
    m_Loaded = true;
    if (IsFileURL())
        m_Playable = ReadHostMovieFile(m_URL.substr(sizeof kFileScheme - 1), m_Movie);
    else
    {
        auto found = RemoteMovies().find(m_URL);
        m_Playable = found != RemoteMovies().end();
        if (m_Playable)
            m_Movie = found->second;
    }
    // Clears whatever a failed read may have left in the movie.
    if (!m_Playable)
        m_Movie = HostMovieFile();
}

void HostAVAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // The requested key names are ignored, as one Load settles them all.
    m_Loading = true;
    // The asset stays alive until its keys have loaded.
    std::shared_ptr<HostAVAsset> self = shared_from_this();
    Later([self, completion] {
        self->Load();
        // Cleared before the completion runs, so that it finds the loading finished.
        self->m_Loading = false;
        if (completion)
            completion();
    });
}

HostAVAsset::KeyStatus HostAVAsset::StatusOfValueForKey(const std::string& key, HostError*) const
{
    if (key != "tracks" && key != "playable" && key != "duration")
        return kKeyUnknown;
    // Loaded is tested first, so asking again for a loaded asset's keys never reports them as
    // loading.
    return m_Loaded ? kKeyLoaded : (m_Loading ? kKeyLoading : kKeyUnknown);
}

std::vector<HostAVAsset::Track> HostAVAsset::VideoTracks() const
{
    // Doesn't trigger a load itself: before Load, as for an unplayable movie, the list is empty.
    if (!m_Playable)
        return {};
    Track track;
    track.trackID = 1;
    track.naturalWidth = (float)m_Movie.width;
    track.naturalHeight = (float)m_Movie.height;
    return {track};
}

HostMediaTime HostAVAsset::Duration() const
{
    if (!m_Playable)
        return HostMediaTime::Invalid();
    // Frames over rate: 60 frames at 30 a second last 2 s.
    return HostMediaTime::Make(m_Movie.frameCount, m_Movie.framesPerSecond);
}

// ----- Player items

HostAVPlayerItem::HostAVPlayerItem(std::shared_ptr<HostAVAsset> asset) : m_Asset(std::move(asset))
{
}

// Pending Prepare calls may outlive the item; nulling the cell tells them it is gone.
HostAVPlayerItem::~HostAVPlayerItem()
{
    *m_Self = nullptr;
}

HostMediaTime HostAVPlayerItem::Duration() const
{
    return m_Status == kStatusReadyToPlay && m_Asset ? m_Asset->Duration() : HostMediaTime::Invalid();
}

void HostAVPlayerItem::ObserveStatus(std::function<void()> observer)
{
    // The observer is called at once with the present status, so one set after the item became
    // ready misses nothing. An empty function removes it.
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
        m_StatusObserver();
}

void HostAVPlayerItem::Prepare()
{
    // An item is prepared once; handing it to another player neither restarts it nor changes a
    // settled status.
    if (m_Preparing || m_Status != kStatusUnknown)
        return;
    m_Preparing = true;
    std::weak_ptr<HostAVPlayerItem*> self = m_Self;
    Later([self] {
        std::shared_ptr<HostAVPlayerItem*> item = self.lock();
        if (!item || *item == nullptr)
            return;
        HostAVPlayerItem& it = **item;
        it.m_Preparing = false;
        if (it.m_Asset && it.m_Asset->IsPlayable())
            it.m_Status = kStatusReadyToPlay;
        else
        {
            it.m_Status = kStatusFailed;
            it.m_Error = HostError(std::string("The item cannot be played."), -11828, "media");
        }
        // Called last, when status and error are both in place for the observer to read.
        if (it.m_StatusObserver)
            it.m_StatusObserver();
    });
}

// ----- The player

HostAVPlayer::HostAVPlayer(std::shared_ptr<HostAVPlayerItem> item) : m_Item(std::move(item))
{
    if (m_Item)
        m_Item->Prepare();
}

HostAVPlayer::~HostAVPlayer()
{
    *m_Self = nullptr;
}

void HostAVPlayer::ObserveCurrentItem(std::function<void()> observer)
{
    m_ItemObserver = std::move(observer);
    if (m_ItemObserver)
        m_ItemObserver();
}

void HostAVPlayer::ReplaceCurrentItemWithPlayerItem(std::shared_ptr<HostAVPlayerItem> item)
{
    m_Item = std::move(item);
    m_Played = 0.0;
    m_StartedAt = Now();
    // ScheduleEnd also raises the generation, but isn't reached when paused and returns early
    // without an item; this makes the old item's end call stale in those cases too.
    ++m_Generation;
    if (m_Item)
        m_Item->Prepare();
    if (m_Playing)
        ScheduleEnd();
    if (m_ItemObserver)
        m_ItemObserver();
}

double HostAVPlayer::PlayedSeconds() const
{
    // With 2 s banked, a start at 10 and the clock at 11.5 the position is 3.5 s, cut to 3 for a 3
    // s item.
    double played = m_Played + (m_Playing ? Now() - m_StartedAt : 0.0);
    const double duration = m_Item ? m_Item->Duration().Seconds() : 0.0;
    return std::max(0.0, std::min(played, duration));
}

void HostAVPlayer::Play()
{
    // Restarting the clock while already playing would lose the time run since the last start.
    if (m_Playing)
        return;
    m_Playing = true;
    m_StartedAt = Now();
    ScheduleEnd();
}

void HostAVPlayer::Pause()
{
    if (!m_Playing)
        return;
    // Must precede clearing m_Playing, since PlayedSeconds adds the running time only while
    // playing.
    m_Played = PlayedSeconds();
    m_Playing = false;
    ++m_Generation;
}

HostMediaTime HostAVPlayer::CurrentTime() const
{
    if (!m_Item)
        return HostMediaTime::Zero();
    return HostMediaTime::FromSeconds(PlayedSeconds());
}

void HostAVPlayer::SeekToTime(const HostMediaTime& time)
{
    const double duration = m_Item ? m_Item->Duration().Seconds() : 0.0;
    // For a 5 s item a seek to 8 lands on 5, one to -1 on 0.
    m_Played = std::max(0.0, std::min(time.Seconds(), duration));
    // Time run before the seek must not be added to the new position.
    m_StartedAt = Now();
    ++m_Generation;
    if (m_Playing)
        ScheduleEnd();
}

// Counts the remaining time from m_Played alone, so callers bring m_Played and m_StartedAt up to
// date first. With 4 s of 10 banked, the call is due in 6.
void HostAVPlayer::ScheduleEnd()
{
    HostApplication* application = HostApplication::Shared();
    if (application == nullptr || !m_Item)
        return;
    // Only the newest scheduled call carries the current number; earlier ones can't be withdrawn
    // and return without effect when they fire.
    const int generation = ++m_Generation;
    // An item not yet ready has no length: the end is looked at again once it plays on.
    const double remaining = std::max(0.0, m_Item->Duration().Seconds() - m_Played);
    std::weak_ptr<HostAVPlayer*> self = m_Self;
    application->PerformAfterDelay(remaining, [self, generation] {
        std::shared_ptr<HostAVPlayer*> player = self.lock();
        if (!player || *player == nullptr)
            return;
        HostAVPlayer& it = **player;
        if (!it.m_Playing || it.m_Generation != generation || !it.m_Item)
            return;
        if (it.m_Item->GetStatus() != HostAVPlayerItem::kStatusReadyToPlay)
        {
            it.ScheduleEnd();  // not ready yet: look again on a later turn
            return;
        }
        // Reached early when the length was unknown at scheduling. If a 2 s item is found ready at
        // 0.5 s, that half second is banked and the next call comes 1.5 s later.
        if (it.PlayedSeconds() < it.m_Item->Duration().Seconds())
        {
            it.m_Played = it.PlayedSeconds();
            it.m_StartedAt = Now();
            it.ScheduleEnd();
            return;
        }
        it.m_Played = it.m_Item->Duration().Seconds();
        // Stopped before posting, so an observer that seeks back and calls Play really starts
        // again.
        it.m_Playing = false;
        HostNotificationCenter::DefaultCenter().PostNotification(kHostPlayerItemDidPlayToEndTimeNotification,
                                                                 it.m_Item.get());
    });
}

// ----- The reader

std::unique_ptr<HostAVAssetReader> HostAVAssetReader::Create(std::shared_ptr<HostAVAsset> asset, HostError* error)
{
    if (!asset || !asset->IsPlayable())
    {
        if (error != nullptr)
            *error = HostError(std::string("The asset cannot be read."), -11800, "media");
        return nullptr;
    }
    return std::unique_ptr<HostAVAssetReader>(new HostAVAssetReader(std::move(asset)));
}

// The start is used by StartReading and the duration by each copy, so set the range before
// reading. An invalid duration leaves the end open.
void HostAVAssetReader::SetTimeRange(const HostMediaTime& start, const HostMediaTime& duration)
{
    m_Start = start;
    m_Duration = duration;
}

bool HostAVAssetReader::CanAddOutput(uint32_t pixelFormat) const
{
    // One output per reader, added before reading starts, and in BGRA only.
    return !m_HasOutput && m_Status == kReaderUnknown && pixelFormat == HostPixelBuffer::kPixelFormatBGRA;
}

void HostAVAssetReader::AddOutput(uint32_t pixelFormat, bool)
{
    if (CanAddOutput(pixelFormat))
        m_HasOutput = true;
}

bool HostAVAssetReader::StartReading()
{
    // Needs an output and works once: a call in any later state fails the reader.
    if (m_Status != kReaderUnknown || !m_HasOutput)
    {
        m_Status = kReaderFailed;
        m_Error = HostError(std::string("The reader has no output."), -11800, "media");
        return false;
    }
    m_Status = kReaderReading;
    const HostMovieFile& movie = m_Asset->Movie();
    // The first frame presented at or after the range's start.
    m_NextFrame = 0;
    // At 10 frames a second a start of 0.25 s skips frames 0 to 2 and begins with frame 3, at 0.3
    // s.
    while (m_NextFrame < movie.frameCount &&
           HostMediaTime::Make(m_NextFrame, movie.framesPerSecond).Compare(m_Start) < 0)
        ++m_NextFrame;
    return true;
}

std::shared_ptr<HostSampleBuffer> HostAVAssetReader::CopyNextSampleBuffer()
{
    if (m_Status != kReaderReading)
        return nullptr;
    const HostMovieFile& movie = m_Asset->Movie();
    const HostMediaTime at = HostMediaTime::Make(m_NextFrame, movie.framesPerSecond);
    // The end is exclusive: from 1 s for 0.5 s at 10 frames a second, frames 10 to 14 are read and
    // 15 is not.
    const bool pastRange =
        m_Duration.valid && at.Compare(HostMediaTime::FromSeconds(m_Start.Seconds() + m_Duration.Seconds())) >= 0;
    if (m_NextFrame >= movie.frameCount || pastRange)
    {
        // Further calls then return null at the status check above.
        m_Status = kReaderCompleted;
        return nullptr;
    }
    std::shared_ptr<HostSampleBuffer> sample(new HostSampleBuffer);
    sample->image = HostPixelBufferRef(HostPixelBuffer::Create(movie.width, movie.height));
    if (sample->image && sample->image.Get()->LockBaseAddress() != nullptr)
    {
        const uint8_t* frame = movie.Frame(m_NextFrame);
        // The movie's rows are packed at 4 bytes a pixel; going through Row lets the buffer space
        // its own differently.
        for (int y = 0; y < movie.height; ++y)
            std::memcpy(sample->image.Get()->Row(y), frame + (size_t)y * movie.width * 4, (size_t)movie.width * 4);
        sample->image.Get()->UnlockBaseAddress();
    }
    sample->presentationTime = at;
    ++m_NextFrame;
    ++m_FramesRead;
    return sample;
}

void HostAVAssetReader::CancelReading()
{
    // A completed or failed reader keeps its status.
    if (m_Status == kReaderReading || m_Status == kReaderUnknown)
        m_Status = kReaderCancelled;
}
