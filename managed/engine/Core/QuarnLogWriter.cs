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
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToQuarnLog(string s);

        public static void Init()
        {
            Console.SetOut(new QuarnLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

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
