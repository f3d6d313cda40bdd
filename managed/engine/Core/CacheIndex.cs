namespace QuarnEngine
{
    /// One entry of the download cache's index: its name, the bytes it takes, and when it expires
    /// (seconds since the epoch). The engine finds the type by name at start.
    public struct CacheIndex
    {
        /// The cached entry's name.
        public string name;
        /// The bytes the entry takes.
        public int bytesUsed;
        /// When the entry expires, in seconds since the epoch.
        public int expires;
    }
}
