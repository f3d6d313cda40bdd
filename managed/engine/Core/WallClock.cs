using System;

namespace QuarnEngine
{
    /// The current local date and time, from the class library (the immediate-mode GUI times its
    /// repeat steps with it). Tests step a clock of their own in its place.
    public static class WallClock
    {
        static bool s_Stepped;
        static DateTime s_SteppedNow;

        /// The current local date and time, or the time SetForTesting set.
        public static DateTime now { get { return s_Stepped ? s_SteppedNow : DateTime.Now; } }

        /// From now on `now` is this time until the next call or UseSystemClock.
        public static void SetForTesting(DateTime time)
        {
            s_SteppedNow = time;
            s_Stepped = true;
        }

        /// Goes back to the class library's clock after SetForTesting.
        public static void UseSystemClock()
        {
            s_Stepped = false;
        }
    }
}
