// Full-screen movies over the host's movie player, in a headless application run: the player is
// paused, the movie is presented on the next run-loop turn and plays for its length; resigning
// active, a lifted finger over the cancel view and a file that is no movie all end it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <vector>

#include "platform/host/HostMovieFile.h"
#include "platform/app/HostPresentation.h"
#include "shell/Classes/iPhone/MoviePlayer.h"
#include "shell/Classes/UI/QuarnVideoViewController.h"
#include "ShellTestSupport.h"

namespace
{
using MovieController = SteppedAppController;

// The third argument to MakeHostMovieFile is the frame rate, so a movie lasts frames / 2 seconds:
// 4 frames give 2 s, 40 give 20 s. The caller removes the file.
std::string WriteMovie(const char* name, int frames)
{
    // Unique per process: the same test may run in parallel in another process.
    const std::string path =
        std::string("/tmp/quarn-movie-") + name + "-" + std::to_string((long)getpid()) + ".qmov";
    const std::vector<uint8_t> bytes = MakeHostMovieFile(4, 4, 2, frames);
    // The temporary stream closes at the end of this statement, so the whole movie is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

class MovieTest : public HeadlessShellTest
{
protected:
    // The steps must be pushed before this call, since it returns only when the application run
    // has ended. A failed ASSERT here leaves this helper but not the test that called it.
    void Run(MovieController& controller)
    {
        HostProcessOptions options;
        options.headless = true;
        options.home = "/tmp";
        ASSERT_EQ(HostApplication::Run(&controller, options), 0);
    }
    const float black[4] = {0, 0, 0, 1};
    // Held by the fixture so that it outlives the run: the steps use it through their captured
    // this.
    MoviePlayerContext context;
};
}  // namespace

TEST_F(MovieTest, AMoviePausesThePlayerIsPresentedOnTheNextTurnAndEndsAfterItsLength)
{
    const std::string movie = WriteMovie("four", 4);  // 4 frames at 2 a second: 2 s
    MovieController controller;
    size_t pausedAt = 0;
    controller.steps.push_back({0.0, [&] {
        // A file URL is passed here and plain paths in the tests below; both forms are accepted.
        context.initAndPlay("file://" + movie, black, 2, 1, false);
        pausedAt = engine.calls.size();
        EXPECT_TRUE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), &context);
        EXPECT_EQ(engine.calls.back(), "SetPlayerPaused(true)");
        EXPECT_EQ(context.movieController, nullptr);  // not before the next turn
    }});
    controller.steps.push_back({0.1, [&] {
        ASSERT_NE(context.movieController, nullptr);
        EXPECT_EQ(HostPresentedViewController(GetRootViewController()), context.movieController);
        ASSERT_NE(context.moviePlayer, nullptr);
        EXPECT_TRUE(context.moviePlayer->IsPlaying());
        EXPECT_EQ(context.moviePlayer->ControlStyle(), 2);
    }});
    // The movie lasts 2 s, so by now it has ended by itself; no step asked for that.
    controller.steps.push_back({2.2, [&] {
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
        EXPECT_EQ(HostPresentedViewController(GetRootViewController()), nullptr);
        EXPECT_EQ(engine.Count("SetPlayerPaused(false)"), 1u);
    }});
    Run(controller);
    // Still zero if the first step never ran, for the recorded pause alone makes it at least one.
    EXPECT_GT(pausedAt, 0u);
    std::remove(movie.c_str());
}

TEST_F(MovieTest, ResigningActiveOrLiftingAFingerOverTheCancelViewEndsTheMovie)
{
    // 40 frames at 2 a second last 20 s, so neither ending below can be the movie's own.
    const std::string movie = WriteMovie("long", 40);
    MovieController controller;
    controller.steps.push_back({0.0, [&] { context.initAndPlay(movie, black, 0, 1, true); }});
    controller.steps.push_back({0.1, [&] {
        ASSERT_NE(context.auxView, nullptr);
        // The end is immediate: the checks that follow run in the same step, without another
        // run-loop turn.
        context.auxView->TouchesEnded({}, HostEvent());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
        EXPECT_EQ(context.auxView, nullptr);
        EXPECT_EQ(HostPresentedViewController(GetRootViewController()), nullptr);
        // Starting again right after the end shows that one context can play several movies in
        // turn.
        context.initAndPlay(movie, black, 0, 1, false);
    }});
    controller.steps.push_back({0.1, [&] {
        ASSERT_NE(context.movieController, nullptr);
        controller.WillResignActive(HostApplication::Shared());
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
        EXPECT_EQ(context.movieController, nullptr);
        // finish a second time has nothing left to release.
        context.finish();
    }});
    Run(controller);
    std::remove(movie.c_str());
}

TEST_F(MovieTest, AFileThatIsNoMovieEndsAtOnceAndThePlayerRunsAgain)
{
    const std::string path = "/tmp/quarn-movie-not-" + std::to_string((long)getpid()) + ".qmov";
    std::ofstream(path) << "not a movie";
    MovieController controller;
    controller.steps.push_back({0.0, [&] { context.initAndPlay(path, black, 0, 1, false); }});
    controller.steps.push_back({0.1, [&] {
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
        // The player is paused before the file proves unusable, so the failure has to undo that
        // pause, and exactly once.
        EXPECT_EQ(engine.Count("SetPlayerPaused(true)"), 1u);
        EXPECT_EQ(engine.Count("SetPlayerPaused(false)"), 1u);
    }});
    Run(controller);
    std::remove(path.c_str());
}
