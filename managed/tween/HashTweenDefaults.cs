using QuarnEngine;

public partial class HashTween
{
    /// What the library uses where an argument table leaves a setting out. Set once by the
    /// static constructor, in this order (followTime is computed from followTimeFraction).
    public class DefaultValues
    {
        public static float defaultDuration;
        public static float defaultDelay;
        public static int defaultColorProperty;
        public static int defaultEasing;
        public static bool defaultLocal;
        public static int defaultSpace;
        public static Color gizmoColor;
        public static float followTimeFraction;
        public static float followTime;
        public static int screenFadeDepth;
        public static float pathLookAhead;
        public static bool defaultRealTime;
        public static Vector3 defaultUp;

        static DefaultValues()
        {
            defaultDuration = 1f;
            defaultDelay = 0f;
            defaultColorProperty = 0;
            defaultEasing = (int)EaseType.ExponentialOut;
            defaultLocal = false;
            defaultSpace = 1;
            gizmoColor = Color.white;
            followTimeFraction = 0.05f;
            followTime = 1f * followTimeFraction;
            screenFadeDepth = 999999;
            pathLookAhead = 0.05f;
            defaultRealTime = false;
            defaultUp = Vector3.up;
        }
    }
}
