using System;

namespace QuarnEngine
{
    /// Float maths of the engine API. Every expression is evaluated in double precision and rounded
    /// to single precision where it is stored, passed or returned (the runtime runs with the float
    /// rule), and the formulas are evaluated in the order written. Nothing here throws except the
    /// array forms of Min and Max on a null array (NullReferenceException).
    public static class Mathf
    {
        /// The sine of f radians.
        public static float Sin(float f) { return (float)Math.Sin(f); }
        /// The cosine of f radians.
        public static float Cos(float f) { return (float)Math.Cos(f); }
        /// The tangent of f radians.
        public static float Tan(float f) { return (float)Math.Tan(f); }
        /// The arc sine in radians.
        public static float Asin(float f) { return (float)Math.Asin(f); }
        /// The arc tangent in radians.
        public static float Atan(float f) { return (float)Math.Atan(f); }
        /// The angle in radians of the point (x, y) from the x axis, -pi to pi.
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        /// The square root (NaN for a negative f).
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        /// The absolute value.
        public static float Abs(float f) { return Math.Abs(f); }
        /// f to the power p.
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }

        /// Logarithm of f to base p. A zero quotient (negative zero included) comes back as +0.
        public static float Log(float f, float p)
        {
            double q = Math.Log(f) / Math.Log(p);
            if (q == 0.0)
                return 0f;
            return (float)q;
        }

        /// a when a &lt; b, else b: a NaN on either side gives b.
        public static float Min(float a, float b) { return a < b ? a : b; }
        /// a when a &gt; b, else b: a NaN on either side gives b.
        public static float Max(float a, float b) { return a > b ? a : b; }
        /// The smaller of the two.
        public static int Min(int a, int b) { return a < b ? a : b; }
        /// The larger of the two.
        public static int Max(int a, int b) { return a > b ? a : b; }

        /// 0 for an empty array; otherwise the first element, replaced in index order by every
        /// smaller one.
        public static float Min(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] < result)
                    result = values[i];
            }
            return result;
        }

        /// As Min with larger.
        public static float Max(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] > result)
                    result = values[i];
            }
            return result;
        }

        /// The largest integer not above f.
        public static float Floor(float f) { return (float)Math.Floor(f); }
        /// The smallest integer not below f.
        public static float Ceil(float f) { return (float)Math.Ceiling(f); }
        /// Nearest integer, ties to the even one.
        public static float Round(float f) { return (float)Math.Round(f); }

        /// Floor as an int, saturated at the int range (NaN gives 0).
        public static int FloorToInt(float f) { return SaturateToInt(Math.Floor(f)); }
        /// Ceil as an int, saturated at the int range (NaN gives 0).
        public static int CeilToInt(float f) { return SaturateToInt(Math.Ceiling(f)); }
        /// Round as an int, saturated at the int range (NaN gives 0).
        public static int RoundToInt(float f) { return SaturateToInt(Math.Round(f)); }

        // Truncation to int32 with saturation outside its range and NaN as 0 (a plain conversion
        // leaves those cases to the processor).
        static int SaturateToInt(double d)
        {
            if (double.IsNaN(d))
                return 0;
            if (d >= 2147483647.0)
                return int.MaxValue;
            if (d <= -2147483648.0)
                return int.MinValue;
            return (int)d;
        }

        /// 1 for zero (either sign) and above, -1 below and for NaN.
        public static float Sign(float f) { return f >= 0f ? 1f : -1f; }

        /// min is tested first, so min &gt; max gives min below min and max above max.
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        /// value kept within min and max.
        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        /// value kept within 0 and 1.
        public static float Clamp01(float value)
        {
            if (value < 0f)
                return 0f;
            if (value > 1f)
                return 1f;
            return value;
        }

        /// The value at t of the way from a to b; t is clamped to [0, 1].
        public static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        /// Like Lerp, eased in and out (3t² - 2t³ of the clamped t).
        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2f * t * t * t + 3f * t * t;
            return to * t + from * (1f - t);
        }

        /// Moves by at most maxDelta; a negative maxDelta moves away from the target.
        public static float MoveTowards(float current, float target, float maxDelta)
        {
            if (Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }

        /// Equal within a millionth of the larger magnitude, or eight smallest normals near zero.
        public static bool NearlyEqual(float a, float b)
        {
            return Abs(b - a) < Max(1E-06f * Max(Abs(a), Abs(b)), 9.403955E-38f);
        }

        /// Critically damped spring towards target. A step that would pass the target ends on it
        /// exactly (with the velocity that gives).
        public static float SmoothDamp(float current, float target, ref float currentVelocity,
                                       float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001f, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float exp = 1f / (1f + x + 0.48f * x * x + 0.235f * x * x * x);
            float change = current - target;
            float savedTarget = target;
            float maxChange = maxSpeed * smoothTime;
            change = Clamp(change, -maxChange, maxChange);
            target = current - change;
            float temp = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * temp) * exp;
            float output = target + (change + temp) * exp;
            if ((savedTarget - current > 0f) == (output > savedTarget))
            {
                output = savedTarget;
                currentVelocity = (output - savedTarget) / deltaTime;
            }
            return output;
        }

        /// No speed limit, the frame's delta time.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        /// SmoothDamp of angles in degrees, along the shorter way round.
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity,
                                            float smoothTime, float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }

        /// SmoothDampAngle with no speed limit and this frame's Time.deltaTime.
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        /// t wrapped into [0, length).
        public static float Repeat(float t, float length)
        {
            return t - Floor(t / length) * length;
        }

        /// Shortest difference in degrees from current to target, in (-180, 180].
        public static float DeltaAngle(float current, float target)
        {
            float r = Repeat(target - current, 360f);
            if (r > 180f)
                r -= 360f;
            return r;
        }
    }
}
