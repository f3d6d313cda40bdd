/*
 * Loads a movie asynchronously, then plays it into a view or turns its frames into a texture.
 * loadVideo leads to prepareAsset on the main queue, which builds the item and its observers;
 * playback can start once both the item's status and the player's current item have been reported.
 * Texture playback runs an asset reader beside the player, and curFrameTexture moves it forward to
 * match the player's clock. unloadPlayer returns the object to its unloaded state and also serves
 * the destructor.
 */
#include "shell/Classes/iPhone/VideoPlayer.h"

#include <cstdio>

#include "platform/app/HostNotificationCenter.h"

namespace
{
const std::vector<std::string> kAssetKeys = {"tracks", "playable"};

bool IsFileURL(const std::string& url)
{
    // Looks at the first seven characters only and is case-sensitive; a shorter string does not
    // match.
    return url.compare(0, 7, "file://") == 0;
}
}  // namespace

// The shared box is cleared first, so a delayed load callback finds it gone or null and does not
// call prepareAsset on a destroyed player.
VideoPlayer::~VideoPlayer()
{
    *m_Self = nullptr;
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return IsFileURL(url);
}

void VideoPlayer::reportError(const HostError& error, const char* category)
{
    // Either string may be absent, and %s needs a real pointer, so an empty string is printed
    // instead.
    std::printf("[%s]Error: %s\n", category, error.localizedDescription ? error.localizedDescription->c_str() : "");
    std::printf("%s\n", error.localizedFailureReason ? error.localizedFailureReason->c_str() : "");
    std::fflush(stdout);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<HostAVAsset> asset = HostAVAsset::CreateWithURL(url);
    if (!asset)
        return false;
    // The callbacks hold the asset strongly, which keeps it alive until its keys load, but the
    // player only weakly, since it may be destroyed first.
    std::weak_ptr<VideoPlayer*> self = m_Self;
    asset->LoadValuesAsynchronously(kAssetKeys, [self, asset] {
        // On the main queue, a turn after the keys loaded.
        if (HostApplication* application = HostApplication::Shared())
            application->PerformAfterDelay(0.0, [self, asset] {
                std::shared_ptr<VideoPlayer*> player = self.lock();
                if (player && *player != nullptr)
                    (*player)->prepareAsset(asset);
            });
    });
    return true;
}

void VideoPlayer::stopObservingItem()
{
    if (m_PlayerItem)
        m_PlayerItem->ObserveStatus(nullptr);
    if (m_EndToken >= 0)
        HostNotificationCenter::DefaultCenter().RemoveObserver(m_EndToken);
    m_EndToken = -1;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<HostAVAsset>& asset)
{
    // Both checks run before any member changes, so a movie that is already loaded keeps its item
    // and readiness when the new one is refused.
    for (const std::string& key : kAssetKeys)
    {
        HostError error;
        if (asset->StatusOfValueForKey(key, &error) == HostAVAsset::kKeyFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    if (m_PlayerItem)
    {
        // The observers capture this object and the old item's address, so they are removed before
        // the item is released.
        stopObservingItem();
        m_PlayerItem.reset();
    }
    // A new item is ready again only once its status says so.
    m_AssetReady = false;
    m_PlayerReady = false;
    m_PlayerItem = std::make_shared<HostAVPlayerItem>(asset);
    m_PlayerItem->ObserveStatus([this] { onItemStatus(); });
    const HostAVPlayerItem* item = m_PlayerItem.get();
    m_EndToken = HostNotificationCenter::DefaultCenter().AddObserver(
        kHostPlayerItemDidPlayToEndTimeNotification, [this, item](const HostNotification& notification) {
            // The observer is registered by notification name, so the address picks out this
            // player's own item. The captured pointer is compared, not dereferenced.
            if (notification.object == item && delegate != nullptr)
                delegate->onPlayerDidFinishPlayingVideo();
        });
    // The player is made once and reused by later loads. A new one already holds the item and is
    // just moved to time zero; an existing one gets the item swapped in.
    if (!m_Player)
    {
        m_Player.reset(new HostAVPlayer(m_PlayerItem));
        m_Player->ObserveCurrentItem([this] { onCurrentItem(); });
        m_Player->SetAllowsExternalPlayback(false);
    }
    if (m_Player->CurrentItem() != m_PlayerItem.get())
        m_Player->ReplaceCurrentItemWithPlayerItem(m_PlayerItem);
    else
        m_Player->SeekToTime(HostMediaTime::Zero());
}

void VideoPlayer::onCurrentItem()
{
    if (m_Player == nullptr || m_Player->CurrentItem() == nullptr)
        return;
    // On a first load the two reports may come in either order, and the second calls becomeReady.
    // This flag then stays set until unloadPlayer, so for a replacement item the status report
    // alone completes readiness.
    m_ItemReady = true;
    if (m_AssetReady)
        becomeReady();
}

void VideoPlayer::onItemStatus()
{
    const int status = m_PlayerItem->GetStatus();
    if (status == HostAVPlayerItem::kStatusFailed)
        reportError(m_PlayerItem->Error(), "prepareAsset");
    if (status != HostAVPlayerItem::kStatusReadyToPlay)
        return;
    // The first video track gives the size; a movie without video tracks still becomes ready.
    const std::vector<HostAVAsset::Track> tracks = m_PlayerItem->Asset()->VideoTracks();
    if (!tracks.empty())
    {
        m_VideoSize.width = tracks[0].naturalWidth;
        m_VideoSize.height = tracks[0].naturalHeight;
    }
    m_Duration = m_PlayerItem->Duration();
    m_AssetReady = true;
    if (m_ItemReady)
        becomeReady();
}

void VideoPlayer::becomeReady()
{
    m_PlayerReady = true;
    if (delegate != nullptr)
        delegate->onPlayerReady();
}

bool VideoPlayer::play(VideoPlayerView* view)
{
    if (!m_PlayerReady)
        return false;
    // The reader is needed only without a view. If none can be created, play still returns true
    // and curFrameTexture returns 0.
    if (view != nullptr)
        view->setPlayer(m_Player.get());
    else
        prepareReader();
    m_CurFrameTimestamp = m_LastFrameTimestamp = HostMediaTime::Zero();
    m_Player->Play();
    return true;
}

bool VideoPlayer::isPlaying() const
{
    return m_PlayerReady && m_Player && m_Player->Rate() != 0.0f;
}

void VideoPlayer::pause()
{
    // m_PlayerReady implies a player: m_ItemReady is set only while one exists, and unloadPlayer
    // clears the flags along with it.
    if (m_PlayerReady && m_Player->Rate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::seekTo(float seconds)
{
    // The cast drops the fraction, so 2.9 seeks to 2 seconds.
    seekToTimestamp(HostMediaTime::Make((int64_t)seconds, 1));
}

void VideoPlayer::seekToTimestamp(const HostMediaTime& time)
{
    if (m_Player)
        m_Player->SeekToTime(time);
    // Equal timestamps mean that no new frame waits to be shown; curFrameTexture samples again
    // only after reading a later one.
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

float VideoPlayer::durationSeconds() const
{
    return m_Duration.valid ? (float)m_Duration.Seconds() : 0.0f;
}

void VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return;
    // An asset reader runs through its range once, so each start of texture playback needs a new
    // one.
    cleanupAssetReader();
    const std::shared_ptr<HostAVAsset>& asset = m_PlayerItem->Asset();
    if (!asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    HostError error;
    m_Reader = HostAVAssetReader::Create(asset, &error);
    if (!m_Reader)
    {
        reportError(error, "prepareReader");
        return;
    }
    // The range and the output must be set before StartReading; the reader accepts neither
    // afterwards.
    m_Reader->SetTimeRange(HostMediaTime::Zero(), m_Duration);
    if (!m_Reader->CanAddOutput(HostPixelBuffer::kPixelFormatBGRA))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return;
    }
    m_Reader->AddOutput(HostPixelBuffer::kPixelFormatBGRA, false);
    if (m_Reader->StartReading())
    {
        cleanupCVTextureCache();
        InitVideoSampling(&m_VideoSampling);
    }
    else
        reportError(m_Reader->Error(), "prepareReader");
}

unsigned VideoPlayer::curFrameTexture()
{
    if (!m_Reader)
        return 0;
    const unsigned last = GetLastSampledTexture(&m_VideoSampling);
    const HostMediaTime time = m_Player ? m_Player->CurrentTime() : HostMediaTime::Zero();
    if (time == m_CurTime)
        return last;
    if (m_Reader->GetStatus() == HostAVAssetReader::kReaderReading)
    {
        m_CurTime = time;
        // Read ahead to the first frame presented after the player's time.
        while (m_Reader->GetStatus() == HostAVAssetReader::kReaderReading && m_CurFrameTimestamp.Compare(m_CurTime) <= 0)
        {
            // With frames at 0.00, 0.04 and 0.08 and the player at 0.05, the loop stops holding
            // 0.08. A call at 0.07 reads nothing more and returns the same texture.
            m_SampleBuffer.reset();
            m_SampleBuffer = m_Reader->CopyNextSampleBuffer();
            if (!m_SampleBuffer)
            {
                // No further sample: the textures are released, so 0 is returned rather than a
                // stale name.
                cleanupCVTextureCache();
                return 0;
            }
            m_CurFrameTimestamp = m_SampleBuffer->presentationTime;
        }
    }
    if (m_SampleBuffer && m_LastFrameTimestamp.Compare(m_CurFrameTimestamp) < 0)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        return SampleVideoBuffer(&m_VideoSampling, m_SampleBuffer->image.Get(), (int)m_VideoSize.width,
                                 (int)m_VideoSize.height);
    }
    return last;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The mix belongs to the current item and is rebuilt for its audio tracks, so an item loaded
    // later needs the call again.
    std::vector<std::pair<int, float>> mix;
    for (const HostAVAsset::Track& track : m_PlayerItem->Asset()->AudioTracks())
        mix.push_back({track.trackID, volume});
    m_PlayerItem->SetAudioMix(std::move(mix));
    return true;
}

int VideoPlayer::framesRead() const
{
    return m_Reader ? m_Reader->FramesRead() : 0;
}

void VideoPlayer::cleanupCVTextureCache()
{
    m_SampleBuffer.reset();
    ReleaseVideoSampling(&m_VideoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
}

void VideoPlayer::cleanupPlayer()
{
    if (m_Player)
    {
        // Callbacks are detached before the pause and release, so teardown does not call back into
        // this object.
        if (HostAVPlayerItem* current = m_Player->CurrentItem())
            current->ObserveStatus(nullptr);
        m_Player->ObserveCurrentItem(nullptr);
        m_Player->Pause();
        m_Player.reset();
    }
    stopObservingItem();
    m_PlayerItem.reset();
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_VideoSize = VideoSize();
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = HostMediaTime::Zero();
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
