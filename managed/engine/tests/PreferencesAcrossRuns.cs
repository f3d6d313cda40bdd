// Two runners of the test host (not tests of the one-process run): "Store" writes preferences
// and ends the process; "Read", run by a second process against the same home, reads them back.
// CTest managed.PreferencesSurviveARestart runs both (managed/testhost/RunPreferencesAcrossRuns.cmake).
using System;

namespace QuarnEngine.Tests
{
    public static class PreferencesAcrossRuns
    {
        const string Name = "Zoë \U0001F642";

        public static int Store(string[] args)
        {
            PlayerPrefs.SetInt("restart@best", 2048);
            PlayerPrefs.SetFloat("restart.ratio", 0.1f);
            PlayerPrefs.SetString("restart.name", Name);
            PlayerPrefs.SetInt("restart.gone", 1);
            PlayerPrefs.DeleteKey("restart.gone");
            Console.WriteLine("stored");
            return 0;
        }

        public static int Read(string[] args)
        {
            int failed = 0;
            failed += Expect(PlayerPrefs.GetInt("restart_best", 0) == 2048, "the integer, under the _ spelling");
            failed += Expect(PlayerPrefs.GetFloat("restart.ratio", 0f) == 0.1f, "the float, exactly");
            failed += Expect(PlayerPrefs.GetString("restart.name", "") == Name, "the string");
            failed += Expect(!PlayerPrefs.HasKey("restart.gone"), "the deleted key stays deleted");
            Console.WriteLine((4 - failed) + " passed, " + failed + " failed");
            return failed == 0 ? 0 : 1;
        }

        static int Expect(bool condition, string what)
        {
            if (condition)
                return 0;
            Console.WriteLine("FAILED " + what);
            return 1;
        }
    }
}
