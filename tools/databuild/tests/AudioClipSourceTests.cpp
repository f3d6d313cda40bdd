// AudioClip entries mixed at build time, read back by the engine's loader and the mixer's WAV
// decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "foundation/tests/ConsoleCapture.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "platform/audio/AudioDecoders.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
class AudioClipSourceTest : public SerializeTest
{
protected:
    // Each call overwrites the same source and output, so a test can build several times. The
    // error is copied out because the builder ends with the call.
    bool Build(const std::string& text, std::string& error)
    {
        const std::string path = DataPath("sounds.yaml").c_str();
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the builder opens it.
        std::ofstream(path) << text;
        DataBuilder builder;
        const bool built = builder.BuildFile(path, "sounds", DataPath("sounds").c_str());
        error = builder.GetError();
        return built;
    }
    // Path IDs follow the order of the entries in the source, starting at 1. The result is null
    // when the object is missing or is no AudioClip, so callers check it first.
    AudioClip* Load(int32_t pathID)
    {
        return dynamic_cast<AudioClip*>(m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("sounds", pathID)));
    }
};

// Puts the value together byte by byte, so the host's byte order and the alignment of `at` don't
// matter. The bytes 40 1F (hex) give 0x1F40 = 8000. The result holds at most four bytes.
uint32_t Little(const dynamic_array<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= (uint32_t)bytes[at + i] << (8 * i);
    return value;
}

// The index counts single 16-bit values after the 44-byte header, not frames: in a stereo clip,
// frame n has its left value at 2n and its right one at 2n + 1.
int16_t Sample(const dynamic_array<uint8_t>& bytes, size_t index)
{
    return (int16_t)Little(bytes, 44 + index * 2, 2);
}
}  // namespace

TEST_F(AudioClipSourceTest, NotesBecomeA16BitPcmWavTheMixersDecoderReads)
{
    std::string error;
    // 0.01 s at 8000 Hz is 80 samples, and 1000 Hz makes a period of 8 of them. Attack and release
    // are 0 so that the first sample already has the full volume.
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: AudioClip\n"
                      "    name: beep\n"
                      "    audio:\n"
                      "      sampleRate: 8000\n"
                      "      notes:\n"
                      "        - {frequency: 1000, length: 0.01, wave: square, volume: 0.25, attack: 0, release: 0}\n",
                      error))
        << error;
    AudioClip* clip = Load(1);
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("beep", clip->GetName());
    EXPECT_EQ(20, clip->GetType());
    EXPECT_EQ(0, clip->GetLoadType());
    const dynamic_array<uint8_t>& wav = clip->GetAudioData();
    ASSERT_EQ(44u + 80u * 2u, wav.size());
    EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
    // The RIFF size leaves out its own tag and size field, 8 bytes: 204 - 8 = 196.
    EXPECT_EQ(wav.size() - 8, Little(wav, 4, 4));
    EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(16u, Little(wav, 16, 4));
    EXPECT_EQ(1u, Little(wav, 20, 2));      // PCM
    EXPECT_EQ(1u, Little(wav, 22, 2));      // channels
    EXPECT_EQ(8000u, Little(wav, 24, 4));   // sample rate
    EXPECT_EQ(16000u, Little(wav, 28, 4));  // bytes per second
    EXPECT_EQ(2u, Little(wav, 32, 2));      // bytes per frame
    EXPECT_EQ(16u, Little(wav, 34, 2));     // bits
    EXPECT_EQ(0, std::memcmp(wav.data() + 36, "data", 4));
    // Ends the header checks: 80 mono samples of two bytes. The wave values expected below are
    // volume × 32767, rounded: 0.25 × 32767 = 8191.75, so 8192.
    EXPECT_EQ(160u, Little(wav, 40, 4));
    // Eight samples a period: four high, four low, a quarter of full scale.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(i % 8 < 4 ? 8192 : -8192, Sample(wav, i)) << i;

    FMOD::DecodedAudio decoded;
    ASSERT_EQ(FMOD::OK, FMOD::DecodeWav(wav.data(), wav.size(), decoded));
    EXPECT_EQ(1, decoded.channels);
    EXPECT_EQ(8000, decoded.rate);
    // The decoder's buffer is counted in bytes, so 80 samples of 16 bits make 160.
    EXPECT_EQ(160u, decoded.samples.size());
}

TEST_F(AudioClipSourceTest, StereoPanLengthEnvelopeAndClipping)
{
    std::string error;
    // Three clips in one file, loaded below by their position: one for pan and length, one for
    // clipping, one for the envelope.
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: AudioClip\n"
                      "    name: left\n"
                      "    audio:\n"
                      "      sampleRate: 8000\n"
                      "      channels: 2\n"
                      "      length: 0.5\n"
                      "      notes:\n"
                      "        - {frequency: 2000, length: 0.1, volume: 0.5, pan: -1, attack: 0, release: 0}\n"
                      "  - class: AudioClip\n"
                      "    name: loud\n"
                      "    audio:\n"
                      "      sampleRate: 8000\n"
                      "      notes:\n"
                      "        - {frequency: 100, length: 0.01, wave: square, volume: 1, attack: 0, release: 0}\n"
                      "        - {frequency: 100, length: 0.01, wave: square, volume: 1, attack: 0, release: 0}\n"
                      "  - class: AudioClip\n"
                      "    name: ramp\n"
                      "    audio:\n"
                      "      sampleRate: 8000\n"
                      "      notes:\n"
                      "        - {frequency: 100, length: 0.1, wave: square, volume: 1, attack: 0.01, release: 0.01}\n",
                      error))
        << error;
    AudioClip* left = Load(1);
    ASSERT_NE(nullptr, left);
    const dynamic_array<uint8_t>& wav = left->GetAudioData();
    EXPECT_EQ(2u, Little(wav, 22, 2));
    // 0.5 s is 4000 frames of two channels with two bytes each, although the only note ends at
    // frame 800.
    ASSERT_EQ(44u + 4000u * 2u * 2u, wav.size()) << "the length holds past the last note";
    // Interleaved left, right: a quarter-rate sine on the left only.
    const int16_t first[8] = {0, 0, 16384, 0, 0, 0, -16384, 0};
    // At 2000 Hz a period is four frames, so the sine takes the values 0, 1, 0, -1. Its peak is
    // 0.5 × 32767 = 16383.5, rounded to 16384, and every odd index is the silent right channel.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(first[i], Sample(wav, i)) << i;
    // Index 2000 is the left value of frame 1000, which is 200 frames past the end of the note.
    EXPECT_EQ(0, Sample(wav, 2 * 1000)) << "silence after the note";

    AudioClip* loud = Load(2);
    ASSERT_NE(nullptr, loud);
    // The two notes start together and add up to twice full scale. The sum has to be clamped
    // before it is narrowed: 65534 cut to 16 bits would come out as -2.
    EXPECT_EQ(32767, Sample(loud->GetAudioData(), 0)) << "two full-scale notes clip";
    // A period of 100 Hz is 80 samples, so sample 45 lies in the low half. The clamp is symmetric
    // and stops at -32767, not -32768.
    EXPECT_EQ(-32767, Sample(loud->GetAudioData(), 45));

    // Attack and release: linear from 0 over 80 samples, back to 0 at the note's end.
    AudioClip* ramp = Load(3);
    ASSERT_NE(nullptr, ramp);
    // The note lasts 800 samples: the attack covers 0 to 80 and the release 720 to 800. The square
    // wave is high for the first 40 samples of each 80, which gives the signs below.
    const dynamic_array<uint8_t>& r = ramp->GetAudioData();
    EXPECT_EQ(0, Sample(r, 0));
    EXPECT_EQ(8192, Sample(r, 20));     // a quarter up the attack, a high half-period
    EXPECT_EQ(-24575, Sample(r, 60));   // three quarters up, a low one
    // Past the attack and well before the release, so the envelope is 1; 100 is 20 samples into
    // the second period, a high half.
    EXPECT_EQ(32767, Sample(r, 100));
    // 20 of the 80 release samples remain, so the level is 0.25, and 780 % 80 = 60 falls in a low
    // half.
    EXPECT_EQ(-8192, Sample(r, 780));   // a quarter of the release left
}

TEST_F(AudioClipSourceTest, BadAudioSourcesStopTheBuildAtTheirLine)
{
    struct Case
    {
        std::string source;
        std::string message;
    };
    // The number after the file name is the line of the bad value within the text, counted from 1:
    // `wave: organ` stands on the fifth line. The last case puts `audio` on an object of another
    // class.
    const Case cases[] = {
        {"objects:\n  - class: AudioClip\n    audio:\n      notes:\n        - {wave: organ}\n",
         "sounds.yaml:5: wave: expected one of sine, square, triangle, saw, noise"},
        {"objects:\n  - class: AudioClip\n    audio:\n      channels: 3\n", "sounds.yaml:4: channels: 3 is outside"},
        {"objects:\n  - class: AudioClip\n    audio: {sampleRate: 8000}\n",
         "sounds.yaml:3: audio: the clip has no samples"},
        {"objects:\n  - class: Texture2D\n    audio: {}\n", "sounds.yaml:3: only audio clips have \"audio\""},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.source, error)) << c.source;
        // A search instead of an equality check, because the wanted text is only part of the
        // message; the first and second cases stop before its end.
        EXPECT_NE(std::string::npos, error.find(c.message)) << "wanted: " << c.message << "\ngot: " << error;
    }
}

namespace
{
// A built file whose clips play through a mixer of their own (its no-sound output, advanced by
// hand); the objects are deleted before the mixer.
class StreamedClipTest : public AudioClipSourceTest
{
protected:
    // Created in SetUp and deleted in TearDown, which has to treat it apart from the other
    // objects.
    AudioManager* m_Audio = nullptr;

    void SetUp() override
    {
        AudioClipSourceTest::SetUp();
        // Set before the manager exists, so that its output moves on only when a test mixes frames
        // and the result does not depend on how fast the test runs.
        AudioManager::SetNoSoundClockFollowsRealTime(false);
        m_Audio = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        SetManagerAt(kAudioManager, m_Audio);
        m_Audio->OnAfterLoad(kDefaultAwakeFromLoad);
        // A fatal failure in SetUp skips the test body, so tests can use the system without
        // checking it again; TearDown still runs.
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    }
    void TearDown() override
    {
        // By instance ID: deleting a game object deletes its components.
        dynamic_array<Object*> objects(kMemTempAlloc);
        // Collects the objects of every class, the manager among them, so it is filtered out below
        // and deleted last.
        Object::FindAllDerivedObjectPointers(0, &objects, false);
        std::vector<int32_t> ids;
        for (Object* object : objects)
            if (object != m_Audio)
                ids.push_back(object->GetInstanceID());
        // Each ID is looked up again just before deletion: a component that went with its game
        // object is no longer found and is skipped, where a stored pointer would dangle.
        for (int32_t id : ids)
            if (Object* object = FindObjectInIDMap(id))
                DeleteObject(object);
        // The slot is emptied before the manager is deleted, so that nothing can reach a freed
        // object through it. The base fixture is torn down after that, as SetUp called it first.
        SetManagerAt(kAudioManager, nullptr);
        DeleteObject(m_Audio);
        AudioClipSourceTest::TearDown();
    }
    // Plays the clip from a new game object and returns the first `frames` frames of the mix as
    // interleaved left and right floats, so frame n is at 2n and 2n + 1. The game object outlives
    // the call and is left to TearDown.
    std::vector<float> Play(AudioClip& clip, unsigned frames)
    {
        Quarn::GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        Quarn::AddComponentByClassID(*go, 4, nullptr, nullptr, 0);
        AudioSource* source =
            static_cast<AudioSource*>(Quarn::AddComponentByClassID(*go, AudioSource::kClassID, nullptr, nullptr, 0));
        // The object is activated before Play is called on its source, and the manager is updated
        // once before any frame is mixed.
        go->Activate();
        source->SetAudioClip(&clip);
        source->Play();
        m_Audio->Update();
        std::vector<float> out(frames * 2);
        m_Audio->GetFMODSystem()->MixNoSound(frames, out.data());
        return out;
    }
    // The built data file's bytes with every `from` replaced by `to` (of the same length).
    void ReplaceInDataFile(const std::string& from, const std::string& to)
    {
        const std::string path = DataPath("sounds").c_str();
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // A failed assertion here leaves only this helper, not the test that called it, though the
        // test is still marked as failed.
        ASSERT_EQ(from.size(), to.size());
        size_t at = bytes.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        // The search goes on one byte after the last match, so it moves forward even if the
        // replacement contained the searched text.
        for (; at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

// Eight samples a period at 44100 Hz: four at +8192, four at -8192.
const char kStreamedSource[] = "objects:\n"
                               "  - class: AudioClip\n"
                               "    name: inMemory\n"
                               "    fields: {m_3D: false}\n"
                               "    audio:\n"
                               "      sampleRate: 44100\n"
                               "      notes:\n"
                               "        - {frequency: 5512.5, length: 0.01, wave: square, volume: 0.25, attack: 0, release: 0}\n"
                               "  - class: AudioClip\n"
                               "    name: streamed\n"
                               "    fields: {m_3D: false, m_Stream: 2}\n"
                               "    audio:\n"
                               "      sampleRate: 44100\n"
                               "      notes:\n"
                               "        - {frequency: 5512.5, length: 0.02, wave: square, volume: 0.25, attack: 0, release: 0}\n";
}  // namespace

TEST_F(StreamedClipTest, AClipStreamedFromTheResourceFilePlaysItsSamples)
{
    std::string error;
    // Both clips hold the same wave and differ in length and in m_Stream: 441 samples in memory,
    // 882 streamed.
    ASSERT_TRUE(Build(kStreamedSource, error)) << error;
    // The streamed clip's bytes are in the resource file beside the data file, from offset 0; the
    // in-memory clip's are not.
    const std::string resource = DataPath("sounds.resS").c_str();
    ASSERT_TRUE(std::filesystem::exists(resource));
    // Exactly one WAV of 882 samples, 1808 bytes; had the in-memory clip been written there too,
    // the file would be larger.
    EXPECT_EQ(44u + 882u * 2u, std::filesystem::file_size(resource));

    AudioClip* inMemory = Load(1);
    ASSERT_NE(nullptr, inMemory);
    EXPECT_EQ(0, inMemory->GetLoadType());
    EXPECT_TRUE(inMemory->GetStreamingInfo().path.empty());

    AudioClip* streamed = Load(2);
    ASSERT_NE(nullptr, streamed);
    EXPECT_STREQ("streamed", streamed->GetName());
    EXPECT_EQ(2, streamed->GetLoadType());
    // The streamed clip carries no bytes of its own, just the path, offset and size checked below.
    EXPECT_TRUE(streamed->GetAudioData().empty());
    EXPECT_EQ(0u, streamed->GetStreamingInfo().offset);
    EXPECT_EQ(44u + 882u * 2u, streamed->GetStreamingInfo().size);
    // Both paths are made canonical, so that a different spelling of the same file does not fail
    // the test.
    EXPECT_EQ(std::filesystem::canonical(resource).string(),
              std::filesystem::canonical(streamed->GetStreamingInfo().path.c_str()).string());
    ASSERT_NE(nullptr, streamed->GetSound());
    EXPECT_TRUE(streamed->IsStream());
    EXPECT_EQ(882u, streamed->GetSampleCount());
    EXPECT_EQ(44100, streamed->GetFrequency());

    // 24 frames are three full periods of the wave.
    const std::vector<float> out = Play(*streamed, 24);
    for (size_t frame = 0; frame < 24; ++frame)
    {
        // Exact comparison of floats works because 8192 / 32768 is exactly 0.25. The mono clip is
        // expected at the same level in both output channels.
        const float expected = frame % 8 < 4 ? 0.25f : -0.25f;
        EXPECT_EQ(expected, out[frame * 2]) << frame;
        EXPECT_EQ(expected, out[frame * 2 + 1]) << frame;
    }
}

// The resource file's name is read from the data file: one that leaves the data file's folder
// (or is no file name at all) gives the clip nothing to stream and is reported.
TEST_F(StreamedClipTest, AResourceNameOutsideTheDataFolderIsRefused)
{
    // Names of the length of "sounds.resS", so the data file keeps its layout.
    const std::string names[] = {"../x/s.resS", "/etc/passwd", "x/../sounds", std::string("sounds\0resS", 11),
                                 "./sounds.rs", "sounds.res/"};
    // The string with the embedded zero is built with an explicit length, as a plain literal would
    // end at the zero and be too short for the replacement.
    for (const std::string& name : names)
    {
        std::string error;
        // Building again in each round brings back the original name, which the previous round
        // overwrote in the data file.
        ASSERT_TRUE(Build(kStreamedSource, error)) << error;
        ReplaceInDataFile("sounds.resS", name);
        // Starts after the build, so the count below covers only what loading the clip and asking
        // for its sound report.
        ConsoleCapture console;
        AudioClip* streamed = Load(2);
        ASSERT_NE(nullptr, streamed) << name;
        EXPECT_EQ(2, streamed->GetLoadType()) << name;
        EXPECT_TRUE(streamed->GetStreamingInfo().path.empty()) << name;
        EXPECT_TRUE(streamed->GetAudioData().empty()) << name;
        EXPECT_EQ(nullptr, streamed->GetSound()) << name;
        // One report in all, although the clip is loaded and then also asked for its sound.
        EXPECT_EQ(1u, console.CountContaining("is outside the data folder")) << name;
        DeleteObject(streamed);
        // The clip is deleted and the manager replaced, so that the next round reads the rewritten
        // file through a manager that has not opened it before.
        DestroyPersistentManager();
        m_Manager = new PathNamePersistentManager();
    }
}

// A whole build moves a file's resource file into the data folder with it; a file without streamed
// clips gets none.
TEST_F(StreamedClipTest, AWholeBuildMovesTheResourceFileIntoTheDataFolder)
{
    // The manifest names its sources without a folder, so all three files are written side by
    // side.
    std::ofstream(DataPath("sounds.yaml").c_str()) << kStreamedSource;
    std::ofstream(DataPath("plain.yaml").c_str()) << "objects:\n  - {class: AudioClip, name: empty}\n";
    std::ofstream(DataPath("build.yaml").c_str())
        << "files:\n  - {source: sounds.yaml, output: sounds}\n  - {source: plain.yaml, output: plain}\n";
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildAll(DataPath("build.yaml").c_str(), DataPath("Data").c_str())) << builder.GetError();
    EXPECT_TRUE(std::filesystem::exists(DataPath("Data/sounds").c_str()));
    ASSERT_TRUE(std::filesystem::exists(DataPath("Data/sounds.resS").c_str()));
    EXPECT_EQ(44u + 882u * 2u, std::filesystem::file_size(DataPath("Data/sounds.resS").c_str()));
    EXPECT_TRUE(std::filesystem::exists(DataPath("Data/plain").c_str()));
    // The clip in plain.yaml has no audio at all, so there is nothing to put into a resource file.
    EXPECT_FALSE(std::filesystem::exists(DataPath("Data/plain.resS").c_str()));
    // Nothing of the staging folder may remain beside the finished data folder.
    EXPECT_FALSE(std::filesystem::exists(DataPath("Data.staging").c_str()));
}
