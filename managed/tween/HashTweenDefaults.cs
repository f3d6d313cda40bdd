using QuarnEngine;

public partial class HashTween
{
    /// What the library uses where an argument table leaves a setting out. Set once by the
    /// static constructor, in this order (followTime is computed from followTimeFraction).
    public class DefaultValues
    {
        /// The run's length in seconds when a table has no "time": 1.
        public static float defaultDuration;
        /// The delay in seconds when a table has no "delay": 0.
        public static float defaultDelay;
        /// The colour property (a ColorProperty number) when a table has no "namedcolorvalue": 0, _Color.
        public static int defaultColorProperty;
        /// The easing (an EaseType number) when a table has no "easetype": ExponentialOut; the value, colour and audio entries put Linear in the table instead.
        public static int defaultEasing;
        /// Whether tweens move and turn in the parent's space when a table has no "islocal": false.
        public static bool defaultLocal;
        /// The axes (a TransformSpace number) of relative moves and turns when a table has no "space": 1, the object's own axes.
        public static int defaultSpace;
        /// The colour of the path and polyline debug drawing when the caller gives none: white.
        public static Color gizmoColor;
        /// The share of a follow form's "time" (or "looktime") taken as its smoothing time: 0.05.
        public static float followTimeFraction;
        /// A follow form's smoothing time in seconds when its table has no "time": followTimeFraction of one second, worked out once (0.05).
        public static float followTime;
        /// The screen-fade overlay's depth (its z) when ScreenFadeCreate is given none: 999999.
        public static int screenFadeDepth;
        /// How far ahead on the path, as a fraction of the run, a path move with "orienttopath" looks when the table has no "lookahead": 0.05.
        public static float pathLookAhead;
        /// Whether runs advance by real time when a table has no "ignoretimescale": false.
        public static bool defaultRealTime;
        /// The up vector a turn toward a look target keeps when the table has no "up": Vector3.up.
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
