namespace QuarnEngine
{
    /// One entry of the download cache's index: its name, the bytes it takes, and when it expires
    /// (seconds since the epoch). The engine finds the type by name at start.
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
