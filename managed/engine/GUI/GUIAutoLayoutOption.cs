namespace QuarnEngine
{
    /// One layout option passed with a control or group: a kind and its boxed value. Kinds 0 fixed
    /// width, 1 fixed height, 2 minimum width, 3 maximum width, 4 minimum height, 5 maximum height
    /// (float values), 6 stretch width, 7 stretch height (int weights), 13 spacing (int, groups
    /// only); kinds 8 to 12 are accepted and change nothing.
    public sealed class GUIAutoLayoutOption
    {
        internal const int kFixedWidth = 0;
        internal const int kFixedHeight = 1;
        internal const int kMinWidth = 2;
        internal const int kMaxWidth = 3;
        internal const int kMinHeight = 4;
        internal const int kMaxHeight = 5;
        internal const int kStretchWidth = 6;
        internal const int kStretchHeight = 7;
        internal const int kSpacing = 13;

        /// The option's value: a boxed float for the sizes, a boxed int for the stretch weights and
        /// the spacing.
        public object value;
        /// The option's kind, 0 to 13 (see the class's comment).
        public int type;

        /// Makes an option of a kind with its boxed value.
        public GUIAutoLayoutOption(int type, object value)
        {
            this.type = type;
            this.value = value;
        }
    }
}
