using System;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace QuarnEngine
{
    /// Turns the runtime's stack traces and exceptions into the engine's log text: one line per
    /// frame, engine-internal frames trimmed, file paths relative to the project folder. The
    /// scripting host finds ExtractStackTrace, ExtractStringFromExceptionInternal,
    /// PostprocessStacktrace and SetProjectFolder by name and calls them from native code.
    public static class StackTraceUtility
    {
        private static string projectFolderPrefix = "";

        private const string LineBreak = "\n";
        private const string NamespaceSeparator = ".";
        private const string MemberSeparator = ":";
        private const string ArgumentListOpen = "(";
        private const string ArgumentListClose = ")";
        private const string ArgumentSeparator = ", ";
        private const string LocationPrefix = " (at ";
        private const string MessageSeparator = ": ";
        private const string OuterExceptionPrefix = "Rethrow as ";
        // Frames of this class get no location: they are the log calls themselves.
        private const string ExcludedClassName = "Debug";
        private const string ExcludedClassNamespace = "QuarnEngine";
        // Line starts of frames of the engine's own logging path, tested in this order.
        private static readonly string[] EngineFramePrefixes = {
            "QuarnEngine.Debug:Internal_Log",
            "QuarnEngine.Debug:Log",
            "QuarnEngine.Application:CallLogCallback",
            "QuarnEngine.MonoBehaviour:print",
            "QuarnEngine.QuarnLogWriter:",
            "QuarnEngine.StackTraceUtility:",
        };
        private const string DroppedLinePrefix = "(Filename: ";
        // With stripping, frames from the reflection invoke that started the script end the text.
        private const string StopPrefix = "System.Reflection.";
        private const string CutMarker = " (at";
        private static readonly string[] DropMarkers = {
            "--- End of",
            "StackTraceUtility:ExtractStackTrace",
            "StackTraceUtility:ExtractStringFromException",
        };
        private const string WrapperStart = "at (wrapper";
        private const string WrapperEnd = "]";
        // The runtime's frame lines start with this (three characters).
        private const string FramePrefix = "at ";
        // The runtime's IL offset, "[0x0001f]", is removed through the closing bracket.
        private const string BracketStart = "[0x";
        private const string RemovedText = "  in <filename unknown>:0";
        // What is left before the file name once the IL offset is gone (five characters).
        private const string FileMarker = "  in ";
        private const string NullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
        private const string NotAnExceptionMessage = "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception";

        /// Sets the folder prefix PostprocessStacktrace removes from file paths.
        public static void SetProjectFolder(string folder)
        {
            projectFolderPrefix = folder;
        }

        /// Not inlined: the trace skips exactly this frame.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return FormatStackTrace(trace);
        }

        /// A non-string raises InvalidCastException.
        public static bool IsEngineFrameLine(object line)
        {
            string text = (string)line;
            foreach (string prefix in EngineFramePrefixes)
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            return false;
        }

        /// The exception's message line and its stack trace, as ExtractStringFromExceptionInternal
        /// makes them, joined by a line break.
        public static string ExceptionToString(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + LineBreak + stackTrace;
        }

        /// message: the innermost exception's "Type: message" (the bare type when the message is
        /// blank). stackTrace: the innermost exception's frames first, each outer exception
        /// announced by OuterExceptionPrefix and its name, then the current thread's frames.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void ExtractStringFromExceptionInternal(object exception, out string message, out string stackTrace)
        {
            if (exception == null)
                throw new ArgumentException(NullExceptionMessage);
            Exception e = exception as Exception;
            if (e == null)
                throw new ArgumentException(NotAnExceptionMessage);

            StringBuilder builder = new StringBuilder(e.StackTrace == null ? 512 : e.StackTrace.Length * 2);
            message = "";
            string traceText = "";
            while (e != null)
            {
                // An exception that was never thrown has no trace: it counts as empty.
                string ownTrace = e.StackTrace ?? "";
                if (traceText.Length == 0)
                    traceText = ownTrace;
                else
                    traceText = ownTrace + LineBreak + traceText;

                string name = e.GetType().Name;
                string exceptionMessage = e.Message;
                if (exceptionMessage != null && exceptionMessage.Trim().Length != 0)
                    name = name + MessageSeparator + exceptionMessage;
                message = name;

                if (e.InnerException != null)
                    traceText = OuterExceptionPrefix + name + LineBreak + traceText;
                e = e.InnerException;
            }
            builder.Append(traceText + LineBreak);
            builder.Append(FormatStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        /// Cleans a runtime stack trace into log lines: blank and runtime-internal lines dropped, IL
        /// offsets and the project folder removed, "in FILE" turned into "(at FILE)"; with strip, also
        /// the engine's own logging frames and everything from the reflection call that started the
        /// script on; null gives "".
        public static string PostprocessStacktrace(string text, bool strip)
        {
            if (text == null)
                return string.Empty;

            string[] lines = text.Split('\n');
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            StringBuilder builder = new StringBuilder(text.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n' || line.StartsWith(DroppedLinePrefix, StringComparison.Ordinal))
                    continue;
                if (strip && line.StartsWith(StopPrefix, StringComparison.Ordinal))
                    break;
                if (strip && i < lines.Length - 1 && IsEngineFrameLine(line))
                {
                    if (IsEngineFrameLine(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(CutMarker, StringComparison.Ordinal);
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }
                if (ContainsAny(line, DropMarkers))
                    continue;
                if (strip && line.StartsWith(WrapperStart, StringComparison.Ordinal) && line.EndsWith(WrapperEnd, StringComparison.Ordinal))
                    continue;
                if (line.StartsWith(FramePrefix, StringComparison.Ordinal))
                    line = line.Remove(0, FramePrefix.Length);

                int bracket = line.IndexOf(BracketStart, StringComparison.Ordinal);
                if (bracket != -1)
                {
                    int close = line.IndexOf(WrapperEnd, bracket, StringComparison.Ordinal);
                    if (close > bracket)
                        line = line.Remove(bracket, close - bracket + 1);
                }

                line = line.Replace(RemovedText, "");
                if (projectFolderPrefix.Length != 0)
                    line = line.Replace(projectFolderPrefix, "");
                line = line.Replace("\\", "/");

                int marker = line.LastIndexOf(FileMarker, StringComparison.Ordinal);
                if (marker != -1)
                {
                    line = line.Remove(marker, FileMarker.Length);
                    line = line.Insert(marker, LocationPrefix);
                    line = line + ArgumentListClose;
                }

                builder.Append(line + LineBreak);
            }
            return builder.ToString();
        }

        /// The frames of a stack trace as log lines, "Namespace.Class:Method(ArgumentTypes)" with
        /// the file and line where known.
        public static string FormatStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;

                string nameSpace = type.Namespace;
                if (!string.IsNullOrEmpty(nameSpace))
                {
                    builder.Append(nameSpace);
                    builder.Append(NamespaceSeparator);
                }
                builder.Append(type.Name);
                builder.Append(MemberSeparator);
                builder.Append(method.Name);
                builder.Append(ArgumentListOpen);
                ParameterInfo[] parameters = method.GetParameters();
                for (int j = 0; j < parameters.Length; j++)
                {
                    if (j != 0)
                        builder.Append(ArgumentSeparator);
                    builder.Append(parameters[j].ParameterType.Name);
                }
                builder.Append(ArgumentListClose);

                string fileName = frame.GetFileName();
                if (fileName != null && !(type.Name == ExcludedClassName && type.Namespace == ExcludedClassNamespace))
                {
                    builder.Append(LocationPrefix);
                    if (fileName.StartsWith(projectFolderPrefix, StringComparison.Ordinal))
                        fileName = fileName.Substring(projectFolderPrefix.Length);
                    builder.Append(fileName);
                    builder.Append(MemberSeparator);
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(ArgumentListClose);
                }
                builder.Append(LineBreak);
            }
            return builder.ToString();
        }

        private static bool ContainsAny(string line, string[] markers)
        {
            foreach (string marker in markers)
                if (line.IndexOf(marker, StringComparison.Ordinal) != -1)
                    return true;
            return false;
        }
    }
}
