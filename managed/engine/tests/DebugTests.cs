// Debug, the console writer and the unhandled-exception handler: script output reaching the
// engine log and console.
using System;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Text;
using System.Threading;

namespace QuarnEngine.Tests
{
    public class DebugTests
    {
        const int ConsoleError = 0;
        const int ConsoleWarning = 2;
        const int ConsoleLog = 3;
        const string DebugLocation = "\n \n(Filename: QuarnEngineDebug Line: 53)";

        struct LogCase
        {
            public string Label;
            public Action Call;
            public string Text;
            public int Type;
        }

        [Test]
        public void LogLevelsReachTheEngineLog()
        {
            GameObject context = new GameObject("Context");
            LogCase[] cases = {
                new LogCase { Label = "Log of a boxed int", Call = () => Debug.Log(5), Text = "5", Type = ConsoleLog },
                new LogCase { Label = "Log of null", Call = () => Debug.Log(null), Text = "Null", Type = ConsoleLog },
                new LogCase { Label = "print", Call = () => MonoBehaviour.print("printed"), Text = "printed", Type = ConsoleLog },
                new LogCase { Label = "LogWarning", Call = () => Debug.LogWarning("careful"), Text = "careful", Type = ConsoleWarning },
                new LogCase { Label = "LogWarning with context", Call = () => Debug.LogWarning("careful", context), Text = "careful", Type = ConsoleWarning },
                new LogCase { Label = "LogError", Call = () => Debug.LogError("broken"), Text = "broken", Type = ConsoleError },
                new LogCase { Label = "LogError of null", Call = () => Debug.LogError(null), Text = "Null", Type = ConsoleError },
                new LogCase { Label = "LogError with context", Call = () => Debug.LogError(1.5f, context), Text = "1.5", Type = ConsoleError },
            };
            foreach (LogCase c in cases)
            {
                CapturedLog log = CapturedLog.Of(c.Call);
                Check.Equal(1, log.Texts.Length, c.Label + ": one entry");
                Check.True(log.Texts[0].StartsWith(c.Text + DebugLocation, StringComparison.Ordinal), c.Label + ": text " + log.Texts[0]);
                Check.Equal(c.Type, log.Types[0], c.Label + ": log type");
            }
        }

        [Test]
        public void NullMessagesOfWarningsAndContextErrorsRaise()
        {
            GameObject context = new GameObject("Context");
            Action[] calls = { () => Debug.LogWarning(null), () => Debug.LogWarning(null, context), () => Debug.LogError(null, context) };
            foreach (Action call in calls)
            {
                CapturedLog log = CapturedLog.Of(() => Check.Throws<NullReferenceException>(call, "null message"));
                Check.Equal(0, log.Texts.Length, "nothing logged");
            }
        }

        [Test]
        public void DrawLineDoesNothing()
        {
            CapturedLog log = CapturedLog.Of(() => Debug.DrawLine(Vector3.zero, Vector3.up, Color.red));
            Check.Equal(0, log.Texts.Length, "nothing logged");
        }

        [Test]
        public void LogExceptionLogsMessageAndTrace()
        {
            Exception thrown = null;
            try
            {
                ThrowForTrace();
            }
            catch (Exception e)
            {
                thrown = e;
            }
            CapturedLog log = CapturedLog.Of(() => Debug.LogException(thrown));
            Check.Equal(1, log.Texts.Length, "one entry");
            string text = log.Texts[0];
            Check.True(text.StartsWith("InvalidOperationException: thrown for its trace\n", StringComparison.Ordinal), "message first: " + text);
            Check.True(text.Contains("DebugTests.ThrowForTrace"), "the trace names the throwing frame: " + text);
            // An exception entry (log type 4) prints on the console's log channel.
            Check.Equal(ConsoleLog, log.Types[0], "console type");
            Check.Throws<ArgumentNullException>(() => Debug.LogException(null), "null exception");
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static void ThrowForTrace()
        {
            throw new InvalidOperationException("thrown for its trace");
        }

        [Test]
        public void ConsoleWritesReachTheEngineConsoleUnchanged()
        {
            // The engine installed the writer when it loaded its assembly: nothing here sets it.
            CapturedLog log = CapturedLog.Of(() =>
            {
                Console.Write("x");
                Console.Write('c');
                Console.Write((string)null);
                QuarnLogWriter.WriteStringToQuarnLog(null);
            });
            Check.Equal(2, log.Texts.Length, "two prints: " + string.Join("|", log.Texts));
            Check.Equal("x", log.Texts[0], "string written unchanged");
            Check.Equal("c", log.Texts[1], "character written as one-character text");
            Check.Equal(5, log.Types[0], "plain console print");

            TextWriter previous = Console.Out;
            try
            {
                Console.SetOut(TextWriter.Null);
                QuarnLogWriter.Init();
                CapturedLog again = CapturedLog.Of(() => Console.Write("y"));
                Check.Equal(1, again.Texts.Length, "Init installs the writer again");
                Check.Equal("y", again.Texts[0], "unchanged");
            }
            finally
            {
                Console.SetOut(previous);
            }
        }

        [Test]
        public void ExceptionEscapingAWorkerThreadDoesNotEndTheProcess()
        {
            bool started = false;
            Thread worker = new Thread(() =>
            {
                started = true;
                throw new InvalidOperationException("escapes the worker");
            });
            CapturedLog.Of(() =>
            {
                worker.Start();
                worker.Join();
            });
            Check.True(started, "the worker ran");
            Check.False(worker.IsAlive, "the worker ended");
        }

        // Runs this same test host once more with only the named test and the death switch set;
        // returns its exit status and its output.
        static int RunChild(string testName, out string output)
        {
            string[] arguments = File.ReadAllText("/proc/self/cmdline").TrimEnd('\0').Split('\0');
            StringBuilder line = new StringBuilder();
            int separator = Array.IndexOf(arguments, "--");
            int end = separator >= 0 ? separator : arguments.Length;
            for (int i = 1; i < end; i++)
                line.Append(" \"" + arguments[i] + "\"");
            line.Append(" -- " + testName);
            ProcessStartInfo info = new ProcessStartInfo(arguments[0], line.ToString());
            info.UseShellExecute = false;
            info.RedirectStandardOutput = true;
            info.RedirectStandardError = true;
            info.EnvironmentVariables["QUARN_DEATH_TEST"] = testName;
            using (Process child = Process.Start(info))
            {
                string stdout = child.StandardOutput.ReadToEnd();
                string stderr = child.StandardError.ReadToEnd();
                child.WaitForExit();
                output = stdout + stderr;
                return child.ExitCode;
            }
        }

        [Test]
        public void UnhandledExceptionOnTheMainThreadIsLoggedBeforeTheProcessEnds()
        {
            const string name = "DebugTests.UnhandledExceptionOnTheMainThreadIsLoggedBeforeTheProcessEnds";
            if (Environment.GetEnvironmentVariable("QUARN_DEATH_TEST") == name)
            {
                MethodInfo handler = typeof(MonoBehaviour).Assembly.GetType("QuarnEngine.UnhandledExceptionHandler").GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
                try
                {
                    ThrowForTrace();
                }
                catch (Exception e)
                {
                    handler.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs(e, true) });
                }
                Console.WriteLine("still running after the handler");
                return;
            }
            string output;
            int status = RunChild(name, out output);
            Check.True(status != 0, "the process ends non-zero (" + status + ")");
            Check.True(output.Contains("Unhandled exception: InvalidOperationException: thrown for its trace"), "the exception is logged: " + output);
            Check.True(output.Contains("DebugTests.ThrowForTrace"), "with its trace: " + output);
            Check.False(output.Contains("still running after the handler"), "nothing runs after the handler");
        }
    }
}
