// The video player over the host's media stand-in, in a headless application run: loading and
// readiness, texture playback that follows the player's time frame by frame, whole-second seeks,
// the end of playback, a second movie in the same player and a remote one refused for textures.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/HostMovieFile.h"
#include "shell/Classes/iPhone/VideoPlayer.h"
#include "ShellTestSupport.h"

namespace
{
// Frame n is one colour: blue 60 n, green 255 - 60 n.
void FillFrame(int frame, uint8_t* pixels, int width, int height)
{
    for (int i = 0; i < width * height; ++i)
    {
        // Bytes go in the order blue, green, red, alpha. Frame 3 gives blue 180 and green 75.
        // Frame numbers must stay at 4 or below, since 60 * 5 = 300 no longer fits a byte.
        pixels[4 * i + 0] = (uint8_t)(60 * frame);
        pixels[4 * i + 1] = (uint8_t)(255 - 60 * frame);
        pixels[4 * i + 2] = 0;
        pixels[4 * i + 3] = 255;
    }
}

// Counts the callbacks rather than setting flags, so a report that came twice would show. The
// counts run on across movies: a second load brings ready to 2.
class RecordingVideoDelegate : public VideoPlayerDelegate
{
public:
    int ready = 0, finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

// The colour at the texture's first texel, read through a framebuffer (r, g, b).
std::vector<int> TextureColour(unsigned texture)
{
    // OpenGL ES 2 has no call that reads a texture back directly, so the texture is attached to a
    // temporary framebuffer and read from there.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Starts as black, which matches none of the movie's frames (their green is at least 75), so a
    // read that delivers nothing cannot pass for a frame.
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return {pixel[0], pixel[1], pixel[2]};
}

std::vector<int> FrameColour(int frame)
{
    // The same colour as FillFrame writes, but in the red, green, blue order of the read: frame 2
    // is {0, 135, 120}.
    return {0, 255 - 60 * frame, 60 * frame};
}

class VideoPlayerTest : public HeadlessShellTest
{
protected:
    void SetUp() override
    {
        // A skip in the base returns only from the base's method, so the lines below run even
        // then; TearDown removes the file in that case too. The process id in the name keeps
        // parent and child process apart.
        HeadlessShellTest::SetUp();
        path = "/tmp/quarn-video-" + std::to_string((long)getpid()) + ".qmov";
        // At 2 frames a second the four frames are stamped 0, 0.5, 1.0 and 1.5, and the movie
        // lasts 2 seconds. The seek checks rest on these numbers.
        const std::vector<uint8_t> bytes = MakeHostMovieFile(4, 4, 2, 4, &FillFrame);  // 4 frames, 2 a second
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a test opens it.
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        player.delegate = &delegate;
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        HostAVAsset::ClearRemoteMoviesForTests();
        HeadlessShellTest::TearDown();
    }
    // Returns once the controller has ended the run, so the steps have to be added before this is
    // called. They may capture the test's locals by reference because those outlive the run.
    void Run(SteppedAppController& controller)
    {
        HostProcessOptions options;
        options.headless = true;
        options.home = "/tmp";
        ASSERT_EQ(HostApplication::Run(&controller, options), 0);
    }
    std::string path;
    // Declared before the player, which keeps a pointer to it, and therefore destroyed after it.
    RecordingVideoDelegate delegate;
    VideoPlayer player;
    HostAVPlayer* firstPlayer = nullptr;
};
}  // namespace

TEST_F(VideoPlayerTest, TextureFramesFollowThePlayersTimeSeeksAreWholeSecondsAndTheEndIsReported)
{
    // The delays add up from 0.5: the steps run at 0.5, 0.7, 2.0 and 2.2 seconds, and the run ends
    // at 2.4.
    SteppedAppController controller;
    controller.steps.push_back({0.0, [&] {
        EXPECT_FALSE(player.loadVideo(""));
        // True means only that loading has begun; readiness comes on a later run-loop turn, hence
        // the separate step below.
        EXPECT_TRUE(player.loadVideo("file://" + path));
        EXPECT_FALSE(player.readyToPlay());
        EXPECT_EQ(player.durationSeconds(), 0.0f);
        EXPECT_FALSE(player.playToTexture()) << "not ready";
    }});
    controller.steps.push_back({0.2, [&] {
        ASSERT_TRUE(player.readyToPlay());
        EXPECT_EQ(delegate.ready, 1);
        EXPECT_EQ(player.durationSeconds(), 2.0f);
        EXPECT_EQ(player.videoSize().width, 4.0f);
        EXPECT_EQ(player.curFrameTexture(), 0u) << "no reader before texture playback";
        ASSERT_TRUE(player.playToTexture());
        EXPECT_TRUE(player.isPlaying());
        player.pause();
        EXPECT_FALSE(player.isPlaying());

        // The first frame presented after the player's time: at 0.6 the one stamped 1.0.
        player.seekToTimestamp(HostMediaTime::FromSeconds(0.6));
        const unsigned at06 = player.curFrameTexture();
        ASSERT_NE(at06, 0u);
        EXPECT_EQ(TextureColour(at06), FrameColour(2));
        // Frames 0 (stamped 0) and 1 (0.5) are read and passed over before frame 2 (1.0) is kept,
        // which makes three reads.
        EXPECT_EQ(player.framesRead(), 3);
        EXPECT_EQ(player.curFrameTexture(), at06) << "the time has not moved";
        EXPECT_EQ(player.framesRead(), 3) << "nothing read";

        player.seekToTimestamp(HostMediaTime::FromSeconds(1.2));
        // The next stamp after 1.2 is 1.5, the last frame's.
        const unsigned at12 = player.curFrameTexture();
        ASSERT_NE(at12, 0u);
        EXPECT_EQ(TextureColour(at12), FrameColour(3));

        player.seekToTimestamp(HostMediaTime::FromSeconds(1.6));
        EXPECT_EQ(player.curFrameTexture(), 0u) << "no frame after the last";

        player.seekTo(1.7f);
        // The fraction is dropped, not rounded: 1.7 becomes 1. From there one second is left to
        // play, so the end falls at about 1.7 in the run, ahead of the next step at 2.0.
        EXPECT_EQ(player.player()->CurrentTime().Seconds(), 1.0);
        player.resume();
    }});
    controller.steps.push_back({1.3, [&] {
        EXPECT_EQ(delegate.finished, 1);
        EXPECT_FALSE(player.isPlaying());
        // A second movie in the same player: readiness is reported again.
        HostMovieFile remote;
        // The 16 is the single 2 × 2 frame at four bytes a pixel. The vector is a temporary that
        // lives until the call returns, so its data pointer holds for the parse.
        ASSERT_TRUE(ParseHostMovieFile(MakeHostMovieFile(2, 2, 1, 1).data(), 20 + 16, remote));
        HostAVAsset::DeclareRemoteMovieForTests("http://example.test/clip.qmov", remote);
        firstPlayer = player.player();
        EXPECT_TRUE(player.loadVideo("http://example.test/clip.qmov"));
    }});
    controller.steps.push_back({0.2, [&] {
        EXPECT_EQ(delegate.ready, 2);
        EXPECT_EQ(player.player(), firstPlayer) << "the player is kept";
        EXPECT_EQ(player.videoSize().width, 2.0f);
        testing::internal::CaptureStdout();
        // The call still succeeds for a remote movie. The refusal shows only in the printed
        // message and in the texture name staying 0.
        EXPECT_TRUE(player.playToTexture());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("[prepareReader]Error: non-file url. no video to texture.\n"), std::string::npos);
        EXPECT_EQ(player.curFrameTexture(), 0u);
        player.unloadPlayer();
        EXPECT_FALSE(player.readyToPlay());
        EXPECT_EQ(player.durationSeconds(), 0.0f);
    }});
    Run(controller);
}

TEST_F(VideoPlayerTest, AFileThatIsNoMovieIsReportedAndNeverReady)
{
    // Replaces the good movie that SetUp wrote under the same path.
    std::ofstream(path, std::ios::trunc) << "not a movie";
    SteppedAppController controller;
    controller.steps.push_back({0.0, [&] {
        // The capture is opened here and read in the next step, so it also covers what is printed
        // on the run-loop turns in between. Loading returns true because the path is accepted; the
        // bad content is found later.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(player.loadVideo("file://" + path));
    }});
    controller.steps.push_back({0.2, [&] {
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("[prepareAsset]Error: Item cannot be played\n"), std::string::npos);
        EXPECT_FALSE(player.readyToPlay());
        EXPECT_EQ(delegate.ready, 0);
        EXPECT_FALSE(player.playToTexture());
    }});
    Run(controller);
}
