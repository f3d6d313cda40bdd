// The game-service platform against the host's service: sign-in, the answers' queue (one per
// frame, oldest first), friends and users with photos, progress reports, score loads and
// leaderboard loads.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using QuarnEngine.SocialPlatforms;
using QuarnEngine.SocialPlatforms.GameCenter;

namespace QuarnEngine.Tests
{
    public class SocialPlatformTests
    {
        static GameCenterPlatform Fresh(bool serviceExists = true, string systemVersion = "7.0")
        {
            SocialNative.Reset(serviceExists, systemVersion, true, "Tester", "G:1");
            return new GameCenterPlatform();
        }

        // Frames until the condition holds (at most 20).
        static int FramesUntil(Func<bool> condition)
        {
            for (int frame = 1; frame <= 20; ++frame)
            {
                SocialNative.EndFrame();
                if (condition())
                    return frame;
            }
            throw new AssertionException("not answered within 20 frames");
        }

        static GameCenterPlatform SignedIn(string systemVersion = "7.0")
        {
            GameCenterPlatform platform = Fresh(true, systemVersion);
            bool? result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            FramesUntil(() => result.HasValue);
            Check.True(result.Value, "signed in");
            return platform;
        }

        static byte[] Photo()
        {
            Texture2D t = new Texture2D(2, 2);
            return t.EncodeToPNG();
        }

        [Test]
        public void AnUnavailableServiceAnswersTheSignInBeforeItReturns()
        {
            GameCenterPlatform platform = Fresh(false);
            bool? result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            Check.Equal(false, result, "answered with 0 at once");
            Check.Equal(0, SocialNative.QueuedAnswers(), "nothing queued");
            Check.Equal("", platform.localUser.userName, "no alias from an unavailable service");

            platform = Fresh(true, "4.0");
            result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            Check.Equal(false, result, "below 4.1 the service is unavailable too");
        }

        [Test]
        public void SignInRefreshesTheLocalUserOnALaterFrame()
        {
            GameCenterPlatform platform = Fresh();
            bool? result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            Check.False(result.HasValue, "not at once");
            int frames = FramesUntil(() => result.HasValue);
            Check.True(result.Value, "signed in");
            Check.True(frames >= 1, "on a frame");
            Check.Equal("Tester", platform.localUser.userName, "alias");
            Check.Equal("G:1", platform.localUser.id, "player ID");
            Check.True(platform.localUser.authenticated, "authenticated");
            Texture2D image = platform.localUser.image;
            Check.True(image != null && image.width == 76 && image.height == 76, "no photo: the 76 x 76 placeholder");

            result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            Check.Equal(true, result, "already signed in: answered at once");
        }

        [Test]
        public void TwoAnswersQueuedTogetherArriveInConsecutiveFramesOldestFirst()
        {
            GameCenterPlatform platform = SignedIn();
            List<string> order = new List<string>();
            platform.ReportScore(1234, "moves", ok => order.Add("score " + ok));
            GameCenterPlatform.ResetAllAchievements(ok => order.Add("reset " + ok));
            Check.Equal(0, order.Count, "nothing at once");
            SocialNative.EndFrame();
            Check.Equal("score True", string.Join(",", order.ToArray()), "the first frame brings the older");
            Check.Equal(1, SocialNative.QueuedAnswers(), "the other still queued");
            SocialNative.EndFrame();
            Check.Equal("score True,reset True", string.Join(",", order.ToArray()), "the next frame the other");
            Check.True(File.ReadAllText(SocialNative.LeaderboardFile()).Contains("moves 1234"), "the score file holds it");
        }

        [Test]
        public void FriendsBeforeSignInAnswerAtOnceAndAskNothing()
        {
            GameCenterPlatform platform = Fresh();
            bool? result = null;
            platform.LoadFriends(platform.localUser, ok => result = ok);
            Check.Equal(false, result, "answered with 0 at once");
            Check.Equal(0, SocialNative.QueuedAnswers(), "no request started");
        }

        [Test]
        public void FriendsAfterSignInReachTheLocalUser()
        {
            GameCenterPlatform platform = SignedIn("4.3");
            SocialNative.AddPlayer("Ann", "G:2", true, null);
            SocialNative.AddPlayer("Bob", "G:3", false, null);
            bool? result = null;
            platform.LoadFriends(platform.localUser, ok => result = ok);
            FramesUntil(() => result.HasValue);
            Check.True(result.Value, "answered with 1");
            IUserProfile[] friends = platform.localUser.friends;
            Check.Equal(1, friends.Length, "one friend");
            Check.Equal("Ann", friends[0].userName, "Ann");
            Check.True(friends[0].isFriend, "marked a friend");
            Check.True(friends[0].image != null && friends[0].image.width == 76, "below 5.0: a placeholder image");
        }

        [Test]
        public void LoadingNoUsersClearsAndQueuesTheTrigger()
        {
            GameCenterPlatform platform = SignedIn();
            IUserProfile[] users = null;
            platform.LoadUsers(new string[0], u => users = u);
            int frames = FramesUntil(() => users != null);
            Check.Equal(1, frames, "cleared and triggered in the first frame");
            Check.Equal(0, users.Length, "no users");
        }

        [Test]
        public void ThreeUsersOnFiveTriggerAfterTheThirdPhoto()
        {
            GameCenterPlatform platform = SignedIn("5.0");
            byte[] photo = Photo();
            SocialNative.AddPlayer("A", "G:2", false, photo);
            SocialNative.AddPlayer("B", "G:3", true, photo);
            SocialNative.AddPlayer("C", "G:4", false, photo);
            IUserProfile[] users = null;
            platform.LoadUsers(new string[] { "G:4", "G:2", "G:3" }, u => users = u);
            FramesUntil(() => users != null);
            Check.Equal(3, users.Length, "three users");
            Check.Equal("C,A,B", users[0].userName + "," + users[1].userName + "," + users[2].userName, "in the asked order");
            for (int i = 0; i < 3; ++i)
                Check.True(users[i].image != null && users[i].image.width == 2, "photo " + i + " arrived before the trigger");
            Check.True(users[2].isFriend && !users[0].isFriend, "friend flags");
        }

        [Test]
        public void TheSameProgressTwiceIsAnsweredWithZeroAndNotSent()
        {
            GameCenterPlatform platform = SignedIn();
            bool? first = null;
            platform.ReportProgress("solved", 50.0, ok => first = ok);
            FramesUntil(() => first.HasValue);
            Check.True(first.Value, "reported");
            bool? second = null;
            platform.ReportProgress("solved", 50.0, ok => second = ok);
            FramesUntil(() => second.HasValue);
            Check.False(second.Value, "the same value is not sent again");

            IAchievement[] loaded = null;
            platform.LoadAchievements(a => loaded = a);
            FramesUntil(() => loaded != null);
            Check.Equal(1, loaded.Length, "one achievement kept by the service");
            Check.Equal(50.0, loaded[0].percentCompleted, "at 50 percent");
        }

        [Test]
        public void AFailedCacheFillStillAnswersTheReport()
        {
            GameCenterPlatform platform = SignedIn();
            SocialNative.SetFailing(SocialNative.Achievements, true);
            bool? result = null;
            platform.ReportProgress("solved", 10.0, ok => result = ok);
            FramesUntil(() => result.HasValue);
            Check.False(result.Value, "answered with 0");
        }

        [Test]
        public void ScoreLoadsGiveAtMostOneScoreAndNoneOnFailure()
        {
            GameCenterPlatform platform = SignedIn();
            SocialNative.AddScore("speed", "G:7", 900);
            SocialNative.AddScore("speed", "G:8", 100);
            IScore[] scores = null;
            platform.LoadScores("speed", s => scores = s);
            FramesUntil(() => scores != null);
            Check.Equal(1, scores.Length, "only the top score");
            Check.Equal(900L, scores[0].value, "the best");
            Check.Equal(1, scores[0].rank, "rank 1");

            SocialNative.SetFailing(SocialNative.LoadScores, true);
            scores = null;
            platform.LoadScores("speed", s => scores = s);
            FramesUntil(() => scores != null);
            Check.Equal(0, scores.Length, "an empty array on failure");
        }

        [Test]
        public void AFailedLeaderboardLoadSetsNothing()
        {
            GameCenterPlatform platform = SignedIn();
            SocialNative.AddScore("speed", "G:7", 900);
            SocialNative.SetFailing(SocialNative.LoadScores, true);
            Leaderboard board = (Leaderboard)platform.CreateLeaderboard();
            board.id = "speed";
            bool? result = null;
            platform.LoadLeaderboardScores(board, ok => result = ok);
            FramesUntil(() => result.HasValue);
            Check.False(result.Value, "answered with 0");
            Check.Equal(0, board.scores.Length, "no scores");
            Check.Equal(0u, board.maxRange, "no maximum range");
            Check.Equal(new Leaderboard().title, board.title, "no title");
            Check.Equal(0L, board.localUserScore.value, "no local score");
        }

        static List<GcLeaderboard> Requests()
        {
            FieldInfo list = typeof(GameCenterPlatform).GetField("Leaderboards", BindingFlags.NonPublic | BindingFlags.Static);
            return (List<GcLeaderboard>)list.GetValue(null);
        }

        [Test]
        public void LeaderboardLoadsFillTheRecordAndTheNewestRequestAnswersLoading()
        {
            GameCenterPlatform platform = SignedIn();
            SocialNative.AddScore("speed", "G:7", 900);
            SocialNative.AddScore("speed", "G:1", 300);
            Leaderboard board = (Leaderboard)platform.CreateLeaderboard();
            board.id = "speed";
            int before = Requests().Count;
            bool? result = null;
            bool loadingInCallback = true;
            platform.LoadLeaderboardScores(board, ok => { result = ok; loadingInCallback = board.loading; });
            Check.True(board.loading, "loading once the load is out");
            Check.Equal(before + 1, Requests().Count, "one request");
            FramesUntil(() => result.HasValue);
            Check.True(result.Value, "loaded");
            Check.Equal(2, board.scores.Length, "two scores");
            Check.Equal(900L, board.scores[0].value, "best first");
            Check.Equal(2, board.localUserScore.rank, "the local player ranks second");
            Check.Equal(2u, board.maxRange, "two entries");
            Check.Equal("speed", board.title, "title");
            Check.Equal(before, Requests().Count, "the request went with the answer");
            Check.False(platform.IsLeaderboardLoading(board), "done");
            Check.False(board.loading, "and no longer loading");
            Check.False(loadingInCallback, "by the time the answer is heard");

            SocialNative.HoldService(true);
            bool? late = null;
            platform.LoadLeaderboardScores(board, ok => late = ok);
            List<GcLeaderboard> boards = Requests();
            Check.Equal(before + 1, boards.Count, "a request while the load is out");
            Check.True(platform.IsLeaderboardLoading(board), "the newest request answers: loading");
            Check.True(board.loading, "the record says so too");
            // Its request freed while the load is still out: the load still completes.
            boards[boards.Count - 1].Dispose();
            SocialNative.HoldService(false);
            FramesUntil(() => late.HasValue);
            Check.True(late.Value, "the late load answers");
            Check.Equal(before, Requests().Count, "and its request goes");
            Check.False(board.loading, "not loading");
        }

        [Test]
        public void RequestsGoOnceTheirLoadsAnswerAndFailuresClearTheFlag()
        {
            GameCenterPlatform platform = SignedIn();
            SocialNative.AddScore("speed", "G:7", 900);
            int before = Requests().Count;
            Leaderboard good = (Leaderboard)platform.CreateLeaderboard();
            good.id = "speed";
            Leaderboard bad = (Leaderboard)platform.CreateLeaderboard();
            bad.id = "speed";
            int answers = 0;
            for (int i = 0; i < 12; ++i)
                platform.LoadLeaderboardScores(good, ok => ++answers);
            FramesUntil(() => answers == 12);
            Check.Equal(before, Requests().Count, "twelve loads, no request left");
            Check.False(good.loading, "the record is done");

            SocialNative.SetFailing(SocialNative.LoadScores, true);
            bool? failed = null;
            platform.LoadLeaderboardScores(bad, ok => failed = ok);
            Check.True(bad.loading, "loading");
            FramesUntil(() => failed.HasValue);
            Check.False(failed.Value, "answered with 0");
            Check.False(bad.loading, "a failed load ends the loading too");
            Check.Equal(before, Requests().Count, "and takes its request with it");
            SocialNative.SetFailing(SocialNative.LoadScores, false);
        }
    }
}
