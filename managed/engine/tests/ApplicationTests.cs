// Application: platform and build facts, the level queries and loads, quitting, the frame-rate
// target, folders, opening addresses, screenshots, the hosting-page calls and the log callback.
// The test host's build lists three levels ("Title", "Board", "Game.Over") whose files are not in
// its Data folder.
using System;
using System.Collections.Generic;
using System.IO;

namespace QuarnEngine.Tests
{
    public class ApplicationTests
    {
        const string NotInBuild = "Level '{0}' ({1}) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...";
        const string ScreenshotRefused = "Screenshot not captured: the file name must be a plain name inside the documents folder (no path, no \"..\", no NUL).";
        const string URLRefused = "Application.OpenURL refused the address '{0}': only http, https and itms-apps addresses are opened.";
        const int ConsoleError = 0;
        const int ConsoleLog = 3;

        [Test]
        public void PlatformAndBuildFacts()
        {
            Check.Equal(8, (int)Application.platform, "platform code");
            Check.Equal(ApplicationPlatform.DevicePlayer, Application.platform, "platform");
            Check.False(Application.isEditor, "isEditor");
            Check.True(Application.isPlayerBuild, "isPlayerBuild");
            Check.False(Application.isWebPlayer, "isWebPlayer");
            Check.True(Application.isPlaying, "isPlaying");
            Check.Equal("4.3.3f1", Application.quarnVersion, "engine version");
            Check.Equal(0x04338001, Application.GetNumericQuarnVersion("4.3.3f1"), "packed version");
            Check.Equal(Application.GetNumericQuarnVersion("1.6.0"), Application.GetBuildQuarnVersion(), "build's version");
            Check.False(Application.webSecurityEnabled, "web security");
            Check.Equal("", Application.webSecurityHostUrl, "web security host");
            Check.Equal("", Application.absoluteURL, "absolute URL");
            Check.Equal("", Application.absoluteURLAlias, "absolute URL alias");
            Check.Equal("", Application.srcValue, "source value");
            Check.Equal(0, Application.streamedBytes, "streamed bytes");
            // No app shell answers in the test host: the defaults.
            Check.Equal(SystemLanguage.Unknown, Application.systemLanguage, "language");
            Check.Equal(InternetReachability.NotReachable, Application.internetReachability, "reachability");
        }

        [Test]
        public void TargetFrameRateSetsTheDisplayLinkInterval()
        {
            int[,] cases = { { 20, 3 }, { 0, 1 }, { 30, 2 }, { 60, 1 }, { 120, 1 }, { 25, 2 }, { 1, 60 }, { -5, 1 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                Application.targetFrameRate = cases[i, 0];
                Check.Equal(cases[i, 0], Application.targetFrameRate, "rate " + cases[i, 0] + " reads back");
                Check.Equal(cases[i, 1], Native.DisplayLinkFrameInterval(), "interval for " + cases[i, 0]);
            }
            Application.targetFrameRate = -1;
        }

        [Test]
        public void LevelQueriesFollowTheBuildsLevelList()
        {
            Check.Equal(3, Application.levelCount, "level count");
            Check.Equal(-1, Application.loadedLevel, "nothing loaded");
            Check.Equal("", Application.loadedLevelName, "no loaded name");
            Check.False(Application.isLoadingLevel, "not loading");
            foreach (int index in new int[] { -1, 0, 2, 3 })
            {
                bool inBuild = index >= 0 && index < 3;
                Check.Equal(inBuild ? 1f : 0f, Application.GetStreamProgressForLevel(index), "progress of " + index);
                Check.Equal(inBuild, Application.CanStreamedLevelBeLoaded(index), "loadable " + index);
            }
            Check.Equal(1f, Application.GetStreamProgressForLevel("Nowhere"), "progress by any name");
            string[] loadable = { "Title", "board", "GAME.OVER" };
            foreach (string name in loadable)
                Check.True(Application.CanStreamedLevelBeLoaded(name), "loadable by name " + name);
            string[] notLoadable = { "Nowhere", "Board.scene", "Assets/Scenes/Board.scene", "", null };
            foreach (string name in notLoadable)
                Check.False(Application.CanStreamedLevelBeLoaded(name), "not loadable by name " + name);
        }

        [Test]
        public void LoadingALevelNotInTheBuildLogsAndReturnsNull()
        {
            var cases = new[] {
                new { Label = "async by name", Load = (Func<AsyncOperation>)(() => Application.LoadLevelAsync("Nowhere")), Name = "Nowhere", Index = -1 },
                new { Label = "async by index", Load = (Func<AsyncOperation>)(() => Application.LoadLevelAsync(7)), Name = "", Index = 7 },
                new { Label = "additive async by name", Load = (Func<AsyncOperation>)(() => Application.LoadLevelAdditiveAsync("Nowhere")), Name = "Nowhere", Index = -1 },
                new { Label = "additive async by index", Load = (Func<AsyncOperation>)(() => Application.LoadLevelAdditiveAsync(-3)), Name = "", Index = -3 },
                // In the build's list, but its file is missing from the Data folder.
                new { Label = "listed level without its file", Load = (Func<AsyncOperation>)(() => Application.LoadLevelAsync("Board")), Name = "Board", Index = 1 },
            };
            foreach (var c in cases)
            {
                AsyncOperation operation = null;
                CapturedLog log = CapturedLog.Of(() => operation = c.Load());
                Check.True(operation == null, c.Label + ": no operation");
                Check.True(log.Only(string.Format(NotInBuild, c.Name, c.Index)), c.Label + ": one error, got " + string.Join("|", log.Texts));
                Check.Equal(ConsoleError, log.Types[0], c.Label + ": an error");
                Check.False(Application.isLoadingLevel, c.Label + ": nothing queued");
            }

            Action[] immediate = { () => Application.LoadLevel("Nowhere"), () => Application.LoadLevelAdditive("Nowhere") };
            foreach (Action load in immediate)
            {
                CapturedLog log = CapturedLog.Of(load);
                Check.True(log.Only(string.Format(NotInBuild, "Nowhere", -1)), "immediate load: one error");
                Check.False(Application.isLoadingLevel, "immediate load: nothing queued");
            }
        }

        [Test]
        public void ALevelInTheBuildIsQueuedBehindAHandle()
        {
            // "Game.Over" is level 2; its file "level1" exists only for this test. Nothing runs the
            // preload thread here: the load stays queued until the manager is stopped.
            string file = Path.Combine(Native.LevelDataFolder(), "level1");
            File.WriteAllBytes(file, new byte[0]);
            try
            {
                foreach (Func<AsyncOperation> load in new Func<AsyncOperation>[] { () => Application.LoadLevelAsync("game.over"), () => Application.LoadLevelAdditiveAsync(2) })
                {
                    AsyncOperation operation = null;
                    CapturedLog log = CapturedLog.Of(() => operation = load());
                    Check.Equal(0, log.Texts.Length, "nothing logged");
                    Check.True(operation != null && operation.GetType() == typeof(AsyncOperation), "a handle");
                    Check.Equal(2, Native.AsyncOperationRetainCount(operation), "the handle's reference and the queue's");
                    Check.True(Application.isLoadingLevel, "queued");
                    Native.StopPreloadManager();
                    Check.False(Application.isLoadingLevel, "stopped");
                    Check.Equal(1, Native.AsyncOperationRetainCount(operation), "the handle's reference is left");
                }
            }
            finally
            {
                Native.StopPreloadManager();
                File.Delete(file);
            }
        }

        [Test]
        public void AnAssetBundleRequestIsDoneWithoutABundle()
        {
            AssetBundleCreateRequest request = Native.NewAssetBundleCreateRequest();
            Check.True(request != null, "a handle");
            Check.True(request.assetBundle == null, "no bundle: this engine reads none");
            Check.Equal(1, Native.AsyncOperationRetainCount(request), "the handle's reference");
            Check.True(Native.AssetBundleCompatibilityChecks(request), "checks on at first");
            request.DisableCompatibilityChecks();
            Check.False(Native.AssetBundleCompatibilityChecks(request), "checks off");

            // A request made by a script holds no operation.
            AssetBundleCreateRequest empty = new AssetBundleCreateRequest();
            Check.Throws<NullReferenceException>(() => { AssetBundle b = empty.assetBundle; }, "assetBundle without an operation");
            Check.Throws<NullReferenceException>(() => empty.DisableCompatibilityChecks(), "DisableCompatibilityChecks without an operation");
        }

        [Test]
        public void QuitCanBeCancelledWithinTheFrame()
        {
            Check.False(Native.QuitRequested(), "no quit at start");
            Application.Quit();
            Check.True(Native.QuitRequested(), "quit requested");
            Application.CancelQuit();
            Check.False(Native.QuitRequested(), "quit cancelled");
        }

        [Test]
        public void RunInBackgroundIsStored()
        {
            Check.False(Application.runInBackground, "off by default");
            Application.runInBackground = true;
            Check.True(Application.runInBackground, "on");
            Application.runInBackground = false;
            Check.False(Application.runInBackground, "off again");
        }

        [Test]
        public void FoldersFollowTheSandboxLayout()
        {
            // The bundle holds Data; the home holds the bundle (Quarn.app with --home, else the
            // host's own folder).
            string data = Application.dataPath;
            Check.True(data.EndsWith("/Data", StringComparison.Ordinal), "data path " + data);
            Check.Equal(data + "/Raw", Application.streamingAssetsPath, "streaming assets");
            string documents = Application.persistentDataPath;
            string caches = Application.temporaryCachePath;
            string home = Path.GetDirectoryName(Path.GetDirectoryName(data));
            Check.Equal(home + "/Documents", documents, "documents");
            Check.Equal(home + "/Library/Caches", caches, "caches");
            Check.True(Directory.Exists(documents), "documents folder made");
            Check.True(Directory.Exists(caches), "caches folder made");
        }

        [Test]
        public void OpenURLRecordsOnlyWebAndStoreAddresses()
        {
            Native.TakeOpenedURLs();
            CapturedLog accepted = CapturedLog.Of(() =>
            {
                Application.OpenURL("https://example.org/review");
                Application.OpenURL("itms-apps://store.example/app/id42");
            });
            Check.Equal(0, accepted.Texts.Length, "accepted addresses log nothing");

            string[] refused = { "file:///etc/passwd", "/bin/sh -c reboot", "javascript://x", "", null };
            foreach (string url in refused)
            {
                CapturedLog log = CapturedLog.Of(() => Application.OpenURL(url));
                Check.True(log.Only(string.Format(URLRefused, url ?? "")), "refused " + url + ": " + string.Join("|", log.Texts));
            }
            CapturedLog forged = CapturedLog.Of(() => Application.OpenURL("mailto://a\nfake line"));
            Check.True(forged.Only(string.Format(URLRefused, "mailto://a?fake line")), "control characters are not logged as such");

            string[] opened = Native.TakeOpenedURLs();
            Check.Equal(2, opened.Length, "two recorded");
            Check.Equal("https://example.org/review", opened[0], "first");
            Check.Equal("itms-apps://store.example/app/id42", opened[1], "second");
        }

        [Test]
        public void ScreenshotsStayInTheDocumentsFolder()
        {
            Native.TakeScreenshotRequest();
            string documents = Application.persistentDataPath;
            int[,] factors = { { 0, 0 }, { 2, 2 }, { 16, 16 }, { 40, 16 }, { -3, 0 } };
            for (int i = 0; i < factors.GetLength(0); i++)
            {
                Application.CaptureScreenshot("score share.png", factors[i, 0]);
                Check.Equal(factors[i, 1] + ":" + documents + "/score share.png", Native.TakeScreenshotRequest(), "factor " + factors[i, 0]);
            }
            Application.CaptureScreenshot("scoreShare.jpg");
            Check.Equal("0:" + documents + "/scoreShare.jpg", Native.TakeScreenshotRequest(), "one-argument form");

            // A refused name keeps the request made before it.
            Application.CaptureScreenshot("kept.png", 1);
            string[] refused = { "/tmp/evil.png", "../evil.png", "..", ".", "a/b.png", "a\\b.png", "x.png\0.sh", "é\0/../x", "", null };
            foreach (string name in refused)
            {
                CapturedLog log = CapturedLog.Of(() => Application.CaptureScreenshot(name, 1));
                Check.True(log.Only(ScreenshotRefused), "refused " + name);
            }
            Check.Equal("1:" + documents + "/kept.png", Native.TakeScreenshotRequest(), "earlier request kept");
            Check.True(Native.TakeScreenshotRequest() == null, "taken once");
        }

        [Test]
        public void HostingPageCallsAreOnlyLogged()
        {
            var cases = new[] {
                new { Call = (Action)(() => Application.ExternalEval("a()")), Text = "a();" },
                new { Call = (Action)(() => Application.ExternalEval("a();")), Text = "a();" },
                new { Call = (Action)(() => Application.ExternalEval("")), Text = "" },
                new { Call = (Action)(() => Application.ExternalCall("f", 1, 2.5)), Text = "f(1, 2.5);" },
                new { Call = (Action)(() => Application.ExternalCall("f")), Text = "f();" },
            };
            foreach (var c in cases)
            {
                CapturedLog log = CapturedLog.Of(c.Call);
                Check.True(log.Only("External Call: " + c.Text), "logged " + c.Text);
                Check.Equal(ConsoleLog, log.Types[0], "a plain log: " + c.Text);
            }
            Check.Throws<NullReferenceException>(() => Application.ExternalEval(null), "null script");
            Check.Throws<NullReferenceException>(() => Application.BuildInvocationText("f", null), "null arguments");
            Check.Equal("();", Application.BuildInvocationText(null, new object[0]), "null function name");
        }

        [Test]
        public void ScriptLiteralsOfValues()
        {
            var cases = new[] {
                new { Value = (object)null, Text = "null" },
                new { Value = (object)true, Text = "\"True\"" },
                new { Value = (object)5L, Text = "\"5\"" },
                new { Value = (object)(sbyte)-3, Text = "\"-3\"" },
                new { Value = (object)(short)-7, Text = "-7" },
                new { Value = (object)4000000000u, Text = "4000000000" },
                new { Value = (object)(byte)255, Text = "255" },
                new { Value = (object)2.5f, Text = "2.5" },
                new { Value = (object)0.1, Text = "0.1" },
                new { Value = (object)'"', Text = "\"\\\"\"" },
                new { Value = (object)'a', Text = "\"a\"" },
                new { Value = (object)"a\"b\\c\nd\re\0f\u2028g", Text = "\"a\\\"b\\\\c\\nd\\re" + "fg\"" },
                new { Value = (object)new object[] { 1, new int[] { 2, 3 }, "x" }, Text = "[1, [2, 3], \"x\"]" },
                new { Value = (object)new List<string>(), Text = "[]" },
            };
            foreach (var c in cases)
                Check.Equal(c.Text, Application.ObjectToScriptLiteral(c.Value), "literal of " + c.Value);
        }

        [Test]
        public void LogCallbackSeesEngineLogEntriesUntilSwitchedOff()
        {
            var seen = new List<string>();
            Application.LogCallback handler = (message, stackTrace, type) => seen.Add(type + ":" + message);
            try
            {
                Application.RegisterLogCallback(handler);
                CapturedLog.Of(() =>
                {
                    Debug.Log("hello");
                    Debug.LogError("broken");
                });
                Check.Equal(2, seen.Count, "two entries: " + string.Join("|", seen.ToArray()));
                Check.Equal("Log:hello", seen[0], "log entry");
                Check.Equal("Error:broken", seen[1], "error entry");

                Application.RegisterLogCallbackThreaded(handler);
                Application.RegisterLogCallback(null);
                CapturedLog.Of(() => Debug.Log("unseen"));
                Check.Equal(2, seen.Count, "switched off");
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }

        [Test]
        public void OnlyTheThreadedCallbackSeesOtherThreadsEntries()
        {
            var seen = new List<string>();
            object gate = new object();
            Application.LogCallback handler = (message, stackTrace, type) =>
            {
                lock (gate)
                    seen.Add(message);
            };
            Action logFromWorker = () =>
            {
                var worker = new System.Threading.Thread(() => Debug.Log("from worker"));
                worker.Start();
                worker.Join();
            };
            try
            {
                Application.RegisterLogCallback(handler);
                CapturedLog.Of(logFromWorker);
                Check.Equal(0, seen.Count, "main-thread callback: worker entries do not reach it");

                Application.RegisterLogCallbackThreaded(handler);
                CapturedLog.Of(logFromWorker);
                Check.Equal(1, seen.Count, "threaded callback: the worker's entry");
                Check.Equal("from worker", seen[0], "its message");
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }

        [Test]
        public void CommitSuicideModeOneOnlyLogs()
        {
            CapturedLog log = CapturedLog.Of(() => Application.CommitSuicide(1));
            Check.True(log.Only("Intentionally caused fatal error"), "fatal error logged");
            Check.Equal(ConsoleError, log.Types[0], "as an error");
            Check.Equal(0, CapturedLog.Of(() => Application.CommitSuicide(3)).Texts.Length, "other modes do nothing");
        }

        [Test]
        public void DontDestroyOnLoadOfNullDoesNothing()
        {
            CapturedLog log = CapturedLog.Of(() => Application.DontDestroyOnLoad(null));
            Check.Equal(0, log.Texts.Length, "nothing logged");
        }
    }
}
