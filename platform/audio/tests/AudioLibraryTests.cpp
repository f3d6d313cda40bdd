// The mixer on its no-sound output: the captured mix, the clock, delays, groups, DSP chains and
// handles of ended plays.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <vector>

#include "platform/audio/tests/WavBytes.h"

#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioLibrary.h"

using namespace FMOD;

namespace
{

// Gives each test a fresh system on the no-sound output. Nothing is mixed there until the test
// calls Mix, so sample positions and clock values are exact and don't depend on timing.
struct Mixer : ::testing::Test
{
    System* system = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(System_Create(&system), OK);
        // The output is chosen before init, so that init starts without a device.
        ASSERT_EQ(system->setOutput(OUTPUTTYPE_NOSOUND), OK);
        ASSERT_EQ(system->init(100, 0, nullptr), OK);
    }
    // Runs after each test, also when a fatal assertion has left the test body early.
    void TearDown() override { system->release(); }

    // Several tests pass a temporary vector and play the sound after that vector is gone, so they
    // rely on the sound keeping its samples itself.
    Sound* MakeSound(const std::vector<uint8_t>& bytes, uint32_t mode = OPENMEMORY | MODE_2D | LOOP_OFF)
    {
        CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = (unsigned)bytes.size();
        info.suggestedsoundtype = SOUND_TYPE_WAV;
        Sound* sound = nullptr;
        // With OPENMEMORY the name argument points at the file's bytes, and info.length gives
        // their count. The check is an EXPECT because an ASSERT can't be used in a function that
        // returns a value.
        EXPECT_EQ(system->createSound((const char*)bytes.data(), mode, &info, &sound), OK);
        return sound;
    }
    // Returns interleaved stereo: frame i has its left sample at i * 2 and its right one at i * 2
    // + 1. Each call goes on from where the last one stopped.
    std::vector<float> Mix(unsigned frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(system->MixNoSound(frames, out.data()), OK);
        return out;
    }
};
}  // namespace

TEST_F(Mixer, MonoSixteenBitPlaysUnchangedToBothSidesAtPanZero)
{
    Sound* sound = MakeSound(Wav16({0, 8192, 16384, -16384}, 1, 44100));
    Channel* channel = nullptr;
    // Started paused, so that the volume is in place before the play begins.
    ASSERT_EQ(system->playSound(-1, sound, true, &channel), OK);
    channel->setVolume(0.5f);
    channel->setPaused(false);
    const std::vector<float> out = Mix(5);
    // 8192 of 32768 is 0.25, and the volume halves it to 0.125. These values are exact in binary,
    // so they can be compared with EXPECT_EQ. The fifth frame lies past the end of the sound and
    // is silent.
    const float expected[] = {0, 0, 0.125f, 0.125f, 0.25f, 0.25f, -0.25f, -0.25f, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // The clock counts the frames mixed, including the silent one after the end.
    EXPECT_EQ(system->GetClock(), 5u);
    // The play ended with its last frame: its handle answers "invalid handle".
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), ERR_INVALID_HANDLE);
}

TEST_F(Mixer, PanMovesAMonoChannelToOneSide)
{
    Sound* sound = MakeSound(Wav16({16384, 16384}, 1, 44100));
    Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    channel->setPan(-0.5f);
    const std::vector<float> out = Mix(1);
    // Pan turns down only the far side, in a straight line: at -0.5 the left keeps the full 0.5
    // and the right gets half of it.
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.25f);
}

TEST_F(Mixer, StartDelayOnTheClockIsFrameExactAcrossBlocks)
{
    Sound* sound = MakeSound(Wav16({16384, 16384, 16384}, 1, 44100));
    Channel* channel = nullptr;
    system->playSound(-1, sound, true, &channel);
    // The start is a 64-bit clock value given as its high and low halves. 1500 lies past the
    // default bufferLength of 1024 frames, so the start falls inside a later block and not on its
    // edge.
    channel->setDelay(DELAYTYPE_DSPCLOCK_START, 0, 1500);
    channel->setPaused(false);
    // Two frames more than the delay, enough to see the last silent frame and the first two that
    // sound.
    const std::vector<float> out = Mix(1502);
    EXPECT_EQ(out[1499 * 2], 0.0f);
    EXPECT_EQ(out[1500 * 2], 0.5f);
    EXPECT_EQ(out[1501 * 2 + 1], 0.5f);
}

TEST_F(Mixer, GroupVolumesMultiplyAndADisconnectedHeadSilencesTheGroup)
{
    ChannelGroup* master = nullptr;
    ChannelGroup* a = nullptr;
    ChannelGroup* b = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("a", &a);
    system->createChannelGroup("b", &b);
    // b sits inside a, and a inside the master, so a play in b passes both volumes: 0.5 * 0.5 *
    // 0.5 = 0.125.
    master->addGroup(a);
    a->addGroup(b);
    a->setVolume(0.5f);
    b->setVolume(0.5f);
    Sound* sound = MakeSound(Wav16({16384, 16384}, 1, 44100));
    Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    channel->setChannelGroup(b);
    EXPECT_EQ(Mix(1)[0], 0.125f);
    DSP* head = nullptr;
    b->getDSPHead(&head);
    // Cuts the outputs of the head and keeps its inputs. The sound has a second frame still to
    // play, so the zero below comes from the cut and not from the end of the play.
    head->disconnectAll(false, true);
    EXPECT_EQ(Mix(1)[0], 0.0f);
}

namespace
{
// length counts frames, so the loop covers length times the channel count. The input is indexed
// with the output's channel count, which fits only while both counts are equal.
RESULT Halve(DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    for (unsigned i = 0; i < length * (unsigned)outChannels; ++i)
        out[i] = in[i] * 0.5f;
    return OK;
}

// Counts the calls of FillOnes. It outlives a single test, so the test that uses it sets it to 0
// first.
int g_Reads = 0;
RESULT FillOnes(Sound*, void* data, unsigned bytes)
{
    ++g_Reads;
    float* samples = (float*)data;
    // The sounds read through this callback are in PCMFLOAT, so four bytes make one sample.
    for (unsigned i = 0; i < bytes / 4; ++i)
        samples[i] = 1.0f;
    return OK;
}
}  // namespace

TEST_F(Mixer, CustomDSPOnAGroupProcessesItsMixAndBypassSkipsIt)
{
    DSP_DESCRIPTION description{};
    description.read = &Halve;
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(&description, &dsp), OK);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(dsp, nullptr);
    // Three frames for two one-frame mixes, so the play is still running when the bypass is
    // checked.
    Sound* sound = MakeSound(Wav16({16384, 16384, 16384}, 1, 44100));
    system->playSound(-1, sound, false, nullptr);
    EXPECT_EQ(Mix(1)[0], 0.25f);
    dsp->setBypass(true);
    EXPECT_EQ(Mix(1)[0], 0.5f);
    dsp->release();
}

namespace
{
// Ignores its input, so a group with this DSP has a signal even when nothing plays in it.
RESULT WriteOnes(DSP_STATE*, float*, float* out, unsigned length, int, int outChannels)
{
    for (unsigned i = 0; i < length * (unsigned)outChannels; ++i)
        out[i] = 1.0f;
    return OK;
}
}  // namespace

// Groups with nothing playing mix as silence without their sample loops; what still makes sound
// there (a block that held a play, an echo's tail, a DSP writing its own signal) must not be
// taken for silence.
TEST_F(Mixer, SilentGroupsStaySilentAndWhatStillSoundsIsMixed)
{
    ChannelGroup* master = nullptr;
    ChannelGroup* a = nullptr;
    ChannelGroup* b = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("a", &a);
    system->createChannelGroup("b", &b);
    master->addGroup(a);
    a->addGroup(b);
    a->setVolume(0.5f);
    // Mixes the empty groups first, so the play further down must be heard in groups that have
    // already been through a silent block.
    for (float sample : Mix(8))
        EXPECT_EQ(sample, 0.0f);

    // A one-frame play in b, echoed by a: the play, then silence, then the echo 441 frames
    // (the shortest delay, 10 ms) after the play.
    DSP* echo = nullptr;
    ASSERT_EQ(system->createDSPByType(DSP_TYPE_ECHO, &echo), OK);
    echo->setParameter(0, 10.0f);
    a->addDSP(echo, nullptr);
    Sound* sound = MakeSound(Wav16({16384}, 1, 44100));
    Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    channel->setChannelGroup(b);
    // The echo passes the play at once at its default dry mix of 1, so only a's volume halves the
    // 0.5.
    EXPECT_EQ(Mix(1)[0], 0.25f);
    // The play took frame 0, so tail[i] is frame i + 1. The echo at frame 441 is therefore
    // expected at index 440.
    const std::vector<float> tail = Mix(441);
    for (int i = 0; i < 440; ++i)
        EXPECT_EQ(tail[(size_t)i * 2], 0.0f) << i;
    EXPECT_EQ(tail[440 * 2], 0.25f);
    echo->setBypass(true);
    for (float sample : Mix(8))
        EXPECT_EQ(sample, 0.0f);

    // A DSP on b writing its own signal sounds with no play in b.
    DSP_DESCRIPTION description{};
    description.read = &WriteOnes;
    DSP* ones = nullptr;
    ASSERT_EQ(system->createDSP(&description, &ones), OK);
    b->addDSP(ones, nullptr);
    // The ones written in b pass through a, whose volume of 0.5 is still set.
    EXPECT_EQ(Mix(1)[0], 0.5f);
    ones->release();
    echo->release();
}

// A block with nothing playing and no effect to run is mixed as silence that only moves the
// clock; a 3D reverb's tail after a play has ended is not such a block.
TEST_F(Mixer, NothingPlayingMovesTheClockAndAReverbTailStillSounds)
{
    unsigned hi = 0, lo = 0;
    for (float sample : Mix(700))
        EXPECT_EQ(sample, 0.0f);
    // Without a buffer the mix is dropped, but the clock must advance by the full count.
    EXPECT_EQ(system->MixNoSound(1024 * 3 + 5, nullptr), OK);  // several blocks, written nowhere
    system->getDSPClock(&hi, &lo);
    // The clock comes back in two 32-bit halves, joined here to 700 + 3077 = 3777.
    EXPECT_EQ(((uint64_t)hi << 32) | lo, 700u + 1024 * 3 + 5);

    Reverb* reverb = nullptr;
    ASSERT_EQ(system->createReverb(&reverb), OK);
    const VECTOR here{0, 0, 0};
    // The listener stays at its default position, the origin, which is also the centre of the
    // reverb and well within the minimum distance.
    reverb->set3DAttributes(&here, 10.0f, 20.0f);
    REVERB_PROPERTIES properties{};
    // Reads the current properties first, so that only the room level and the decay time change.
    reverb->getProperties(&properties);
    // 0 is full level here, as the scale runs downwards in hundredths of a decibel.
    properties.Room = 0;
    properties.DecayTime = 1.0f;
    reverb->setProperties(&properties);
    Sound* sound = MakeSound(Wav16({16384, 16384, 16384, 16384}, 1, 44100));
    Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    REVERB_CHANNELPROPERTIES send{0, 0, 0, nullptr};
    channel->setReverbProperties(&send);
    // Exactly the length of the sound, so what is heard in the next mix can't be the play itself.
    Mix(4);
    bool playing = false;
    EXPECT_NE(channel->isPlaying(&playing), OK);  // the play has ended: its handle is stale
    float loudest = 0.0f;
    // 4410 frames are 100 ms, longer than the longest comb of the built-in reverb at 43 ms, so the
    // combs have time to give back what they took in.
    for (float sample : Mix(4410))
        loudest = std::fmax(loudest, std::fabs(sample));
    EXPECT_GT(loudest, 0.0f);
    reverb->release();
}

TEST_F(Mixer, UserStreamIsReadFromTheMixAndUserSampleAtCreation)
{
    CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = SOUND_FORMAT_PCMFLOAT;
    info.length = 44100 * 4;
    info.pcmreadcallback = &FillOnes;
    Sound* stream = nullptr;
    g_Reads = 0;
    ASSERT_EQ(system->createSound(nullptr, OPENUSER | CREATESTREAM | LOOP_OFF | MODE_2D, &info, &stream), OK);
    // Creating a stream must not call the callback; the first read waits until the mix needs
    // frames.
    EXPECT_EQ(g_Reads, 0);
    system->playSound(-1, stream, false, nullptr);
    // Index 2 is the left sample of the second frame.
    EXPECT_EQ(Mix(2)[2], 1.0f);
    // Both frames come from a single read, because the stream keeps a window of frames and doesn't
    // ask for them one by one.
    EXPECT_EQ(g_Reads, 1);

    Sound* sample = nullptr;
    info.length = 10000 * 4;
    // Without CREATESTREAM the whole sound is read while it is created. The reads are of 4096,
    // 4096 and 1808 frames.
    ASSERT_EQ(system->createSound(nullptr, OPENUSER | LOOP_OFF | MODE_2D, &info, &sample), OK);
    EXPECT_EQ(g_Reads, 1 + 3);  // 10000 frames in blocks of 4096
    unsigned length = 0;
    sample->getLength(&length, TIMEUNIT_PCM);
    EXPECT_EQ(length, 10000u);
}

// Fills each voice and then asks for one more. The plays are paused, which shows that a paused
// play still takes up a voice.
TEST_F(Mixer, VoicesBeyondTheLimitStealTheLeastImportant)
{
    Sound* sound = MakeSound(Wav16(std::vector<int16_t>(100, 1000), 1, 44100));
    std::vector<Channel*> channels(kMaxVoices + 1);
    for (int i = 0; i < kMaxVoices; ++i)
    {
        system->playSound(-1, sound, true, &channels[i]);
        // A higher number means less important, so the play at index 7 is the one that must give
        // way.
        channels[i]->setPriority(i == 7 ? 200 : 10);
    }
    ASSERT_EQ(system->playSound(-1, sound, true, &channels[kMaxVoices]), OK);
    bool paused = false;
    // The voice now belongs to the new play, so the old handle must be refused and must not reach
    // that play. The neighbour at index 8 shows that only one play was taken.
    EXPECT_EQ(channels[7]->getPaused(&paused), ERR_INVALID_HANDLE);
    EXPECT_EQ(channels[8]->getPaused(&paused), OK);
}

// What the player's statistics show as "voices playing": paused plays and ended ones are not.
TEST_F(Mixer, ChannelsPlayingCountsUnpausedPlaysUntilTheyEnd)
{
    Sound* shortSound = MakeSound(Wav16({1000, 1000}, 1, 44100));
    Sound* longSound = MakeSound(Wav16(std::vector<int16_t>(50, 1000), 1, 44100));
    int playing = -1;
    ASSERT_EQ(system->getChannelsPlaying(&playing), OK);
    EXPECT_EQ(playing, 0);
    Channel* ends = nullptr;
    Channel* paused = nullptr;
    Channel* goesOn = nullptr;
    system->playSound(-1, shortSound, false, &ends);
    system->playSound(-1, longSound, true, &paused);
    system->playSound(-1, longSound, false, &goesOn);
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 2) << "the paused play is not counted";
    // Plays the short sound to its exact end, while the long one still has 48 frames left.
    Mix(2);
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 1) << "the two-frame play ended with its last frame";
    // The paused play starts counting as soon as it is resumed, with no mix in between.
    paused->setPaused(false);
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 2);
    EXPECT_EQ(system->getChannelsPlaying(nullptr), ERR_INVALID_PARAM);
    system->close();
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0) << "a closed system plays nothing";
}

TEST(AudioDecoders, TruncatedAndGarbageBytesAreRefused)
{
    std::vector<uint8_t> wav = Wav16({1, 2, 3, 4}, 1, 44100);
    DecodedAudio out;
    EXPECT_EQ(DecodeWav(wav.data(), wav.size(), out), OK);
    // samples holds bytes: four mono frames of 16 bits make 8.
    EXPECT_EQ(out.samples.size(), 8u);
    // Each cut ends inside the 44-byte header, the last one a single byte short of it.
    for (size_t cut : {4, 12, 20, 30, 43})
        EXPECT_EQ(DecodeWav(wav.data(), cut, out), ERR_FORMAT) << cut;
    const char garbage[] = "this is not audio at all, only text bytes of some length";
    const uint8_t* g = (const uint8_t*)garbage;
    for (int type : {(int)SOUND_TYPE_WAV, (int)SOUND_TYPE_OGGVORBIS, (int)SOUND_TYPE_MPEG, (int)SOUND_TYPE_XM, (int)SOUND_TYPE_IT, 0})
        EXPECT_EQ(DecodeByType(type, g, sizeof(garbage), out), ERR_FORMAT) << type;
    // The bytes are a valid WAV here, so the refusal depends on the type asked for and not on the
    // content.
    for (int type : {2, 9, 22})
        EXPECT_EQ(DecodeByType(type, wav.data(), wav.size(), out), ERR_UNSUPPORTED) << type;
    // A header claiming more data than the file holds.
    wav[40] = 0xff;
    EXPECT_EQ(DecodeWav(wav.data(), wav.size(), out), ERR_FORMAT);
}

// Guards against a tiny file that asks for a huge render: the length is capped in proportion to
// the size of the module.
TEST(AudioDecoders, ATrackerModuleRendersNoLongerThanItsSizeAllows)
{
    // An empty XM module of 343 bytes whose slow pattern claims ten minutes of silence.
    const uint8_t module[] = {
    0x45, 0x78, 0x74, 0x65, 0x6e, 0x64, 0x65, 0x64, 0x20, 0x4d, 0x6f, 0x64, 0x75, 0x6c, 0x65, 0x3a,
    0x20, 0x73, 0x65, 0x65, 0x64, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x1a, 0x71, 0x75, 0x61, 0x72, 0x6e, 0x2d, 0x73, 0x65, 0x65, 0x64,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x04, 0x01, 0x14, 0x01, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x7d, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00,
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
    };
    // The expected length below is worked out from this size, so a slip in the table is caught
    // when the test is built.
    static_assert(sizeof(module) == 343, "the module");
    DecodedAudio out;
    // 343 * 1024 are 351232 frames. A frame takes 4 bytes, two channels of 16 bits each.
    ASSERT_EQ(DecodeTracker(module, sizeof(module), 0, out), OK);
    EXPECT_EQ(out.channels, 2);
    // 1024 frames of 4 bytes per byte of the module: 8 s, not ten minutes.
    EXPECT_EQ(out.samples.size(), sizeof(module) * 1024u * 4u);
}

namespace
{
// A device that takes `blocks` blocks, then waits until it is closed.
class FakeDevice : public AudioOutputDevice
{
public:
    // Accepts only the mixer's own rate in stereo, so the check of device.open in the test also
    // checks what the mixer asked for.
    bool Open(int rate, int channels) override
    {
        open = rate == kOutputRate && channels == 2;
        return open;
    }
    // Sets the flag under the lock, so that a thread about to sleep in WaitForRoom can't miss the
    // wake-up.
    void Interrupt() override
    {
        std::lock_guard<std::mutex> guard(lock);
        closing = true;
        wake.notify_all();
    }
    void Close() override { open = false; }
    // Ignores the frame count and allows a number of writes instead. It returns false once closing
    // is set, even if there is room left.
    bool WaitForRoom(int frames) override
    {
        std::unique_lock<std::mutex> guard(lock);
        wake.wait(guard, [&] { return closing || written < blocks; });
        return !closing;
    }
    // Keeps just the first sample of the first block, which shows whether the play was already in
    // it.
    void Write(const float* interleaved, int frames) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (written == 0)
            firstSample = interleaved[0];
        ++written;
        // The mixer thread and the test wait on the same condition variable for different things,
        // so both are woken and each checks its own condition.
        wake.notify_all();
    }
    // Has no time limit, so count must not be higher than the blocks the device may take, or the
    // test hangs.
    void WaitUntilWritten(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        wake.wait(guard, [&] { return written >= count; });
    }

    // Guards closing, written, blocks and firstSample, which the mixer thread and the test share
    // once the thread runs.
    std::mutex lock;
    std::condition_variable wake;
    bool open = false, closing = false;
    int written = 0, blocks = 0;
    // Starts at a value that FillQuarter never writes, so a block that was never taken can't pass
    // for a correct one.
    float firstSample = -1.0f;
};

// These are plain variables written from the callbacks and hooks. The test reads them only after
// system->release(), when the thread is expected to have ended.
std::thread::id g_ReaderThread;
std::thread::id g_HookThread;
int g_HookStarts = 0, g_HookEnds = 0, g_Waits = 0;

RESULT FillQuarter(Sound*, void* data, unsigned bytes)
{
    // Notes which thread asks for the stream's data, to be compared later with the thread that ran
    // the start hook.
    g_ReaderThread = std::this_thread::get_id();
    for (unsigned i = 0; i < bytes / 4; ++i)
        ((float*)data)[i] = 0.25f;
    return OK;
}
}  // namespace

// Runs the mixer with its own thread against FakeDevice. The device holds the thread back until a
// stream is playing, then takes three blocks and blocks again, so that release has to end a thread
// that is waiting.
TEST(MixerThread, FeedsTheDeviceAndReadsUserStreamsOnItsOwnThread)
{
    FakeDevice device;
    device.blocks = 3;
    // The device is set before the system is created, so that it is the one driver counted and the
    // one that init opens.
    SetAudioOutputDevice(&device);
    SetMixerThreadHooks(MixerThreadHooks{[] { g_HookThread = std::this_thread::get_id(); ++g_HookStarts; },
                                         [] { ++g_HookEnds; }, [] { ++g_Waits; }, nullptr});
    System* system = nullptr;
    System_Create(&system);
    int drivers = 0;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 1);
    CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = SOUND_FORMAT_PCMFLOAT;
    info.length = 44100 * 4;
    info.pcmreadcallback = &FillQuarter;
    {
        // Nothing plays before the first block: start the play before the thread exists.
        device.blocks = 0;
        // With blocks at 0, WaitForRoom keeps the thread from writing a block until the play below
        // has been set up.
        ASSERT_EQ(system->init(100, 0, nullptr), OK);
        EXPECT_TRUE(device.open);
        EXPECT_TRUE(system->IsDeviceOutput());
        Sound* stream = nullptr;
        ASSERT_EQ(system->createSound(nullptr, OPENUSER | CREATESTREAM | LOOP_OFF | MODE_2D, &info, &stream), OK);
        system->playSound(-1, stream, false, nullptr);
        // The thread may already be waiting, so blocks is changed under the device's lock and the
        // waiters are then woken.
        std::lock_guard<std::mutex> guard(device.lock);
        device.blocks = 3;
        device.wake.notify_all();
    }
    device.WaitUntilWritten(3);
    // The very first sample must already come from FillQuarter.
    EXPECT_EQ(device.firstSample, 0.25f);
    // With a device the thread does the mixing, so mixing by hand is refused.
    EXPECT_EQ(system->MixNoSound(4, nullptr), ERR_UNSUPPORTED);
    // The thread must be over before the counters are checked and before the local device goes out
    // of scope.
    system->release();
    EXPECT_NE(g_ReaderThread, std::this_thread::get_id());
    EXPECT_EQ(g_ReaderThread, g_HookThread);
    EXPECT_EQ(g_HookStarts, 1);
    EXPECT_EQ(g_HookEnds, 1);
    // One wait for each block taken. The thread may wait again before it is stopped, so the exact
    // number isn't fixed.
    EXPECT_GE(g_Waits, 3);
    // The device lives on this function's stack, so the library must not keep its pointer. The
    // hooks are cleared too, so that later tests start without them.
    SetAudioOutputDevice(nullptr);
    SetMixerThreadHooks(MixerThreadHooks{});
}
