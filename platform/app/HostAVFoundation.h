#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/HostMovieFile.h"
#include "platform/host/HostPixelBuffer.h"
#include "platform/app/HostApplication.h"

// Stands for the platform's media playback framework as the video player uses it: assets made
// from URLs whose keys load asynchronously, player items with a status, a player with a rate and
// a current time, and an asset reader that hands out the video frames in order as BGRA pixel
// buffers with their presentation times. Assets are our movie files (platform/host/HostMovieFile.h);
// a file URL ("file://path") names one on disk, a remote URL plays only when a test declares it.
// Other files and URLs load their keys but are not playable.
// The player's time is the run loop's (HostApplication::Time): while playing it advances with it,
// up to the duration, where the item's "AVPlayerItemDidPlayToEndTimeNotification" is posted.
// Asynchronous completions and status changes arrive on later run-loop turns. No audio tracks.
// Main thread.

extern const char* const kHostPlayerItemDidPlayToEndTimeNotification;  // "AVPlayerItemDidPlayToEndTimeNotification"

// A time as value / timescale; invalid times compare as unknown.
struct HostMediaTime
{
    int64_t value = 0;
    int32_t timescale = 1;
    bool valid = true;

    static HostMediaTime Zero() { return HostMediaTime(); }
    static HostMediaTime Invalid()
    {
        HostMediaTime time;
        time.valid = false;
        return time;
    }
    static HostMediaTime Make(int64_t value, int32_t timescale)
    {
        HostMediaTime time;
        time.value = value;
        time.timescale = timescale > 0 ? timescale : 1;
        return time;
    }
    static HostMediaTime FromSeconds(double seconds, int32_t timescale = 600)
    {
        return Make((int64_t)(seconds * timescale + (seconds >= 0 ? 0.5 : -0.5)), timescale);
    }
    double Seconds() const { return valid ? (double)value / timescale : 0.0; }
    // -1, 0 or 1 by the times' values; two invalid times are equal, an invalid one is less.
    int Compare(const HostMediaTime& other) const
    {
        if (!valid || !other.valid)
            return valid == other.valid ? 0 : (valid ? 1 : -1);
        const __int128 a = (__int128)value * other.timescale, b = (__int128)other.value * timescale;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    bool operator==(const HostMediaTime& other) const { return Compare(other) == 0; }
    bool operator!=(const HostMediaTime& other) const { return Compare(other) != 0; }
};

class HostAVAsset : public std::enable_shared_from_this<HostAVAsset>
{
public:
    enum KeyStatus
    {
        kKeyUnknown = 0,
        kKeyLoading = 1,
        kKeyLoaded = 2,
        kKeyFailed = 3,
    };
    struct Track
    {
        int trackID = 0;
        float naturalWidth = 0.0f, naturalHeight = 0.0f;
    };

    // None for an empty URL or one without a scheme ("scheme://...").
    static std::shared_ptr<HostAVAsset> CreateWithURL(const std::string& url);
    // A remote URL that plays the movie; tests.
    static void DeclareRemoteMovieForTests(const std::string& url, const HostMovieFile& movie);
    static void ClearRemoteMoviesForTests();

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const;
    // Loads the keys ("tracks", "playable", "duration"); they always load (no key fails), and the
    // completion runs on a later run-loop turn.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    KeyStatus StatusOfValueForKey(const std::string& key, HostError* error) const;
    bool IsPlayable() const { return m_Playable && m_Movie.frameCount > 0; }
    std::vector<Track> VideoTracks() const;
    std::vector<Track> AudioTracks() const { return {}; }
    HostMediaTime Duration() const;
    // The loaded movie (empty before loading or when it failed).
    const HostMovieFile& Movie() const { return m_Movie; }

private:
    void Load();
    std::string m_URL;
    bool m_Loaded = false;
    bool m_Playable = false;
    bool m_Loading = false;
    HostMovieFile m_Movie;
};

class HostAVPlayer;

class HostAVPlayerItem
{
public:
    enum Status
    {
        kStatusUnknown = 0,
        kStatusReadyToPlay = 1,
        kStatusFailed = 2,
    };

    explicit HostAVPlayerItem(std::shared_ptr<HostAVAsset> asset);
    ~HostAVPlayerItem();

    const std::shared_ptr<HostAVAsset>& Asset() const { return m_Asset; }
    int GetStatus() const { return m_Status; }
    const HostError& Error() const { return m_Error; }
    // Invalid until the item is ready.
    HostMediaTime Duration() const;
    // Called at once (the current status) and on every change; an empty function stops it.
    void ObserveStatus(std::function<void()> observer);
    // Per-track volumes (track ID, volume).
    void SetAudioMix(std::vector<std::pair<int, float>> volumes) { m_AudioMix = std::move(volumes); }
    const std::vector<std::pair<int, float>>& AudioMix() const { return m_AudioMix; }

private:
    friend class HostAVPlayer;
    // The item became a player's current item: it gets ready (or fails) a turn later.
    void Prepare();
    std::shared_ptr<HostAVAsset> m_Asset;
    int m_Status = kStatusUnknown;
    bool m_Preparing = false;
    HostError m_Error;
    std::function<void()> m_StatusObserver;
    std::vector<std::pair<int, float>> m_AudioMix;
    std::shared_ptr<HostAVPlayerItem*> m_Self = std::make_shared<HostAVPlayerItem*>(this);
};

class HostAVPlayer
{
public:
    explicit HostAVPlayer(std::shared_ptr<HostAVPlayerItem> item);
    ~HostAVPlayer();

    HostAVPlayerItem* CurrentItem() const { return m_Item.get(); }
    // Called at once (the current item) and on every replacement; an empty function stops it.
    void ObserveCurrentItem(std::function<void()> observer);
    void ReplaceCurrentItemWithPlayerItem(std::shared_ptr<HostAVPlayerItem> item);
    float Rate() const { return m_Playing ? 1.0f : 0.0f; }
    void Play();
    void Pause();
    // The zero time without an item.
    HostMediaTime CurrentTime() const;
    void SeekToTime(const HostMediaTime& time);
    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    bool AllowsExternalPlayback() const { return m_AllowsExternalPlayback; }

private:
    double PlayedSeconds() const;
    void ScheduleEnd();
    std::shared_ptr<HostAVPlayerItem> m_Item;
    std::function<void()> m_ItemObserver;
    bool m_Playing = false;
    bool m_AllowsExternalPlayback = true;
    double m_Played = 0.0;     // seconds played before the current run
    double m_StartedAt = 0.0;  // run-loop time the current run started
    int m_Generation = 0;
    std::shared_ptr<HostAVPlayer*> m_Self = std::make_shared<HostAVPlayer*>(this);
};

// One decoded frame.
struct HostSampleBuffer
{
    HostPixelBufferRef image;
    HostMediaTime presentationTime;
};

class HostAVAssetReader
{
public:
    enum Status
    {
        kReaderUnknown = 0,
        kReaderReading = 1,
        kReaderCompleted = 2,
        kReaderFailed = 3,
        kReaderCancelled = 4,
    };

    // None (and the error set) for an asset that is not loaded and playable.
    static std::unique_ptr<HostAVAssetReader> Create(std::shared_ptr<HostAVAsset> asset, HostError* error);

    void SetTimeRange(const HostMediaTime& start, const HostMediaTime& duration);
    // The asset's video track with BGRA output is the one output it takes.
    bool CanAddOutput(uint32_t pixelFormat) const;
    void AddOutput(uint32_t pixelFormat, bool alwaysCopiesSampleData);
    bool StartReading();
    int GetStatus() const { return m_Status; }
    const HostError& Error() const { return m_Error; }
    // The next frame in the time range, none at its end (the reader is then completed).
    std::shared_ptr<HostSampleBuffer> CopyNextSampleBuffer();
    void CancelReading();
    // Frames handed out so far; tests.
    int FramesRead() const { return m_FramesRead; }

private:
    explicit HostAVAssetReader(std::shared_ptr<HostAVAsset> asset) : m_Asset(std::move(asset)) {}
    std::shared_ptr<HostAVAsset> m_Asset;
    HostMediaTime m_Start, m_Duration = HostMediaTime::Invalid();
    bool m_HasOutput = false;
    int m_Status = kReaderUnknown;
    HostError m_Error;
    int m_NextFrame = 0;
    int m_FramesRead = 0;
};
