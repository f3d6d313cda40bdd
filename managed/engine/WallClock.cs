using System;

namespace QuarnEngine
{
    // The current local date and time, from the class library (the immediate-mode GUI times its
    // repeat steps with it).
    public static class WallClock
    {
        public static DateTime now { get { return DateTime.Now; } }
    }
}
