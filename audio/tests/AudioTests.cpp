// The audio components over the mixer's no-sound output, its clock advanced by hand and the mix
// captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/tests/WavBytes.h"

#include "audio/AudioClip.h"
#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioSource.h"
#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/serialize/MemoryCache.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/ModuleInterfaces.h"
#include "player/LevelSwitching.h"
#include "textures/BaseVideoTexture.h"

namespace
{

// One line per node: indentation, "name (type) size flags", "[]" for arrays, the version when not 1.
void AppendShape(const TypeTree& node, int depth, std::string& out)
{
    // "%x" prints at most eight digits for a 32-bit value, so with "0x" and the terminator 11 of
    // the 32 bytes are used.
    char flags[32];
    std::snprintf(flags, sizeof(flags), "0x%x", node.m_MetaFlag);
    out += std::string((size_t)depth * 2, ' ') + node.m_Name.c_str() + " (" + node.m_Type.c_str() + ") " +
           std::to_string(node.m_ByteSize) + " " + flags + (node.m_IsArray ? " []" : "") +
           (node.m_Version != 1 ? " v" + std::to_string(node.m_Version) : "") + "\n";
    // Children are listed in stored order, so comparing the text also checks the order of the
    // fields.
    for (const TypeTree& child : node.m_Children)
        AppendShape(child, depth + 1, out);
}

// Gives each test its own manager and mixer. Time passes only through Mix, which lets tests name
// the exact frame where a sound starts or ends; the delays below are counted at 44100 frames per
// second.
struct AudioWorld : ::testing::Test
{
    AudioManager* manager = nullptr;

    void SetUp() override
    {
        // With a clock that followed real time, the frame on which a sound starts would depend on
        // how fast the test runs.
        AudioManager::SetNoSoundClockFollowsRealTime(false);
        manager = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        ASSERT_NE(manager, nullptr);
        // Installed before loading, so a global lookup made during the load finds this manager.
        SetManagerAt(kAudioManager, manager);
        manager->OnAfterLoad(kDefaultAwakeFromLoad);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the manager
        // and its system without checking them again.
        ASSERT_NE(manager->GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        // The slot is cleared first, so that it does not go on pointing at a deleted manager.
        SetManagerAt(kAudioManager, nullptr);
        DeleteObject(manager);
    }

    // The default type 20 goes with the WAV bytes most tests pass, and a clip that is not 3D keeps
    // distance out of the expected sample values.
    AudioClip* MakeClip(const std::vector<uint8_t>& bytes, int type = 20, bool is3D = false)
    {
        AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
        clip->SetName("clip");
        clip->Set3D(is3D);
        clip->SetAudioData(bytes.data(), bytes.size(), type, 0, 0);
        clip->OnAfterLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    AudioSource* MakeSource(AudioClip* clip)
    {
        Quarn::GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        Quarn::AddComponentByClassID(*go, 4, nullptr, nullptr, 0);
        AudioSource* source = static_cast<AudioSource*>(Quarn::AddComponentByClassID(*go, AudioSource::kClassID, nullptr, nullptr, 0));
        go->Activate();
        // The clip is set after activation, so activating the object cannot start it; each test
        // decides itself when to call Play.
        source->SetAudioClip(clip);
        return source;
    }
    std::vector<float> Mix(unsigned frames)
    {
        // Two interleaved floats per frame: the left sample of frame n is out[n * 2], the right
        // one out[n * 2 + 1].
        std::vector<float> out(frames * 2);
        manager->GetFMODSystem()->MixNoSound(frames, out.data());
        return out;
    }
    float First(unsigned frames)
    {
        // Returns the left sample of the first frame, but the clock still moves on by all the
        // frames asked for. At least one frame must be asked for, since an empty vector has no
        // element 0.
        return Mix(frames)[0];
    }
};
}  // namespace

TEST_F(AudioWorld, TwoDimensionalClipAtHalfVolumePlaysAtOnceExactly)
{
    AudioSource* source = MakeSource(MakeClip(Wav16({0, 8192, 16384, -16384}, 1)));
    source->SetVolume(0.5f);
    source->Play();
    manager->Update();
    // Mixing three frames and then one lets IsPlaying be asked while exactly one frame is left.
    std::vector<float> out = Mix(3);
    EXPECT_TRUE(source->IsPlaying()) << "before its last frame";
    const std::vector<float> last = Mix(1);
    out.insert(out.end(), last.begin(), last.end());
    // A 16-bit sample is divided by 32768 and scaled by the volume: 8192 / 32768 * 0.5 = 0.125.
    // The mono sample appears in both output channels, and these values are exact in a float, so
    // they are compared with EXPECT_EQ.
    const float expected[] = {0, 0, 0.125f, 0.125f, 0.25f, 0.25f, -0.25f, -0.25f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_FALSE(source->IsPlaying()) << "it ended with its last frame";
}

// The UI's sound player passes the global volume as a one-shot's scale, and the mixer applies the
// global volume once more on its groups: at 0.5 the one-shot is heard at 0.25.
TEST_F(AudioWorld, AOneShotScaledByTheGlobalVolumeIsHeardAtItsSquare)
{
    manager->SetVolume(0.5f);
    // Loads again after the volume was set, so that the mixer runs with 0.5 and not just the
    // manager's field.
    manager->OnAfterLoad(kDefaultAwakeFromLoad);
    AudioClip* clip = MakeClip(Wav16({0, 8192, 16384, -16384}, 1));
    AudioSource* source = MakeSource(clip);
    source->PlayOneShot(*clip, manager->GetVolume());
    manager->Update();
    const std::vector<float> out = Mix(4);
    // The second sample is 8192 / 32768 = 0.25, times 0.5 for the one-shot's scale and 0.5 for the
    // global volume: 0.0625.
    const float expected[] = {0, 0, 0.0625f, 0.0625f, 0.125f, 0.125f, -0.125f, -0.125f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST_F(AudioWorld, SampleDataRoundTripsAndOverlongWritesAreCut)
{
    AudioClip* clip = MakeClip(Wav16({0, 8192, 16384, -16384}, 1));
    float data[4] = {};
    clip->GetData(data, 4, 0);
    EXPECT_EQ(data[0], 0.0f);
    EXPECT_EQ(data[1], 0.25f);
    EXPECT_EQ(data[2], 0.5f);
    EXPECT_EQ(data[3], -0.5f);

    // The values cover an ordinary sample (0.125 is 4096), the lowest 16-bit sample, and +1, which
    // would need 32768 and does not fit.
    const float written[4] = {0.125f, -1.0f, 1.0f, 0.5f};
    clip->SetData(written, 4, 0);
    clip->GetData(data, 4, 0);
    EXPECT_EQ(data[0], 0.125f);
    EXPECT_EQ(data[1], -1.0f);
    EXPECT_EQ(data[2], 32767.0f / 32768.0f);  // +1 clamps to the largest 16-bit sample
    EXPECT_EQ(data[3], 0.5f);

    ConsoleCapture log;
    // Six samples for a mono clip of four: the last two are dropped and reported.
    const float tooMany[6] = {};
    clip->SetData(tooMany, 6, 0);
    EXPECT_TRUE(log.LoggedOnly("Data too long to fit the audioclip: clip. 2 sample(s) discarded"));

    // 1000 interleaved values in two channels are 500 frames; the sample count is per channel.
    AudioClip* stereo = MakeClip(Wav16(std::vector<int16_t>(1000, 0), 2));
    EXPECT_EQ(stereo->GetSampleCount(), 500u);
    EXPECT_EQ(stereo->GetChannelCount(), 2);
}

TEST_F(AudioWorld, NegativeDelayStartsRelativeToTheNextUpdate)
{
    // All samples are 0.5, so the first frame that is not zero marks the start without doubt.
    AudioSource* source = MakeSource(MakeClip(Wav16({16384, 16384, 16384}, 1)));
    // Moves the clock away from zero, so a start counted from the clock's origin would not pass
    // for one counted from the update.
    Mix(100);
    source->Play(-0.5);
    Mix(7);  // nothing of a delayed play is heard before the update sets its start
    manager->Update();
    // Half a second is 22050 frames. The update happens at frame 107, so frame 22049 of this mix
    // is the last silent one and frame 22050, the last one mixed, carries the first sample.
    const std::vector<float> out = Mix(22051);
    EXPECT_EQ(out[22049 * 2], 0.0f);
    EXPECT_EQ(out[22050 * 2], 0.5f);
}

TEST_F(AudioWorld, PausingMovesAScheduledStartByThePauseLength)
{
    AudioSource* source = MakeSource(MakeClip(Wav16({16384, 16384, 16384}, 1)));
    // One second of delay, so the start is due 44100 frames after the update below.
    source->Play(-1.0);
    manager->Update();
    manager->SetPause(true);
    // Two seconds pass while paused. They are longer than the whole delay, so without the shift
    // the start would already lie in the past when the pause ends.
    Mix(88200);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetAccumulatedPauseTicks(), 88200u);
    // The full second is still to run after the pause: the sound is heard 88200 + 44100 = 132300
    // frames after the update, which is frame 44100 of this mix.
    const std::vector<float> out = Mix(44101);
    EXPECT_EQ(out[44099 * 2], 0.0f);
    EXPECT_EQ(out[44100 * 2], 0.5f);
}

TEST_F(AudioWorld, RolloffModes)
{
    AudioSource* source = MakeSource(nullptr);
    source->SetRolloffMode(kRolloffLinear);
    source->SetMinDistance(2.0f);
    source->SetMaxDistance(10.0f);
    EXPECT_EQ(source->GetRolloffGain(2.0f), 1.0f);
    EXPECT_EQ(source->GetRolloffGain(6.0f), 0.5f);
    EXPECT_EQ(source->GetRolloffGain(10.0f), 0.0f);
    // Below the minimum distance the gain stays at 1; the straight line would give (10 - 0) / 8 =
    // 1.25.
    EXPECT_EQ(source->GetRolloffGain(0.0f), 1.0f);

    source->SetRolloffMode(kRolloffLogarithmic);
    source->SetMinDistance(1.0f);
    manager->SetRolloffScale(2.0f);
    // The expected value is 1 / (1 + 2 * (3 - 1)) = 0.2, with the minimum distance 1 and the
    // rolloff scale 2.
    EXPECT_FLOAT_EQ(source->GetRolloffGain(3.0f), 0.2f);
    // Nearer than the minimum the same expression would divide by zero, 1 + 2 * (0.5 - 1) being 0,
    // so the limit at 1 matters here.
    EXPECT_EQ(source->GetRolloffGain(0.5f), 1.0f);

    source->SetRolloffMode(kRolloffCustom);
    source->SetMinDistance(0.0f);
    // With a maximum of 0 a distance cannot be expressed as a share of the range, and the expected
    // answer is full gain.
    source->SetMaxDistance(0.0f);
    EXPECT_EQ(source->GetRolloffGain(5.0f), 1.0f);
}

TEST_F(AudioWorld, SetterClampsAndRefusedPitch)
{
    AudioSource* source = MakeSource(MakeClip(Wav16({1, 2}, 1)));
    source->SetVolume(1.5f);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    source->SetVolume(-0.5f);
    EXPECT_EQ(source->GetVolume(), 0.0f);
    source->SetPitch(-5.0f);
    EXPECT_EQ(source->GetPitch(), -5.0f);
    // The capture starts after the pitch of -5 was set, so LoggedOnly judges the NaN call alone.
    ConsoleCapture log;
    // NaN compares false with every number, so a range check built on comparisons could let it
    // through; the setter has to refuse it by itself.
    source->SetPitch(NAN);
    EXPECT_TRUE(log.LoggedOnly("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    EXPECT_EQ(source->GetPitch(), -5.0f);
    source->CheckConsistency();
    EXPECT_EQ(source->GetPitch(), -3.0f);
}

TEST_F(AudioWorld, BadBytesOfEveryDecoderLeaveTheClipWithoutSoundAndLogOnce)
{
    const char text[] = "garbage bytes that no decoder should ever take for audio data";
    // sizeof counts the terminating zero too, so it is part of the garbage.
    std::vector<uint8_t> garbage(text, text + sizeof(text));
    std::vector<uint8_t> truncated = Wav16({1, 2, 3, 4}, 1);
    // A plain WAV header is 44 bytes long, so 30 bytes end inside the format chunk, before any
    // sample.
    truncated.resize(30);
    // Five types with two inputs each make ten clips, each with its own log capture.
    for (int type : {20, 14, 13, 21, 10})
        for (const std::vector<uint8_t>* bytes : {&garbage, &truncated})
        {
            ConsoleCapture log;
            AudioClip* clip = MakeClip(*bytes, type);
            EXPECT_EQ(clip->GetSound(), nullptr) << type;
            // MakeClip has loaded the clip and GetSound has asked once more, so a count of 1 also
            // shows that the second request does not log again.
            EXPECT_EQ(log.MessageCount(), 1) << type;
            AudioSource* source = MakeSource(clip);
            // Playing a clip without sound must be harmless and leave the source not playing.
            source->Play();
            EXPECT_FALSE(source->IsPlaying());
        }
}

namespace
{
FMOD::RESULT Halve(FMOD::DSP_STATE*, float* in, float* out, unsigned length, int, int outChannels)
{
    // Length is in frames and the samples are interleaved, so the loop runs over length times
    // channels. Reading the input by the output's channel count presumes that both have the same
    // number of channels.
    for (unsigned i = 0; i < length * (unsigned)outChannels; ++i)
        out[i] = in[i] * 0.5f;
    return FMOD::OK;
}
}  // namespace

TEST_F(AudioWorld, ADSPOnTheListenerGroupFiltersEverySourceThroughTheFXGroups)
{
    AudioSource* source = MakeSource(MakeClip(Wav16({32767, 32767, 32767, 32767}, 1)));
    FMOD::DSP_DESCRIPTION description{};
    // The braces above zero the other fields, so reading is the one callback this DSP provides.
    description.read = &Halve;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(manager->GetFMODSystem()->createDSP(&description, &dsp), FMOD::OK);
    manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    source->Play();
    manager->Update();
    // Mixes the first of the four equal samples; half its value shows that the source's sound
    // passes through the group holding the DSP.
    EXPECT_FLOAT_EQ(First(1), 0.5f * 32767.0f / 32768.0f);
    // Bypassing the listener's effects routes around it.
    source->SetBypassListenerEffects(true);
    // The setter just stores the flag; this call rebuilds the routing. The channel goes on
    // playing, and the next check hears its second frame at full level.
    source->SetupGroups();
    EXPECT_FLOAT_EQ(First(1), 32767.0f / 32768.0f);
}

TEST_F(AudioWorld, FilterAndZoneDefaultsAndClamps)
{
    Quarn::GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Quarn::AddComponentByClassID(*go, 4, nullptr, nullptr, 0);
    AudioEchoFilter* echo = static_cast<AudioEchoFilter*>(Quarn::AddComponentByClassID(*go, AudioEchoFilter::kClassID, nullptr, nullptr, 0));
    ASSERT_NE(echo, nullptr);
    // The fields are public and take any value; CheckConsistency is what brings the delay into
    // 10..5000.
    echo->m_Delay = 3;
    echo->CheckConsistency();
    EXPECT_EQ(echo->m_Delay, 10u);
    echo->m_Delay = 9000;
    echo->CheckConsistency();
    EXPECT_EQ(echo->m_Delay, 5000u);
    float delay = 0.0f;
    ASSERT_NE(echo->GetDSP(), nullptr);
    // Update carries the field over to the DSP, so parameter 0 is read only after it.
    echo->Update();
    echo->GetDSP()->getParameter(0, &delay);
    EXPECT_EQ(delay, 5000.0f);

    AudioReverbZone* zone = static_cast<AudioReverbZone*>(Quarn::AddComponentByClassID(*go, AudioReverbZone::kClassID, nullptr, nullptr, 0));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->m_MinDistance, 10.0f);
    EXPECT_EQ(zone->m_MaxDistance, 15.0f);
    // A new zone takes its reverb values from preset 1.
    EXPECT_EQ(zone->m_Room, GetReverbPreset(1).Room);
    EXPECT_EQ(zone->m_DecayTime, GetReverbPreset(1).DecayTime);
    zone->m_HFReference = 500.0f;
    zone->CheckConsistency();
    EXPECT_EQ(zone->m_HFReference, 1000.0f);

    AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(Quarn::AddComponentByClassID(*go, AudioLowPassFilter::kClassID, nullptr, nullptr, 0));
    lowPass->CheckConsistency();
    ASSERT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    // The curve holds the frequency upside down, as a share of 22000: 5000 becomes 1 - 5000 /
    // 22000, about 0.773, so a higher frequency gives a smaller value.
    EXPECT_FLOAT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKey(0).value, 1.0f - 5000.0f / 22000.0f);
}

TEST_F(AudioWorld, ModuleInterfaceAndEveryClassRegistered)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->IsFormatSupportedByPlatform("ogg"));
    EXPECT_FALSE(audio->IsFormatSupportedByPlatform("flac"));
    EXPECT_TRUE(audio->IsFormatSupportedByPlatform("wav"));
    EXPECT_TRUE(audio->IsFormatSupportedByPlatform("mp3"));
    EXPECT_TRUE(audio->IsFormatSupportedByPlatform("xm"));
    for (int id : {11, 81, 82, 83, 180, 164, 165, 166, 167, 168, 169, 170, 181})
        EXPECT_NE(FindObjectClass(id), nullptr) << id;
    // Walking up the bases leads from 169 to 181 to 8, so a search for components derived from 181
    // also finds a 169.
    EXPECT_EQ(GetBaseClassID(169), 181);
    EXPECT_EQ(GetBaseClassID(181), 8);
    EXPECT_STREQ(ClassIDToName(167), "AudioReverbZone");
}

namespace
{
// Counts its updates, so a test can tell a texture that was skipped from one that was updated.
class CountingVideoTexture : public BaseVideoTexture
{
public:
    CountingVideoTexture() : BaseVideoTexture(kMemTexture, kCreateObjectDefault) {}
    void Update() override { ++updates; }
    int updates = 0;
};
}  // namespace

TEST_F(AudioWorld, TheModuleUpdatesVideoTexturesAndALevelChangePausesAndQuitStopsThem)
{
    // Built by hand, because this test class has no class ID of its own through which
    // CreateObjectOfClass could make it. Memory, construction and registration must come in this
    // order, and DeleteObject at the end undoes them.
    void* memory = AllocateForNewWithLabel(sizeof(CountingVideoTexture), kMemTexture, true, 16, __FILE__, __LINE__);
    CountingVideoTexture* texture = new (memory) CountingVideoTexture();
    Object::AllocateInstanceIDAndRegister(texture);
    IAudio& audio = *GetIAudio();
    texture->Play();
    audio.UpdateVideoTextures();
    EXPECT_EQ(1, texture->updates);
    // The level code reaches audio through this function pointer; checking it first turns a
    // missing hook into a failed test instead of a call through null.
    ASSERT_NE(GetLevelSwitchingHooks().notifyAudioLevelChange, nullptr);
    GetLevelSwitchingHooks().notifyAudioLevelChange();
    EXPECT_FALSE(texture->IsPlaying());
    audio.UpdateVideoTextures();
    // The count stays at 1, because a texture that is not playing is not updated.
    EXPECT_EQ(1, texture->updates);
    // Started again, so that the stop call has a running texture to act on.
    texture->Play();
    audio.StopVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    DeleteObject(texture);
}

namespace
{
// A download whose bytes and progress the test sets.
class FakeDownload : public AudioDownload
{
public:
    // Keeps the pointer and copies nothing, so the string must outlive the download; the tests
    // pass literals.
    explicit FakeDownload(const char* url) : m_URL(url) {}
    // Only counts. The download lives on the test's stack, so Release must not delete it, and the
    // count can still be read after the last reference is gone.
    void Retain() override { ++references; }
    void Release() override { --references; }
    const char* GetURL() override { return m_URL; }
    float GetProgress() override { return progress; }
    void LockBytes() override {}
    void UnlockBytes() override {}
    const uint8_t* GetBytes() override { return bytes.data(); }
    size_t GetByteCount() override { return bytes.size(); }
    void SetAudioClip(AudioClip* clip) override { this->clip = clip; }

    std::vector<uint8_t> bytes;
    float progress = 0.0f;
    int references = 0;
    AudioClip* clip = nullptr;

private:
    const char* m_URL;
};

int CountClips()
{
    // The null list means that the objects are only counted, not collected.
    return Object::FindAllDerivedObjects(AudioClip::kClassID, nullptr, false);
}
}  // namespace

TEST_F(AudioWorld, DownloadsWhoseTypeOrStreamingIsRefusedMakeNoClip)
{
    IAudio& audio = *GetIAudio();
    struct Case
    {
        const char* url;
        bool stream;
        const char* message;
    };
    // The refusals in turn: a URL without an extension, a tracker file asked for as a stream, and
    // a format the platform does not support. The last is refused although no streaming was
    // requested.
    const Case cases[] = {
        {"http://host/sound", false, "Unable to determine the audio type from the URL (http://host/sound) . Please specify the type."},
        {"http://host/song.xm", true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/music.ogg", false, "Streaming of 'ogg' on this platform is not supported"},
    };
    for (const Case& c : cases)
    {
        FakeDownload download(c.url);
        // Comparing the number of clips before and after reveals a clip that was created and then
        // abandoned, which the null result alone would not show.
        const int before = CountClips();
        ConsoleCapture log;
        EXPECT_EQ(audio.CreateAudioClipFromWWW(download, false, c.stream, 0), nullptr) << c.url;
        EXPECT_TRUE(log.LoggedOnly(c.message)) << c.url;
        EXPECT_EQ(CountClips(), before) << c.url;
        EXPECT_EQ(download.references, 0);
    }
    // The lookup ignores case, so an upper-case extension gives the mp3 type.
    EXPECT_EQ(AudioClip::GetTypeFromExtension("MP3"), 13);
}

TEST_F(AudioWorld, ADownloadedClipLoadsOnceTheDownloadIsComplete)
{
    FakeDownload download("http://host/effect.wav");
    download.bytes = Wav16({16384, 16384, 16384}, 1);
    // All the bytes are already there while the progress says half, so the first EnsureLoaded
    // shows that progress decides and not the presence of data.
    download.progress = 0.5f;
    AudioClip* clip = GetIAudio()->CreateAudioClipFromWWW(download, false, false, 0);
    ASSERT_NE(clip, nullptr);
    // The two point at each other: the clip holds one reference to the download, and the download
    // knows its clip.
    EXPECT_EQ(download.clip, clip);
    EXPECT_EQ(download.references, 1);
    EXPECT_FALSE(clip->EnsureLoaded());
    download.progress = 1.0f;
    EXPECT_TRUE(clip->EnsureLoaded());
    EXPECT_EQ(clip->GetSampleCount(), 3u);
    // Deleting the clip must undo both sides, or the download would keep a pointer to a dead clip
    // and a reference nobody gives back.
    DeleteObject(clip);
    EXPECT_EQ(download.references, 0);
    EXPECT_EQ(download.clip, nullptr);
}

TEST_F(AudioWorld, ADownloadOpenedAtProgressZeroIsNotReady)
{
    FakeDownload download("http://host/effect.wav");
    download.bytes = {1, 2, 3};
    unsigned size = 0;
    void* handle = nullptr;
    void* record = nullptr;
    // The download's address travels in the file name parameter, so the "name" is not text. With a
    // progress of zero no total size can be estimated yet, hence "not ready" and not an error in
    // the data.
    EXPECT_EQ(AudioClip::WWWFileOpen((const char*)&download, 0, &size, &handle, &record), FMOD::ERR_NOTREADY);
    download.progress = 0.5f;
    ASSERT_EQ(AudioClip::WWWFileOpen((const char*)&download, 0, &size, &handle, &record), FMOD::OK);
    // The size is an estimate from what has arrived: 3 bytes at progress 0.5 make 6.
    EXPECT_EQ(size, 6u);
    uint8_t buffer[8];
    unsigned read = 0;
    // Fewer bytes than asked for give the end-of-file result, yet the 3 that exist are delivered,
    // so a caller must look at the count as well as the result.
    EXPECT_EQ(AudioClip::WWWFileRead(handle, buffer, 8, &read, record), FMOD::ERR_FILE_EOF);
    EXPECT_EQ(read, 3u);
    // Position 7 lies beyond the estimated size of 6.
    EXPECT_EQ(AudioClip::WWWFileSeek(handle, 7, record), FMOD::ERR_FILE_COULDNOTSEEK);
    EXPECT_EQ(AudioClip::WWWFileClose(handle, record), FMOD::OK);
    EXPECT_EQ(AudioClip::WWWFileOpen(nullptr, 0, &size, &handle, &record), FMOD::ERR_INVALID_PARAM);
}

TEST_F(AudioWorld, SettingsRoundTripAndTheShortFormOfTwoPlatforms)
{
    manager->SetVolume(0.75f);
    manager->SetRolloffScale(2.0f);
    manager->SetDefaultSpeakerMode(2);
    manager->SetDSPBufferSize(512);
    manager->SetDisableAudio(true);
    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, manager, sizeof(AudioManager));
    manager->SerializeTypeTree(typeTree);
    EXPECT_EQ(tree.m_Children.size(), 7u);

    auto writeFor = [&](int platform) {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer(writer, 0);
        // Set before writing, because the target platform decides which fields are written.
        transfer.SetTargetPlatform(platform);
        manager->SerializeWrite(transfer);
        transfer.Complete();
        return bytes;
    };
    dynamic_array<uint8_t> full = writeFor(9);
    // Seven fields, as in the type tree: six of four bytes and one flag of a single byte, 25 in
    // all. The short form keeps two of the former and the flag, 9 bytes.
    EXPECT_EQ(full.size(), 4u * 6 + 1);
    EXPECT_EQ(writeFor(18).size(), 4u * 2 + 1);
    EXPECT_EQ(writeFor(20).size(), 4u * 2 + 1);

    // This manager is neither installed nor loaded, so the values checked below can only come from
    // the bytes read.
    AudioManager* other = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    MemoryCacheReader reader(full);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(reader, 0, full.size());
    other->SerializeRead(read);
    // Finish returns how far reading got; equality with the size shows that reader and writer
    // agree on every field.
    EXPECT_EQ(read.GetCursor().Finish(), full.size());
    EXPECT_EQ(other->GetVolume(), 0.75f);
    EXPECT_EQ(other->GetRolloffScale(), 2.0f);
    EXPECT_EQ(other->GetDSPBufferSize(), 512);
    EXPECT_TRUE(other->IsAudioDisabled());
    DeleteObject(other);
}

TEST_F(AudioWorld, ClipsWrittenForPlatformsEighteenAndTwentyCarryTheSampleCount)
{
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
    clip->SetName("clip");
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    // Five bytes are not a sound, which does not matter here: the clip is only written and never
    // loaded. An odd length makes the final padding visible.
    clip->SetAudioData(five, 5, 20, 2, 1);
    auto sizeFor = [&](int platform) {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer(writer, 0);
        transfer.SetTargetPlatform(platform);
        clip->SerializeWrite(transfer);
        transfer.Complete();
        return bytes.size();
    };
    // Name (8), format, type, 3D, hardware, alignment, load type, data (4 + 5) and alignment.
    EXPECT_EQ(sizeFor(9), 36u);
    // Name, sample count, 3D, data and alignment; platform 20 aligns after the 3D flag too.
    EXPECT_EQ(sizeFor(18), 24u);
    // 8 for the name, 4 for the count, 1 + 3 for the padded flag, 4 + 5 for the data and 3 of
    // padding make 28. Without the padding after the flag it is 22, rounded up to 24.
    EXPECT_EQ(sizeFor(20), 28u);
    DeleteObject(clip);
}

TEST_F(AudioWorld, ClosingTheMixerReleasesEveryFilterAndZoneAndReloadRebuildsThem)
{
    Quarn::GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Quarn::AddComponentByClassID(*go, 4, nullptr, nullptr, 0);
    // Its game object has no source, so closing the mixer must reach this filter by another way
    // than through a source.
    AudioDistortionFilter* lone = static_cast<AudioDistortionFilter*>(
        Quarn::AddComponentByClassID(*go, AudioDistortionFilter::kClassID, nullptr, nullptr, 0));
    AudioReverbZone* zone = static_cast<AudioReverbZone*>(Quarn::AddComponentByClassID(*go, AudioReverbZone::kClassID, nullptr, nullptr, 0));
    go->Activate();
    ASSERT_NE(lone->GetDSP(), nullptr);
    ASSERT_NE(zone->GetReverb(), nullptr);
    AudioClip* clip = MakeClip(Wav16({1, 2, 3}, 1));
    ASSERT_NE(clip->GetSound(), nullptr);

    // DSPs, reverbs and sounds belong to the mixer, so each component has to let go of its pointer
    // when the mixer closes.
    manager->CloseFMOD();
    // Asks through GetDSPIfExists, which just looks; a request that may create a DSP would spoil
    // the check.
    EXPECT_EQ(lone->GetDSPIfExists(), nullptr);
    EXPECT_EQ(zone->GetReverb(), nullptr);
    EXPECT_EQ(clip->GetSound(), nullptr);

    // A new speaker mode rebuilds the mixer; zones in the registry get their reverb back.
    manager->OnAfterLoad(kDefaultAwakeFromLoad);
    // Only stores the wanted mode; the load that follows compares nothing for the test but makes
    // the mixer run with it.
    manager->SetDefaultSpeakerMode(1);
    manager->OnAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager->GetSpeakerModeInUse(), 1);
    EXPECT_NE(zone->GetReverb(), nullptr);
    EXPECT_NE(manager->GetChannelGroup_FX_UseVolume(), nullptr);
}

// A source's custom curves keep their stored form: the "AnimationCurve"
// node (version 2) with the keys and both infinity modes hidden from the editor, and the keys'
// bytes in the source's.
TEST_F(AudioWorld, CustomCurvesKeepTheirStoredForm)
{
    AudioSource* source = MakeSource(nullptr);
    // Fills in the default curves. The rolloff curve then has two keys, and the one added below
    // makes three.
    source->CheckConsistency();
    source->GetCustomRolloffCurve().AddKey(Keyframe(0.5f, 0.25f, 1.0f, -1.0f));
    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, source, sizeof(AudioSource));
    source->SerializeTypeTree(typeTree);
    const TypeTree* curve = tree.FindByPath("rolloffCustomCurve");
    ASSERT_NE(curve, nullptr);
    std::string shape;
    AppendShape(*curve, 0, shape);
    // A size of -1 marks a node whose length varies. A key is four floats, 16 bytes, and the
    // hiding flag 0x1 sits on the children while the curve's own node has 0x0.
    EXPECT_EQ(shape,
              "rolloffCustomCurve (AnimationCurve) -1 0x0 v2\n"
              "  m_Curve (vector) -1 0x1\n"
              "    Array (Array) -1 0x1 []\n"
              "      size (int) 4 0x1\n"
              "      data (Keyframe) 16 0x1\n"
              "        time (float) 4 0x1\n"
              "        value (float) 4 0x1\n"
              "        inSlope (float) 4 0x1\n"
              "        outSlope (float) 4 0x1\n"
              "  m_PreInfinity (int) 4 0x1\n"
              "  m_PostInfinity (int) 4 0x1\n");

    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer write(writer, 0);
    source->SerializeWrite(write);
    write.Complete();
    // The rolloff curve accounts for 60 of these bytes: 4 for the key count, 3 * 16 for the keys
    // and 2 * 4 for the infinity modes.
    EXPECT_EQ(bytes.size(), 180u);
    // The rolloff curve among them: the key count, each key's four floats, the two infinity modes
    // (the source's references, instance IDs here, vary with the objects made before).
    const AnimationCurve& rolloff = source->GetCustomRolloffCurve();
    std::vector<uint8_t> expected;
    // Copies four bytes just as they lie in memory, so the expected run is in the byte order of
    // the machine running the test.
    const auto append = [&](const void* value) {
        expected.insert(expected.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + 4);
    };
    const int32_t count = rolloff.GetKeyCount();
    ASSERT_EQ(count, 3);
    append(&count);
    for (int i = 0; i < count; ++i)
    {
        const Keyframe& key = rolloff.GetKey(i);
        for (const float* value : {&key.time, &key.value, &key.inSlope, &key.outSlope})
            append(value);
    }
    append(&rolloff.m_PreInfinity);
    append(&rolloff.m_PostInfinity);
    // Searches for the run as a whole, so the test need not know at which offset the curve begins.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());
}

TEST_F(AudioWorld, SourceCurvesRoundTripWithTheirKeys)
{
    AudioSource* source = MakeSource(nullptr);
    source->CheckConsistency();
    source->GetCustomRolloffCurve().AddKey(Keyframe(0.5f, 0.25f, 1.0f, -1.0f));
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer write(writer, 0);
    source->SerializeWrite(write);
    write.Complete();

    // CheckConsistency is not called on this source, so the three keys found later come from the
    // bytes and not from defaults filled in by that call.
    AudioSource* other = MakeSource(nullptr);
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(reader, 0, bytes.size());
    other->SerializeRead(read);
    EXPECT_EQ(read.GetCursor().Finish(), bytes.size());
    AnimationCurve& curve = other->GetCustomRolloffCurve();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    // Keys are kept in order of time, so the key added last, at 0.5, is found in the middle.
    EXPECT_EQ(curve.GetKey(1).time, 0.5f);
    EXPECT_EQ(curve.GetKey(1).value, 0.25f);
    EXPECT_EQ(curve.GetKey(1).outSlope, -1.0f);
    EXPECT_EQ(other->GetPanLevelCurve().GetKeyCount(), 1);
}

namespace
{
// A host device that cannot be opened: the window of a machine without a sound card.
struct NoDevice : FMOD::AudioOutputDevice
{
    int opens = 0;
    // The comma counts the attempt first and then returns false, so a failed opening is counted
    // too.
    bool Open(int, int) override { return ++opens, false; }
    void Interrupt() override {}
    void Close() override {}
    bool WaitForRoom(int) override { return false; }
    void Write(const float*, int) override {}
};
}  // namespace

// The mixer falls back to the no-sound output when the host's device does not open, and says so
// once a process; without a device offered (headless) nothing is said.
TEST_F(AudioWorld, ADeviceThatDoesNotOpenIsSaidOnceAndTheGameRunsSilent)
{
    // Count is given the whole line with its newline, while CountContaining looks for a part of
    // the text.
    const std::string line = "sound is off: no audio device; the game runs silent\n";
    {
        ConsoleCapture console;
        manager->ReloadFMOD();
        EXPECT_EQ(console.CountContaining("sound is off"), 0u) << "no device offered, nothing said";
    }
    NoDevice device;
    // The mixer is given the address of a local object, so it must be taken back before the test
    // ends.
    FMOD::SetAudioOutputDevice(&device);
    ConsoleCapture console;
    manager->ReloadFMOD();
    // The second reload tries the device again, which makes two openings, but must not repeat the
    // message. As that is said once a process, an earlier test with a failing device would use it
    // up.
    manager->ReloadFMOD();
    FMOD::SetAudioOutputDevice(nullptr);
    EXPECT_EQ(device.opens, 2);
    EXPECT_EQ(console.Count(line), 1u) << "once, whatever the reloads";
    EXPECT_EQ(console.CountContaining("sound is off"), 1u);
    // The failed opening must still leave a working system, one that mixes without a device.
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    EXPECT_FALSE(manager->GetFMODSystem()->IsDeviceOutput());
}
