// StackTraceUtility: the engine's text forms of stack traces and exceptions.
using System;

namespace QuarnEngine.Tests
{
    public class StackTraceUtilityTests
    {
        struct Case
        {
            public string Label;
            public string Input;
            public bool Strip;
            public string Expected;
        }

        const string EngineRun =
            "QuarnEngine.Debug:Internal_Log(Int32, String, Object) (at Engine/Debug.cs:1)\n" +
            "QuarnEngine.Debug:Log(Object) (at Engine/Debug.cs:2)\n" +
            "QuarnEngine.MonoBehaviour:print(Object) (at Engine/MonoBehaviour.cs:3)\n" +
            "Game:Update() (at Assets/Game.cs:12)\n";

        [Test]
        public void PostprocessStacktraceCases()
        {
            Case[] cases = {
                new Case { Label = "null", Input = null, Strip = true, Expected = "" },
                new Case { Label = "blank lines only", Input = "\n   \n\t\r\n\n", Strip = true, Expected = "" },
                new Case { Label = "a run of engine frames keeps its last, cut at its location", Input = EngineRun, Strip = true,
                           Expected = "QuarnEngine.MonoBehaviour:print(Object)\nGame:Update() (at Assets/Game.cs:12)\n" },
                new Case { Label = "without stripping engine frames stay", Input = EngineRun, Strip = false, Expected = EngineRun },
                new Case { Label = "stripping stops at the reflection invoke",
                           Input = "Game:Update()\nSystem.Reflection.MonoMethod:Invoke(Object)\nLater:Frame()\n", Strip = true,
                           Expected = "Game:Update()\n" },
                new Case { Label = "without stripping the stop line and wrapper lines stay",
                           Input = "System.Reflection.MonoMethod:Invoke(Object)\nat (wrapper managed-to-native) X:Y() [0x1]\n", Strip = false,
                           Expected = "System.Reflection.MonoMethod:Invoke(Object)\n(wrapper managed-to-native) X:Y() \n" },
                new Case { Label = "stripping drops wrapper lines",
                           Input = "at (wrapper managed-to-native) X:Y() [0x1]\nGame:Update()\n", Strip = true, Expected = "Game:Update()\n" },
                new Case { Label = "a runtime frame line becomes a located frame",
                           Input = "  at Game.Board.Move (Int32 dir) [0x0001f] in C:\\proj\\Assets\\Board.cs:42 \n", Strip = true,
                           Expected = "Game.Board.Move (Int32 dir) (at C:/proj/Assets/Board.cs:42)\n" },
                new Case { Label = "an unknown file is removed",
                           Input = "  at Game.Board.Move () [0x00000] in <filename unknown>:0\n", Strip = true, Expected = "Game.Board.Move ()\n" },
                new Case { Label = "only the last file marker is replaced", Input = "Foo ()  in a  in b.cs:3", Strip = false,
                           Expected = "Foo ()  in a (at b.cs:3)\n" },
                new Case { Label = "dropped lines",
                           Input = "(Filename: x Line: 1)\n--- End of inner exception stack trace ---\nQuarnEngine.StackTraceUtility:ExtractStackTrace()\nKept:Line()\n",
                           Strip = false, Expected = "Kept:Line()\n" },
            };
            foreach (Case c in cases)
                Check.Equal(c.Expected, StackTraceUtility.PostprocessStacktrace(c.Input, c.Strip), c.Label);
        }

        [Test]
        public void ProjectFolderIsRemovedFromPaths()
        {
            StackTraceUtility.SetProjectFolder("/home/dev/proj/");
            try
            {
                Check.Equal("Game:Update() (at Assets/Game.cs:9)\n",
                            StackTraceUtility.PostprocessStacktrace("  at Game:Update() [0x1] in /home/dev/proj/Assets/Game.cs:9", true), "prefix removed");
                Check.Equal("Game:Update() (at /elsewhere/Game.cs:9)\n",
                            StackTraceUtility.PostprocessStacktrace("  at Game:Update() [0x1] in /elsewhere/Game.cs:9", true), "other paths kept");
            }
            finally
            {
                StackTraceUtility.SetProjectFolder("");
            }
        }

        static void ThrowNested()
        {
            try
            {
                try
                {
                    throw new ArgumentException("innermost");
                }
                catch (Exception e)
                {
                    throw new InvalidOperationException("middle", e);
                }
            }
            catch (Exception e)
            {
                throw new QuarnException("outer", e);
            }
        }

        [Test]
        public void ExceptionTextNamesTheInnermostExceptionAndEveryOuterOne()
        {
            Exception caught = null;
            try
            {
                ThrowNested();
            }
            catch (Exception e)
            {
                caught = e;
            }
            string message, trace;
            StackTraceUtility.ExtractStringFromExceptionInternal(caught, out message, out trace);
            Check.Equal("ArgumentException: innermost", message, "message of the innermost exception");
            Check.True(trace.StartsWith(caught.InnerException.InnerException.StackTrace, StringComparison.Ordinal), "innermost frames first: " + trace);
            int middle = trace.IndexOf("Rethrow as InvalidOperationException: middle\n", StringComparison.Ordinal);
            int outer = trace.IndexOf("Rethrow as QuarnException: outer\n", StringComparison.Ordinal);
            Check.True(middle > 0 && outer > middle, "each outer exception announced, outward: " + trace);
            Check.True(trace.Contains("StackTraceUtilityTests:ExceptionTextNamesTheInnermostExceptionAndEveryOuterOne()"), "current frames appended: " + trace);
            Check.True(StackTraceUtility.ExceptionToString(caught).StartsWith("ArgumentException: innermost\n" + caught.InnerException.InnerException.StackTrace, StringComparison.Ordinal),
                       "ExceptionToString joins message and trace");
        }

        [Test]
        public void ExceptionTextEdgeCases()
        {
            string message, trace;
            StackTraceUtility.ExtractStringFromExceptionInternal(new InvalidOperationException("  \t "), out message, out trace);
            Check.Equal("InvalidOperationException", message, "a blank message gives the bare type name");
            // Never thrown, so without a trace of its own; with an inner exception as well.
            StackTraceUtility.ExtractStringFromExceptionInternal(new Exception("outer", new Exception("inner")), out message, out trace);
            Check.Equal("Exception: inner", message, "unthrown nested exceptions");
            Check.True(trace.StartsWith("\nRethrow as Exception: outer\n", StringComparison.Ordinal), "unthrown trace: " + trace);

            ArgumentException e1 = Check.Throws<ArgumentException>(() => StackTraceUtility.ExtractStringFromExceptionInternal(null, out message, out trace), "null");
            ArgumentException e2 = Check.Throws<ArgumentException>(() => StackTraceUtility.ExtractStringFromExceptionInternal("text", out message, out trace), "not an exception");
            Check.True(e1.Message != e2.Message, "two distinct messages");
        }

        [Test]
        public void ExtractStackTraceFormatsOneLinePerFrame()
        {
            string trace = StackTraceUtility.ExtractStackTrace();
            string first = trace.Substring(0, trace.IndexOf('\n'));
            Check.Equal("QuarnEngine.Tests.StackTraceUtilityTests:ExtractStackTraceFormatsOneLinePerFrame()", first, "the caller's frame comes first");
            Check.True(trace.Contains("\nQuarnEngine.Tests.TestRunner:Run(String[])\n"), "parameter type names: " + trace);
        }

        [Test]
        public void EngineFrameLines()
        {
            Check.True(StackTraceUtility.IsEngineFrameLine("QuarnEngine.Debug:Log(Object)"), "engine frame");
            Check.False(StackTraceUtility.IsEngineFrameLine("Game:Update()"), "script frame");
            Check.Throws<InvalidCastException>(() => StackTraceUtility.IsEngineFrameLine(5), "not a string");
        }
    }
}
