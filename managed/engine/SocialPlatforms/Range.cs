namespace QuarnEngine.SocialPlatforms
{
    /// The ranks a leaderboard load asks for: the first rank and the number of entries.
    public struct Range
    {
        /// The first rank to load (1: the top).
        public int from;
        /// How many ranks to load.
        public int count;

        /// A range of valueCount ranks from rank fromValue.
        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
