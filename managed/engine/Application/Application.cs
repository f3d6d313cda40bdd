using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace QuarnEngine
{
    /// The scripts' door to the running application: level loading, quitting, the application's
    /// folders, platform and build facts, the frame-rate target, opening addresses, screenshots,
    /// calls into a hosting page (only logged here), user authorization, and the log callback
    /// through which scripts see every engine log entry. All members are static.
    public sealed class Application
    {
        /// Receives every engine log entry that passes the callback's thread rule.
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        private static LogCallback s_LogCallback;

        // The fixed texts of the call expressions built for a hosting page's script language.
        private const string NullLiteral = "null";
        private const string ArgumentSeparator = ", ";
        private const string ListOpening = "[";
        private const string ListClosing = "]";
        private const string EscapedQuoteLiteral = "\"\\\"\"";

        public Application()
        {
        }

        // ----- Levels and loading

        // Every entry point below: a null name and an index, or a name and index -1 (looked up by
        // name); additive adds the level to the scene; completeNextFrame makes the next frame wait
        // for the load. Null, after the error is logged, for a level that is not in the build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        /// Loads the level of that build index in place of the scene; it is in place at the next frame. An index not in the build logs an error.
        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        /// Loads the level of that name (as BuildSettings lists it) in place of the scene; it is in place at the next frame. A name not in the build logs an error.
        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        /// Starts loading the level of that build index in place of the scene; null after a logged error for an index not in the build.
        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        /// Starts loading the level of that name in place of the scene; null after a logged error for a name not in the build.
        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        /// Starts loading the level of that build index into the scene beside what is there; null after a logged error for an index not in the build.
        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        /// Starts loading the level of that name into the scene beside what is there; null after a logged error for a name not in the build.
        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        /// Loads the level of that build index into the scene beside what is there, by the next frame.
        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        /// Loads the level of that name into the scene beside what is there, by the next frame.
        public static void LoadLevelAdditive(string name)
        {
            LoadLevelAsync(name, -1, true, true);
        }

        /// The build index of the level loaded last; -1 for a streamed level.
        public static extern int loadedLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The name of the level loaded last.
        public static extern string loadedLevelName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// True while a load runs or waits.
        public static extern bool isLoadingLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The number of levels in the build.
        public static extern int levelCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Always 1: levels are not streamed on this platform.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetStreamProgressForLevelByName(string levelName);

        /// Always 1: levels are not streamed on this platform.
        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        /// 1 for a level of the build, else 0.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        /// Always 0: levels are not streamed on this platform.
        public static extern int streamedBytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        /// A level of the build (names compared without case, folder or extension), or a streamed
        /// level a loaded bundle registered.
        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        /// True for a build index of the build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        /// Keeps the object through loads that replace the scene; null or a destroyed object does
        /// nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        /// The priority of the thread that loads levels and assets in the background.
        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // ----- Quitting, pausing and frame rate

        /// The player shuts down after the current frame ("OnApplicationQuit" reaches the scripts)
        /// unless CancelQuit comes first in the same frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        /// Cancels a Quit asked for in the same frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        /// Whether the player keeps running while it is not the active application.
        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// -1 until set. The display link then runs every (60 / rate) refreshes, at least every one.
        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// True while the application plays.
        public static extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Forces a failure, for testing crash handling: 0 a memory fault, 1 a logged fatal error,
        /// 2 an abort; other modes do nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CommitSuicide(int mode);

        // ----- Platform and environment

        /// False: there is no editor on this platform.
        public static extern bool isEditor
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// True in a player (not isEditor).
        public static bool isPlayerBuild
        {
            get { return !isEditor; }
        }

        /// False: there is no web player on this platform.
        public static extern bool isWebPlayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Always DevicePlayer (8).
        public static extern ApplicationPlatform platform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The language the device is set to.
        public static extern SystemLanguage systemLanguage
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Whether the internet can be reached, and how.
        public static extern InternetReachability internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The engine's version text.
        public static extern string quarnVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The packed version the data was built with.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetBuildQuarnVersion();

        /// The packed form of a version text such as "4.3.3f1".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetNumericQuarnVersion(string version);

        /// Whether the web player's security rules apply (false on this platform).
        public static extern bool webSecurityEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Always empty on this platform.
        public static extern string webSecurityHostUrl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // ----- Paths, URLs and files

        /// The folder of the game's data (the bundle's Data).
        public static extern string dataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The folder of the streaming assets in the game's data.
        public static extern string streamingAssetsPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The documents folder, made when missing; empty when it cannot be made.
        public static extern string persistentDataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The caches folder, made when missing; empty when it cannot be made.
        public static extern string temporaryCachePath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The source address the player settings hold for a hosting page.
        public static extern string srcValue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The absolute address the player settings hold for the game's data file.
        public static extern string absoluteURL
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The same as absoluteURL.
        public static string absoluteURLAlias
        {
            get { return absoluteURL; }
        }

        /// Opens only http, https and store addresses; any other address is logged and ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        /// Captures the next presented frame into the documents folder under the file name, which
        /// must be a plain name (no folder, "..", or NUL: refused and logged); superSize 0..16.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        /// CaptureScreenshot at the screen's own size.
        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        // ----- The hosting page (there is none on this platform: the call is logged)

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExternalCall(string script);

        /// Calls the function of the hosting page with the values (there is no page on this platform: the call is logged).
        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildInvocationText(functionName, args));
        }

        /// Ends the script with ';' when it does not end with one.
        public static void ExternalEval(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        /// The call expression ExternalCall hands to the page: "name(arg, ...);" with each value as a literal.
        public static string BuildInvocationText(string functionName, object[] args)
        {
            StringBuilder text = new StringBuilder(functionName);
            text.Append('(');
            int count = args.Length;
            for (int i = 0; i < count; i++)
            {
                if (i != 0)
                    text.Append(ArgumentSeparator);
                text.Append(ObjectToScriptLiteral(args[i]));
            }
            text.Append(')');
            text.Append(';');
            return text.ToString();
        }

        /// The value as a literal of the page's script language; type tests are exact.
        public static string ObjectToScriptLiteral(object value)
        {
            if (value == null)
                return NullLiteral;
            Type type = value.GetType();
            if (type == typeof(string))
            {
                string text = (string)value;
                text = text.Replace("\\", "\\\\");
                text = text.Replace("\"", "\\\"");
                text = text.Replace("\n", "\\n");
                text = text.Replace("\r", "\\r");
                text = text.Replace("\0", "");
                text = text.Replace("\u2028", "");
                text = text.Replace("\u2029", "");
                return "\"" + text + "\"";
            }
            if (type == typeof(int) || type == typeof(short) || type == typeof(uint) || type == typeof(ushort) || type == typeof(byte))
                return value.ToString();
            if (type == typeof(float))
                return ((float)value).ToString(NumberFormatInfo.InvariantInfo);
            if (type == typeof(double))
                return ((double)value).ToString(NumberFormatInfo.InvariantInfo);
            if (type == typeof(char))
            {
                char c = (char)value;
                if (c == '"')
                    return EscapedQuoteLiteral;
                return "\"" + c + "\"";
            }
            IList list = value as IList;
            if (list != null)
            {
                StringBuilder text = new StringBuilder(ListOpening);
                int count = list.Count;
                for (int i = 0; i < count; i++)
                {
                    if (i != 0)
                        text.Append(ArgumentSeparator);
                    text.Append(ObjectToScriptLiteral(list[i]));
                }
                text.Append(ListClosing);
                return text.ToString();
            }
            return ObjectToScriptLiteral(value.ToString());
        }

        // ----- User authorization

        /// An operation done when the user answered; done at once when everything asked for is
        /// granted already or another request is open (that case is logged).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        /// True when everything the mode asks for is granted.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        /// The second argument has no effect.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        /// Answers the open user-authorization request: granted (true) or refused.
        public static void ReplyToUserAuthorizationRequest(bool reply)
        {
            ReplyToUserAuthorizationRequest(reply, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetUserAuthorizationRequestMode_Internal();

        /// The mask of the open request; 0 when none is open.
        public static int GetUserAuthorizationRequestMode()
        {
            return GetUserAuthorizationRequestMode_Internal();
        }

        // ----- The log callback

        /// Main-thread log entries reach the handler; null switches the callback off.
        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        /// Log entries of every thread reach the handler, on the thread that logs.
        public static void RegisterLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetLogCallbackDefined(bool defined, bool threaded);

        // Called by the engine for every log entry.
        private static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallback;
            if (handler != null)
                handler(logString, stackTrace, type);
        }
    }
}
