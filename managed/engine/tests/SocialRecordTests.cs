// The social platform's records: defaults of the leaderboard, score and profiles, and the
// transport records the native side fills, converted into records.
using System;
using QuarnEngine.SocialPlatforms;
using QuarnEngine.SocialPlatforms.GameCenter;

namespace QuarnEngine.Tests
{
    public class SocialRecordTests
    {
        [Test]
        public void NewLeaderboardAsksForTheFirstTenAllTimeScoresOfEveryone()
        {
            Leaderboard board = new Leaderboard();
            Check.Equal(1, board.range.from, "range from");
            Check.Equal(10, board.range.count, "range count");
            Check.Equal(LeaderboardTimeSpan.AllTime, board.timeSpan, "time span");
            Check.Equal(2, (int)board.timeSpan, "time span number");
            Check.Equal(0, (int)board.userFilter, "user filter");
            Check.Equal(0, board.scores.Length, "no scores");
            Check.Equal(0, board.GetUserIDs().Length, "no user IDs");
            Check.False(board.loading, "not loading");
            Check.Equal(0L, board.localUserScore.value, "local score value");
            Check.Equal(board.id, board.localUserScore.leaderboardID, "local score is for the board's own default ID");
            Check.Equal(board.id, board.title, "the title is the default ID too");
            board.SetScores(new IScore[] { new Score("a", 1), new Score("a", 2) });
            string text = board.ToString();
            Check.True(text.Contains("Scores: '2'") && text.Contains("UserIDs: '0'") && text.Contains("AllTime"),
                       "ToString counts scores and user IDs: " + text);
        }

        [Test]
        public void ScoreFromIdentifierAndValueHasNoRank()
        {
            DateTime before = DateTime.Now;
            Score score = new Score("moves", 5);
            Check.Equal(-1, score.rank, "rank");
            Check.Equal("", score.formattedValue, "formatted value");
            Check.True(score.date >= before && score.date <= DateTime.Now, "the date is now");
            Check.Equal(new UserProfile().id, score.userID, "the default user ID of profiles");
        }

        [Test]
        public void NewProfileOwnsAFreshTextureAndTheFullConstructorKeepsNull()
        {
            UserProfile a = new UserProfile();
            UserProfile b = new UserProfile();
            Check.True(a.image != null && a.image.width == 32 && a.image.height == 32, "32 x 32");
            Check.False(object.ReferenceEquals(a.image, b.image), "one texture each");
            Check.Equal(PresenceState.NotShown, a.state, "state 3");
            Check.False(a.isFriend, "not a friend");
            UserProfile full = new UserProfile("n", "i", true, PresenceState.Online, null);
            Check.True(object.ReferenceEquals(full.image, null), "null kept");
            LocalUser local = new LocalUser();
            Check.Equal(0, local.friends.Length, "no friends");
            Check.False(local.authenticated || local.underage, "signed out, not underage");
        }

        [Test]
        public void ScoreValueHalvesJoinWithTheLowHalfUnsigned()
        {
            long[,] cases = { { int.MinValue, 0, 2147483648L }, { 0, 1, 4294967296L }, { -1, -1, -1L }, { 1234, 0, 1234L } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                GcScoreData data = new GcScoreData();
                data.m_Category = "moves";
                data.m_ValueLow = (int)cases[i, 0];
                data.m_ValueHigh = (int)cases[i, 1];
                data.m_Date = 86400;
                data.m_Rank = 3;
                Score score = data.ToScore();
                Check.Equal(cases[i, 2], score.value, "value of case " + i);
                Check.Equal(new DateTime(1970, 1, 2), score.date, "a day after 1970");
                Check.Equal(3, score.rank, "rank");
            }
        }

        [Test]
        public void ProfileRecordsConvertAndStayInsideTheArray()
        {
            GcUserProfileData data = new GcUserProfileData();
            data.m_UserName = "Tester";
            data.m_UserID = "G:1";
            data.m_IsFriend = 2;
            Check.False(data.ToUserProfile().isFriend, "friend field 2 is no friend");
            data.m_IsFriend = 1;
            UserProfile profile = data.ToUserProfile();
            Check.True(profile.isFriend, "1 is a friend");
            Check.Equal(PresenceState.NotShown, profile.state, "state 3");
            Check.True(object.ReferenceEquals(profile.image, null), "no image");

            UserProfile[] array = new UserProfile[2];
            foreach (int outside in new int[] { 2, -1 })
            {
                CapturedLog log = CapturedLog.Of(() => data.AddToArray(ref array, outside));
                Check.Equal(1, log.Texts.Length, "one message for " + outside);
                Check.True(array[0] == null && array[1] == null, "nothing stored for " + outside);
            }
            data.AddToArray(ref array, 1);
            Check.Equal("Tester", array[1].userName, "stored at 1");
        }

        [Test]
        public void AchievementRecordsConvert()
        {
            GcAchievementData data = new GcAchievementData();
            data.m_Identifier = "solved";
            data.m_PercentCompleted = 50.5;
            data.m_Completed = 1;
            data.m_Hidden = 0;
            data.m_LastReportedDate = 0;
            Achievement a = data.ToAchievement();
            Check.Equal("solved", a.id, "id");
            Check.Equal(50.5, a.percentCompleted, "percent");
            Check.True(a.completed && !a.hidden, "flags");
            Check.Equal(new DateTime(1970, 1, 1), a.lastReportedDate, "date 0 is 1970");

            Achievement empty = new Achievement();
            Check.Equal(DateTime.MinValue, empty.lastReportedDate, "minimum date");
            string separator = " - ";
            Check.Equal(empty.id + separator + 0.0 + separator + false + separator + false + separator + DateTime.MinValue,
                        empty.ToString(), "ToString");

            GcAchievementDescriptionData d = new GcAchievementDescriptionData();
            d.m_Identifier = "solved";
            d.m_Title = "Solved";
            d.m_Hidden = 1;
            d.m_Points = 10;
            AchievementDescription description = d.ToAchievementDescription();
            Check.True(description.hidden && description.points == 10 && description.title == "Solved", "description");
        }
    }
}
