#pragma once

#include <memory>
#include <string>

#include "platform/app/HostAVFoundation.h"
#include "platform/app/HostView.h"
#include "shell/Classes/Quarn/CMVideoSampling.h"

class HostAVAssetReader;
struct HostSampleBuffer;

// Told when a loaded movie is ready and when it has played to its end.
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// A view that shows a player's picture.
class VideoPlayerView : public HostView
{
public:
    explicit VideoPlayerView(const HostRect& frame) : HostView(frame) {}
    ~VideoPlayerView() override { setPlayer(nullptr); }
    HostAVPlayer* player() const { return m_Player; }
    void setPlayer(HostAVPlayer* player) { m_Player = player; }

private:
    HostAVPlayer* m_Player = nullptr;
};

struct VideoSize
{
    float width = 0.0f, height = 0.0f;
};

// Plays a movie into a view, or into a GL texture the engine can draw: texture playback reads the
// same asset a second time with an asset reader and turns the frame that follows the player's time
// into a texture (CMVideoSampling). Readiness and the end of playback go to the delegate. Failures
// are printed and leave the player not ready. Main thread, with the main display's GL context for
// texture playback.
class VideoPlayer
{
public:
    VideoPlayer() = default;
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    VideoPlayerDelegate* delegate = nullptr;  // not owned

    // Whether the URL is a file URL.
    static bool CanPlayToTexture(const std::string& url);
    // Starts loading; false when no asset can be made for the URL.
    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view) { return play(view); }
    bool playToTexture() { return play(nullptr); }
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind() { seekToTimestamp(HostMediaTime::Zero()); }
    // Whole seconds only (time scale 1).
    void seekTo(float seconds);
    void seekToTimestamp(const HostMediaTime& time);
    // The texture of the frame for the player's current time; 0 without one.
    unsigned curFrameTexture();
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return m_PlayerReady; }
    VideoSize videoSize() const { return m_VideoSize; }
    HostMediaTime duration() const { return m_Duration; }
    float durationSeconds() const;
    void unloadPlayer();

    static void reportError(const HostError& error, const char* category);
    static void reportErrorWithString(const char* text, const char* category);

    HostAVPlayer* player() const { return m_Player.get(); }
    // The reader's frames read so far (0 without a reader); tests.
    int framesRead() const;

private:
    void prepareAsset(const std::shared_ptr<HostAVAsset>& asset);
    void onItemStatus();
    void onCurrentItem();
    void becomeReady();
    bool play(VideoPlayerView* view);
    void prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void stopObservingItem();

    std::shared_ptr<HostAVPlayerItem> m_PlayerItem;
    std::unique_ptr<HostAVPlayer> m_Player;
    std::unique_ptr<HostAVAssetReader> m_Reader;
    std::shared_ptr<HostSampleBuffer> m_SampleBuffer;
    CMVideoSampling m_VideoSampling;
    HostMediaTime m_Duration, m_CurTime, m_CurFrameTimestamp, m_LastFrameTimestamp;
    VideoSize m_VideoSize;
    bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
    int m_EndToken = -1;
    std::shared_ptr<VideoPlayer*> m_Self = std::make_shared<VideoPlayer*>(this);
};
