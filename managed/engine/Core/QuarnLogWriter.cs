using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace QuarnEngine
{
    /// The console's standard output once installed: every character and string written reaches
    /// the engine console unchanged (no line end added). Usable from any thread.
    public sealed class QuarnLogWriter : TextWriter
    {
        /// Writes the text to the engine console unchanged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToQuarnLog(string s);

        /// Makes a new QuarnLogWriter the console's standard output.
        public static void Init()
        {
            Console.SetOut(new QuarnLogWriter());
        }

        /// UTF-8.
        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        /// Writes one character to the engine console.
        public override void Write(char value)
        {
            WriteStringToQuarnLog(value.ToString());
        }

        /// Null passes through (and prints nothing).
        public override void Write(string s)
        {
            WriteStringToQuarnLog(s);
        }
    }
}
