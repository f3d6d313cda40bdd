#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "platform/audio/AudioLibrary.h"
#include "scripting/ScriptingTypes.h"

class AudioSource;
class BinaryReadTransfer;
struct ScriptingMethod;

// What a clip streams from a download: its bytes so far (under its own lock), the expected
// progress and its URL. The download code implements it; tests use a fake. The clip keeps one
// reference.
class AudioDownload
{
public:
    virtual ~AudioDownload() {}
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual const char* GetURL() = 0;
    // 0..1.
    virtual float GetProgress() = 0;
    virtual void LockBytes() = 0;
    virtual void UnlockBytes() = 0;
    // Valid while locked.
    virtual const uint8_t* GetBytes() = 0;
    virtual size_t GetByteCount() = 0;
    // The clip made from this download (null when none); kept by the download.
    virtual void SetAudioClip(class AudioClip* clip) = 0;
};

// Where a clip streamed from disk finds its encoded bytes: `size` bytes from `offset` of the file
// at `path` (empty path = none).
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;
};

// One sound asset (class 83): its encoded bytes (or where to stream them from), the mixer's sound
// type and sample format, the 3D flag and the load type; turns them into mixer sounds, hands
// sources a paused channel per play, and answers length, shape and sample data. Besides loaded
// clips: clips streamed from a download, clips whose samples a script produces, and clips made
// from downloaded Ogg Vorbis bytes. Main thread, except the PCM callbacks (mixer thread).
class AudioClip : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(AudioClip, NamedObject)

    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;
    size_t GetRuntimeMemorySize() const override;
    QUARN_DECLARE_SERIALIZE(AudioClip)

    bool LoadSound();
    bool EnsureLoaded();
    FMOD::Channel* CreateChannel(AudioSource* source);
    void ReleaseSounds();
    void Reload();

    unsigned GetSampleCount() const;
    float GetLengthSeconds() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    bool IsStream() const;
    bool Is3D() const { return m_3D; }
    void Set3D(bool is3D) { m_3D = is3D; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetLoadType() const { return m_Stream; }
    bool IsWWWClip() const { return m_WWWClip; }
    bool IsStreamedFromWWW() const { return m_StreamedFromWWW; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    const dynamic_array<uint8_t>& GetAudioData() const { return m_AudioData; }

    // `count` frames from frame `offset` into `data` (count x channels floats).
    void GetData(float* data, unsigned count, unsigned offset);
    void SetData(const float* data, unsigned count, unsigned offset);

    void InitUserClip(const char* name, int samples, int channels, int frequency, bool is3D, bool stream);
    bool InitWWWStream(AudioDownload* download, bool stream, int type);
    bool InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool hardware, int loadType, bool wwwClip,
                        int type, int format);
    // Sets the serialized fields (the data builder and tests).
    void SetAudioData(const uint8_t* bytes, size_t size, int type, int format, int loadType);
    // Makes the clip stream `size` bytes from `offset` of the resource file `name`, a path relative
    // to the folder of the data file the clip is written to (the data builder); the bytes in memory
    // are dropped and the load type becomes 2.
    void SetStreamedData(const EngineString& name, uint32_t offset, uint32_t size);
    // The resolved file, offset and size a streamed clip reads (empty path when none).
    const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }

    static int GetTypeFromExtension(const EngineString& extension);
    static bool IsFormatSupported(const EngineString& extension);

    uint32_t GetSoundMode() const;
    void FillCreateInfo(FMOD::CREATESOUNDEXINFO& info) const;

    // The PCM callbacks (mixer or loading thread).
    static FMOD::RESULT PCMReaderCallback(FMOD::Sound* sound, void* data, unsigned bytes);
    static FMOD::RESULT PCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned position, unsigned unit);

    // The download's file callbacks.
    static FMOD::RESULT WWWFileOpen(const char* name, int unicode, unsigned* size, void** handle, void** user);
    static FMOD::RESULT WWWFileClose(void* handle, void* user);
    static FMOD::RESULT WWWFileRead(void* handle, void* buffer, unsigned size, unsigned* read, void* user);
    static FMOD::RESULT WWWFileSeek(void* handle, unsigned position, void* user);

private:
    FMOD::Sound* CreateSoundInternal();
    FMOD::Sound* CreateWWWStreamSound();
    void ReadSoundInfo();
    FMOD::Channel* CreateStreamChannel(AudioSource* source);
    void FindPCMCallbacks();
    // Reads the streaming record in place of the bytes when the clip streams from disk and the
    // file being read has a streamed resource image; false (nothing read) otherwise.
    bool ReadStreamingInfo(BinaryReadTransfer& transfer);

    int m_Format;
    int m_Type;
    bool m_3D;
    bool m_UseHardware;
    int m_Stream;
    dynamic_array<uint8_t> m_AudioData;

    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    StreamingInfo m_StreamingInfo;
    // The resource file's name as the data gives it, relative to the data file's folder (written
    // back as read).
    EngineString m_StreamingName;
    bool m_UserClip;
    int m_UserLengthSamples;
    bool m_UserStream;
    AudioDownload* m_Download;
    bool m_WWWClip;
    bool m_StreamedFromWWW;
    FMOD::Sound* m_Sound;
    int m_LoadState;
    ScriptingDomainPtr m_Domain;
    ScriptingMethod* m_PCMReaderMethod;
    ScriptingMethod* m_PCMSetPositionMethod;
    std::vector<std::pair<FMOD::Sound*, FMOD::Channel*>> m_StreamPool;
};

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::kIsWriting)
    {
        // Files for platforms 18 and 20: the sample count in place of the format fields.
        const int platform = transfer.GetTargetPlatform();
        if (platform == 18 || platform == 20)
        {
            uint32_t samples = GetSampleCount();
            transfer.Transfer(samples, "m_SampleCount");
            transfer.Transfer(m_3D, "m_3D");
            if (platform == 20)
                transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_Format, "m_Format", kMetaFlagNotEditable);
    transfer.Transfer(m_Type, "m_Type", kMetaFlagNotEditable);
    transfer.Transfer(m_3D, "m_3D", kMetaFlagNotEditable);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kMetaFlagNotEditable);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", kMetaFlagNotEditable);
    if constexpr (TransferFunction::kIsReading)
    {
        if (ReadStreamingInfo(transfer))
            return;
    }
    if constexpr (TransferFunction::kIsWriting)
    {
        // A clip streamed from a resource file: its size, offset and the file's name.
        if (m_Stream == 2 && !m_StreamingName.empty())
        {
            transfer.Transfer(m_StreamingInfo.size, "size");
            transfer.Transfer(m_StreamingInfo.offset, "offset");
            transfer.Transfer(m_StreamingName, "path");
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}
