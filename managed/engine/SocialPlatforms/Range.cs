namespace QuarnEngine.SocialPlatforms
{
    /// The ranks a leaderboard load asks for: the first rank and the number of entries.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
