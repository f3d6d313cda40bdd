using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Reads the application's own small files (a key, a settings file) only when they are regular
    /// files. System.IO opens whatever stands at a path: a named pipe blocks the caller in open()
    /// until a writer comes, and a device (a link to /dev/zero) never ends. Here anything but a
    /// regular file is refused at once, unopened, and the opened file is checked again; a link to a
    /// regular file reads as that file. The size limit is checked on the opened file.
    public static class RegularFile
    {
        /// How a read went: Read, or why the file was refused.
        public enum Result
        {
            /// The file was read.
            Read = 0,
            /// Nothing stands at the path.
            Missing = 1,
            /// The path names a folder.
            Folder = 2,
            /// The path names a named pipe (refused unopened).
            NamedPipe = 3,
            /// The path names a device (refused unopened).
            Device = 4,
            /// The path names something else that is not a regular file, such as a socket.
            NotRegular = 5,
            /// The file is larger than the byte limit.
            TooLarge = 6,
            /// The file could not be opened or read.
            Failed = 7,
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern byte[] INTERNAL_Read(string path, int maxBytes, out int result);

        /// The whole file (an empty array for an empty one) when it is a regular file of at most
        /// maxBytes bytes; otherwise null, with `result` saying why.
        public static byte[] ReadAllBytes(string path, int maxBytes, out Result result)
        {
            int code;
            byte[] bytes = INTERNAL_Read(path, maxBytes, out code);
            result = (Result)code;
            return result == Result.Read ? bytes : null;
        }

        /// A result in words, to follow a file's name in a message ("is a named pipe").
        public static string Describe(Result result)
        {
            switch (result)
            {
                case Result.Read: return "was read";
                case Result.Missing: return "is missing";
                case Result.Folder: return "is a folder";
                case Result.NamedPipe: return "is a named pipe";
                case Result.Device: return "is a device";
                case Result.NotRegular: return "is not a regular file";
                case Result.TooLarge: return "is too large";
                default: return "cannot be read";
            }
        }
    }
}
