using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A colour key of a gradient: the colour (its alpha is not used) at a time 0..1.
    public struct GradientColorKey
    {
        /// The key's colour; its alpha is not used.
        public Color color;
        /// The key's time, 0 to 1.
        public float time;

        /// A colour key of this colour at this time.
        public GradientColorKey(Color col, float time)
        {
            color = col;
            this.time = time;
        }
    }

    /// An alpha key of a gradient: the alpha at a time 0..1.
    public struct GradientAlphaKey
    {
        /// The key's alpha, 0 to 1.
        public float alpha;
        /// The key's time, 0 to 1.
        public float time;

        /// An alpha key of this alpha at this time.
        public GradientAlphaKey(float alpha, float time)
        {
            this.alpha = alpha;
            this.time = time;
        }
    }

    /// A colour ramp of up to 8 colour keys and 8 alpha keys (stored at 8-bit channels and 16-bit
    /// times), evaluated between the two keys around a time. The handle owns its native gradient.
    public sealed class Gradient
    {
        internal IntPtr nativeGradient;

        /// A plain white gradient: two opaque white keys at times 0 and 1.
        public Gradient()
        {
            Init();
        }

        ~Gradient()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        /// The colour at a time (clamped to 0..1), blended between the keys around it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color Evaluate(float time);

        /// The colour keys, up to 8; a longer array or null is logged and refused.
        public extern GradientColorKey[] colorKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The alpha keys, up to 8; a longer array or null is logged and refused.
        public extern GradientAlphaKey[] alphaKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Sets colour and alpha keys together (up to 8 of each); if either array is null or too
        /// long, it is logged and nothing changes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
