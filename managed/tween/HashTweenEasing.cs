using System;
using QuarnEngine;

// The easing curves: each maps a fraction (not clamped unless stated) to a value between start and
// end. In-out curves split at u = 2v; the second formula also holds when u is not a number.
public partial class HashTween
{
    /// An easing curve: the value between start and end at a fraction of the run.
    public delegate float EaseFunction(float start, float end, float value);

    /// The easing curves a tween can take, by its table's "easetype" (an EaseType or its name).
    public enum EaseType
    {
        /// Quadratic ease-in (EaseQuadraticIn): starts slow, speeds up.
        QuadraticIn,
        /// Quadratic ease-out (EaseQuadraticOut): starts fast, slows down.
        QuadraticOut,
        /// Quadratic ease-in-out (EaseQuadraticInOut): slow at both ends.
        QuadraticInOut,
        /// Cubic ease-in (EaseCubicIn).
        CubicIn,
        /// Cubic ease-out (EaseCubicOut).
        CubicOut,
        /// Cubic ease-in-out (EaseCubicInOut).
        CubicInOut,
        /// Quartic ease-in (EaseQuarticIn).
        QuarticIn,
        /// Quartic ease-out (EaseQuarticOut).
        QuarticOut,
        /// Quartic ease-in-out (EaseQuarticInOut).
        QuarticInOut,
        /// Quintic ease-in (EaseQuinticIn).
        QuinticIn,
        /// Quintic ease-out (EaseQuinticOut).
        QuinticOut,
        /// Quintic ease-in-out (EaseQuinticInOut).
        QuinticInOut,
        /// Sine ease-in (EaseSineIn).
        SineIn,
        /// Sine ease-out (EaseSineOut).
        SineOut,
        /// Sine ease-in-out (EaseSineInOut).
        SineInOut,
        /// Exponential ease-in (EaseExponentialIn).
        ExponentialIn,
        /// Exponential ease-out (EaseExponentialOut), the default easing.
        ExponentialOut,
        /// Exponential ease-in-out (EaseExponentialInOut).
        ExponentialInOut,
        /// Circular ease-in (EaseCircularIn).
        CircularIn,
        /// Circular ease-out (EaseCircularOut).
        CircularOut,
        /// Circular ease-in-out (EaseCircularInOut).
        CircularInOut,
        /// Constant speed (EaseLinear); the value, colour and audio entries use it when the table names no easing.
        Linear,
        /// Overshoots the end and springs back to it (EaseSpring).
        Spring,
        /// Bounces away from the start before leaving it (EaseBounceIn).
        BounceIn,
        /// Bounces against the end before settling (EaseBounceOut).
        BounceOut,
        /// Bounces at both ends (EaseBounceInOut).
        BounceInOut,
        /// Backs off beyond the start before going to the end (EaseBackIn).
        BackIn,
        /// Overshoots the end and comes back (EaseBackOut).
        BackOut,
        /// Backs up at the start and overshoots at the end (EaseBackInOut).
        BackInOut,
        /// Wobbles with growing swings before leaving for the end (EaseElasticIn).
        ElasticIn,
        /// Overshoots the end and wobbles down onto it (EaseElasticOut).
        ElasticOut,
        /// Elastic at both ends (EaseElasticInOut).
        ElasticInOut,
        /// The punch kinds' easing, which they set themselves; it selects no ease function. Any other kind given it (or a number beyond the members) warns and takes the default easing.
        Punch
    }

    const float HalfPi = 1.5707964f, Pi = 3.1415927f, TwoPi = 6.2831855f;

    static float Exp2(float p) { return (float)Math.Pow(2.0, p); }

    /// Quadratic ease-in from start to end at fraction v: (end - start) v² + start.
    public static float EaseQuadraticIn(float start, float end, float v) { return (end - start) * v * v + start; }
    /// Quadratic ease-out from start to end at fraction v: fast at first, slowing into the end.
    public static float EaseQuadraticOut(float start, float end, float v) { return -(end - start) * v * (v - 2f) + start; }
    /// Quadratic ease-in-out from start to end at fraction v: slow at both ends, fastest half-way.
    public static float EaseQuadraticInOut(float start, float end, float v)
    {
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return c * 0.5f * u * u + start;
        float w = u - 1f;
        return -c * 0.5f * (w * (w - 2f) - 1f) + start;
    }

    /// Cubic ease-in from start to end at fraction v: (end - start) v³ + start.
    public static float EaseCubicIn(float start, float end, float v) { return (end - start) * v * v * v + start; }
    /// Cubic ease-out from start to end at fraction v.
    public static float EaseCubicOut(float start, float end, float v) { float w = v - 1f; return (end - start) * (w * w * w + 1f) + start; }
    /// Cubic ease-in-out from start to end at fraction v.
    public static float EaseCubicInOut(float start, float end, float v)
    {
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return c * 0.5f * u * u * u + start;
        float w = u - 2f;
        return c * 0.5f * (w * w * w + 2f) + start;
    }

    /// Quartic ease-in from start to end at fraction v: (end - start) v⁴ + start.
    public static float EaseQuarticIn(float start, float end, float v) { return (end - start) * v * v * v * v + start; }
    /// Quartic ease-out from start to end at fraction v.
    public static float EaseQuarticOut(float start, float end, float v) { float w = v - 1f; return -(end - start) * (w * w * w * w - 1f) + start; }
    /// Quartic ease-in-out from start to end at fraction v.
    public static float EaseQuarticInOut(float start, float end, float v)
    {
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return c * 0.5f * u * u * u * u + start;
        float w = u - 2f;
        return -c * 0.5f * (w * w * w * w - 2f) + start;
    }

    /// Quintic ease-in from start to end at fraction v: (end - start) v⁵ + start.
    public static float EaseQuinticIn(float start, float end, float v) { return (end - start) * v * v * v * v * v + start; }
    /// Quintic ease-out from start to end at fraction v.
    public static float EaseQuinticOut(float start, float end, float v) { float w = v - 1f; return (end - start) * (w * w * w * w * w + 1f) + start; }
    /// Quintic ease-in-out from start to end at fraction v.
    public static float EaseQuinticInOut(float start, float end, float v)
    {
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return c * 0.5f * u * u * u * u * u + start;
        float w = u - 2f;
        return c * 0.5f * (w * w * w * w * w + 2f) + start;
    }

    /// Sine ease-in from start to end at fraction v: a quarter cosine wave.
    public static float EaseSineIn(float start, float end, float v) { float c = end - start; return -c * Mathf.Cos(v * HalfPi) + c + start; }
    /// Sine ease-out from start to end at fraction v: a quarter sine wave.
    public static float EaseSineOut(float start, float end, float v) { return (end - start) * Mathf.Sin(v * HalfPi) + start; }
    /// Sine ease-in-out from start to end at fraction v: half a cosine wave.
    public static float EaseSineInOut(float start, float end, float v) { return -(end - start) * 0.5f * (Mathf.Cos(Pi * v) - 1f) + start; }

    /// Exponential ease-in from start to end at fraction v: (end - start) 2^(10 (v - 1)) + start, so it starts a little above start (by 2^-10 of the way).
    public static float EaseExponentialIn(float start, float end, float v) { return (end - start) * Exp2(10f * (v - 1f)) + start; }
    /// Exponential ease-out from start to end at fraction v: (end - start) (1 - 2^(-10 v)) + start, so it ends a little short of end (by 2^-10 of the way).
    public static float EaseExponentialOut(float start, float end, float v) { return (end - start) * (1f - Exp2(-10f * v)) + start; }
    /// Exponential ease-in-out from start to end at fraction v.
    public static float EaseExponentialInOut(float start, float end, float v)
    {
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return c * 0.5f * Exp2(10f * (u - 1f)) + start;
        float w = u - 1f;
        return c * 0.5f * (2f - Exp2(-10f * w)) + start;
    }

    /// Circular ease-in from start to end at fraction v: a quarter circle; fractions outside -1 to 1 give NaN.
    public static float EaseCircularIn(float start, float end, float v) { return -(end - start) * (Mathf.Sqrt(1f - v * v) - 1f) + start; }
    /// Circular ease-out from start to end at fraction v: a quarter circle; fractions outside 0 to 2 give NaN.
    public static float EaseCircularOut(float start, float end, float v) { float w = v - 1f; return (end - start) * Mathf.Sqrt(1f - w * w) + start; }
    /// Circular ease-in-out from start to end at fraction v: two quarter circles.
    public static float EaseCircularInOut(float start, float end, float v)
    {
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return -c * 0.5f * (Mathf.Sqrt(1f - u * u) - 1f) + start;
        float w = u - 2f;
        return c * 0.5f * (Mathf.Sqrt(1f - w * w) + 1f) + start;
    }

    /// Straight from start to end at fraction v (clamped to 0 to 1).
    public static float EaseLinear(float start, float end, float v) { return Mathf.Lerp(start, end, v); }

    /// From start to end at fraction v (clamped to 0 to 1) with a spring's overshoot, settling on end.
    public static float EaseSpring(float start, float end, float v)
    {
        float t = Mathf.Clamp01(v);
        float spring = (Mathf.Sin(t * Pi * (0.2f + 2.5f * t * t * t)) * Mathf.Pow(1f - t, 2.2f) + t) * (1f + 1.2f * (1f - t));
        return start + (end - start) * spring;
    }

    /// From start to end at fraction v, bouncing against end three times before settling on it.
    public static float EaseBounceOut(float start, float end, float v)
    {
        float c = end - start;
        if (v < 0.36363637f) return c * (7.5625f * v * v) + start;
        if (v < 0.72727275f) { float w = v - 0.54545456f; return c * (7.5625f * w * w + 0.75f) + start; }
        if (v < 2.5 / 2.75) { float w = v - 0.8181818f; return c * (7.5625f * w * w + 0.9375f) + start; }
        float q = v - 0.95454544f;
        return c * (7.5625f * q * q + 0.984375f) + start;
    }

    /// From start to end at fraction v, bouncing off start before leaving it (the mirror of EaseBounceOut).
    public static float EaseBounceIn(float start, float end, float v)
    {
        float c = end - start;
        return c - EaseBounceOut(0f, c, 1f - v) + start;
    }

    /// From start to end at fraction v, bouncing in the first half and out in the second.
    public static float EaseBounceInOut(float start, float end, float v)
    {
        float c = end - start;
        if (v < 0.5f) return EaseBounceIn(0f, c, v * 2f) * 0.5f + start;
        return EaseBounceOut(0f, c, v * 2f - 1f) * 0.5f + c * 0.5f + start;
    }

    /// From start to end at fraction v, first backing off beyond start (by about 10% of the way).
    public static float EaseBackIn(float start, float end, float v)
    {
        const float s = 1.70158f;
        return (end - start) * v * v * ((s + 1f) * v - s) + start;
    }

    /// From start to end at fraction v, overshooting end (by about 10% of the way) and coming back.
    public static float EaseBackOut(float start, float end, float v)
    {
        const float s = 1.70158f;
        float w = v - 1f;
        return (end - start) * (w * w * ((s + 1f) * w + s) + 1f) + start;
    }

    /// From start to end at fraction v, backing off beyond start in the first half and overshooting end in the second.
    public static float EaseBackInOut(float start, float end, float v)
    {
        float s = 1.70158f * 1.525f;
        float c = end - start, u = v / 0.5f;
        if (u < 1f) return c * 0.5f * (u * u * ((s + 1f) * u - s)) + start;
        float w = u - 2f;
        return c * 0.5f * (w * w * ((s + 1f) * w + s) + 2f) + start;
    }

    const float ElasticPeriod = 0.3f, ElasticPhase = ElasticPeriod / 4f;

    /// From start to end at fraction v, swinging around start with growing swings before shooting to end; exactly start at 0 and end at 1.
    public static float EaseElasticIn(float start, float end, float v)
    {
        float c = end - start;
        if (v == 0f) return start;
        if (v == 1f) return start + c;
        float w = v - 1f;
        return start - c * Exp2(10f * w) * Mathf.Sin((w - ElasticPhase) * TwoPi / ElasticPeriod);
    }

    /// From start to end at fraction v, shooting to end and swinging around it with dying swings; exactly start at 0 and end at 1.
    public static float EaseElasticOut(float start, float end, float v)
    {
        float c = end - start;
        if (v == 0f) return start;
        if (v == 1f) return start + c;
        return c * Exp2(-10f * v) * Mathf.Sin((v - ElasticPhase) * TwoPi / ElasticPeriod) + c + start;
    }

    /// From start to end at fraction v, elastic at both ends; exactly start at 0 and end at 1.
    public static float EaseElasticInOut(float start, float end, float v)
    {
        float c = end - start;
        if (v == 0f) return start;
        float u = v / 0.5f;
        if (u == 2f) return start + c;
        float w = u - 1f;
        if (u < 1f) return start - 0.5f * c * Exp2(10f * w) * Mathf.Sin((w - ElasticPhase) * TwoPi / ElasticPeriod);
        return c * Exp2(-10f * w) * Mathf.Sin((w - ElasticPhase) * TwoPi / ElasticPeriod) * 0.5f + c + start;
    }

    /// A decaying oscillation that starts and ends at rest; the punch kinds call it per axis.
    public static float PunchCurve(float amplitude, float value)
    {
        if (value == 0f || value == 1f) return 0f;
        return amplitude * Exp2(-10f * value) * Mathf.Sin(value * TwoPi / ElasticPeriod);
    }

    /// The end angle as seen from the start the shorter way round, interpolated by value.
    public static float AngleLerp(float start, float end, float value)
    {
        const float full = 360f, half = 180f;
        float diff = end - start;
        if (diff < -half) return start + (full - start + end) * value;
        if (diff > half) return start - (full - end + start) * value;
        return start + diff * value;
    }

    static EaseFunction CurveOf(int easing)
    {
        switch ((EaseType)easing)
        {
            case EaseType.QuadraticIn: return EaseQuadraticIn;
            case EaseType.QuadraticOut: return EaseQuadraticOut;
            case EaseType.QuadraticInOut: return EaseQuadraticInOut;
            case EaseType.CubicIn: return EaseCubicIn;
            case EaseType.CubicOut: return EaseCubicOut;
            case EaseType.CubicInOut: return EaseCubicInOut;
            case EaseType.QuarticIn: return EaseQuarticIn;
            case EaseType.QuarticOut: return EaseQuarticOut;
            case EaseType.QuarticInOut: return EaseQuarticInOut;
            case EaseType.QuinticIn: return EaseQuinticIn;
            case EaseType.QuinticOut: return EaseQuinticOut;
            case EaseType.QuinticInOut: return EaseQuinticInOut;
            case EaseType.SineIn: return EaseSineIn;
            case EaseType.SineOut: return EaseSineOut;
            case EaseType.SineInOut: return EaseSineInOut;
            case EaseType.ExponentialIn: return EaseExponentialIn;
            case EaseType.ExponentialOut: return EaseExponentialOut;
            case EaseType.ExponentialInOut: return EaseExponentialInOut;
            case EaseType.CircularIn: return EaseCircularIn;
            case EaseType.CircularOut: return EaseCircularOut;
            case EaseType.CircularInOut: return EaseCircularInOut;
            case EaseType.Linear: return EaseLinear;
            case EaseType.Spring: return EaseSpring;
            case EaseType.BounceIn: return EaseBounceIn;
            case EaseType.BounceOut: return EaseBounceOut;
            case EaseType.BounceInOut: return EaseBounceInOut;
            case EaseType.BackIn: return EaseBackIn;
            case EaseType.BackOut: return EaseBackOut;
            case EaseType.BackInOut: return EaseBackInOut;
            case EaseType.ElasticIn: return EaseElasticIn;
            case EaseType.ElasticOut: return EaseElasticOut;
            case EaseType.ElasticInOut: return EaseElasticInOut;
            default: return null;
        }
    }
}
