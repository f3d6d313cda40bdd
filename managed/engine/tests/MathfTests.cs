using System;

namespace QuarnEngine.Tests
{
    public class MathfTests
    {
        static float s_Big = 16777216f;
        static float s_One = 1f;

        [Test]
        public void FloatRuleKeepsDoubleIntermediates()
        {
            // 2^24 + 1 is not representable in single precision.
            Check.Bits(1f, (s_Big + s_One) - s_Big, "(2^24 + 1) - 2^24");
        }

        [Test]
        public void DeltaAngleIsTheShortestSignedDifference()
        {
            // { current, target, expected }
            float[][] cases =
            {
                new float[] { 10f, 350f, -20f },
                new float[] { 350f, 10f, 20f },
                new float[] { 0f, 180f, 180f },
                new float[] { 0f, -180f, 180f },
                new float[] { 0f, 181f, -179f },
                new float[] { 720f, 0f, 0f },
                new float[] { -30f, 30f, 60f },
            };
            foreach (float[] c in cases)
                Check.Bits(c[2], Mathf.DeltaAngle(c[0], c[1]), "DeltaAngle(" + c[0] + ", " + c[1] + ")");
        }

        [Test]
        public void RepeatWrapsIntoLength()
        {
            // { t, length, expected }
            float[][] cases =
            {
                new float[] { -1f, 3f, 2f },
                new float[] { 7f, 3f, 1f },
                new float[] { 3f, 3f, 0f },
                new float[] { 0.5f, 3f, 0.5f },
                new float[] { -361f, 360f, 359f },
            };
            foreach (float[] c in cases)
                Check.Bits(c[2], Mathf.Repeat(c[0], c[1]), "Repeat(" + c[0] + ", " + c[1] + ")");
        }

        [Test]
        public void ClampTestsMinFirst()
        {
            // { value, min, max, expected }
            float[][] cases =
            {
                new float[] { 5f, 0f, 10f, 5f },
                new float[] { -1f, 0f, 10f, 0f },
                new float[] { 11f, 0f, 10f, 10f },
                new float[] { 3f, 5f, 1f, 5f },
                new float[] { 10f, 5f, 1f, 1f },
            };
            foreach (float[] c in cases)
            {
                Check.Bits(c[3], Mathf.Clamp(c[0], c[1], c[2]), "Clamp(" + c[0] + ", " + c[1] + ", " + c[2] + ")");
                Check.Equal((int)c[3], Mathf.Clamp((int)c[0], (int)c[1], (int)c[2]), "int Clamp(" + c[0] + ", " + c[1] + ", " + c[2] + ")");
            }
            Check.True(float.IsNaN(Mathf.Clamp(float.NaN, 0f, 1f)), "a NaN value passes");
            Check.Bits(0f, Mathf.Clamp01(-0.5f), "Clamp01 below");
            Check.Bits(1f, Mathf.Clamp01(1.5f), "Clamp01 above");
            Check.Bits(0.25f, Mathf.Clamp01(0.25f), "Clamp01 inside");
        }

        [Test]
        public void SignOfZeroIsOneAndOfNaNMinusOne()
        {
            float negativeZero = -s_One * 0f;
            Check.Bits(1f, Mathf.Sign(0f), "Sign(0)");
            Check.Bits(1f, Mathf.Sign(negativeZero), "Sign(-0)");
            Check.Bits(1f, Mathf.Sign(3f), "Sign(3)");
            Check.Bits(-1f, Mathf.Sign(-3f), "Sign(-3)");
            Check.Bits(-1f, Mathf.Sign(float.NaN), "Sign(NaN)");
        }

        [Test]
        public void MoveTowardsStepsByAtMostMaxDelta()
        {
            // { current, target, maxDelta, expected }
            float[][] cases =
            {
                new float[] { 0f, 10f, 3f, 3f },
                new float[] { 0f, 10f, 20f, 10f },
                new float[] { 0f, 10f, 10f, 10f },
                new float[] { 10f, 0f, 4f, 6f },
                new float[] { 0f, 10f, -1f, -1f },
                new float[] { 5f, 5f, 0f, 5f },
            };
            foreach (float[] c in cases)
                Check.Bits(c[3], Mathf.MoveTowards(c[0], c[1], c[2]), "MoveTowards(" + c[0] + ", " + c[1] + ", " + c[2] + ")");
        }

        [Test]
        public void NearlyEqualIsRelativeWithAFloorNearZero()
        {
            // { a, b, expected }
            object[][] cases =
            {
                new object[] { 1f, 1.00000012f, true },
                new object[] { 1f, 1.00001f, false },
                new object[] { 1000000f, 1000000.5f, true },
                new object[] { 1000000f, 1000002f, false },
                new object[] { 0f, 0f, true },
                new object[] { 0f, 1e-38f, true },
                new object[] { 0f, 1e-37f, false },
                new object[] { 1e-40f, -1e-40f, true },
                new object[] { float.NaN, float.NaN, false },
            };
            foreach (object[] c in cases)
            {
                float a = (float)c[0], b = (float)c[1];
                Check.Equal(c[2], Mathf.NearlyEqual(a, b), "NearlyEqual(" + a.ToString("R") + ", " + b.ToString("R") + ")");
            }
        }

        [Test]
        public void SmoothDampThatWouldOvershootEndsExactlyOnTarget()
        {
            float velocity = 100f;
            float output = Mathf.SmoothDamp(0f, 1f, ref velocity, 0.1f, float.PositiveInfinity, 0.1f);
            Check.Bits(1f, output, "output");
            Check.Bits(0f, velocity, "velocity");

            velocity = -100f;
            output = Mathf.SmoothDamp(1f, 0f, ref velocity, 0.1f, float.PositiveInfinity, 0.1f);
            Check.Bits(0f, output, "downwards output");
            Check.Bits(0f, velocity, "downwards velocity");
        }

        [Test]
        public void SmoothDampApproachesTargetAndHonoursMaxSpeed()
        {
            // omega = 2, x = 0.2, exp = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.818947...;
            // change = -10, temp = -2, velocity = 4 * exp, output = 10 - 12 * exp.
            float velocity = 0f;
            float output = Mathf.SmoothDamp(0f, 10f, ref velocity, 1f, float.PositiveInfinity, 0.1f);
            Check.Near(0.17263f, output, 1e-4f, "output");
            Check.Near(3.27579f, velocity, 1e-4f, "velocity");

            // maxSpeed 1 over smoothTime 1 clamps the change to 1: the step aims at 1, not at 100.
            velocity = 0f;
            output = Mathf.SmoothDamp(0f, 100f, ref velocity, 1f, 1f, 0.1f);
            Check.True(output > 0f && output < 0.02f, "clamped output " + output.ToString("R"));

            // A smooth time of zero is raised to 0.0001 and a large step ends on the target.
            velocity = 0f;
            Check.Bits(2f, Mathf.SmoothDamp(0f, 2f, ref velocity, 0f, float.PositiveInfinity, 1f), "zero smooth time");
        }

        [Test]
        public void SmoothDampAngleGoesTheShortWayRound()
        {
            float velocity = 0f;
            float output = Mathf.SmoothDampAngle(350f, 10f, ref velocity, 0.5f, float.PositiveInfinity, 0.1f);
            Check.True(output > 350f && output < 370f, "moves up through 360, got " + output.ToString("R"));
            Check.True(velocity > 0f, "positive velocity");
        }

        [Test]
        public void FrameFormsOfSmoothDampUseTheFrameDelta()
        {
            float v1 = 0.5f, v2 = 0.5f;
            Check.Bits(Mathf.SmoothDamp(0f, 10f, ref v1, 0.3f, float.PositiveInfinity, Time.deltaTime),
                       Mathf.SmoothDamp(0f, 10f, ref v2, 0.3f), "SmoothDamp");
            Check.Bits(v1, v2, "SmoothDamp velocity");
            v1 = v2 = 0f;
            Check.Bits(Mathf.SmoothDampAngle(350f, 10f, ref v1, 0.5f, float.PositiveInfinity, Time.deltaTime),
                       Mathf.SmoothDampAngle(350f, 10f, ref v2, 0.5f), "SmoothDampAngle");
            Check.Bits(v1, v2, "SmoothDampAngle velocity");
        }

        [Test]
        public void RoundingFunctions()
        {
            // { f, Floor, Ceil, Round }
            float[][] cases =
            {
                new float[] { 2.5f, 2f, 3f, 2f },
                new float[] { 3.5f, 3f, 4f, 4f },
                new float[] { -2.5f, -3f, -2f, -2f },
                new float[] { -1.2f, -2f, -1f, -1f },
                new float[] { 7f, 7f, 7f, 7f },
            };
            foreach (float[] c in cases)
            {
                Check.Bits(c[1], Mathf.Floor(c[0]), "Floor(" + c[0] + ")");
                Check.Bits(c[2], Mathf.Ceil(c[0]), "Ceil(" + c[0] + ")");
                Check.Bits(c[3], Mathf.Round(c[0]), "Round(" + c[0] + ")");
                Check.Equal((int)c[1], Mathf.FloorToInt(c[0]), "FloorToInt(" + c[0] + ")");
                Check.Equal((int)c[2], Mathf.CeilToInt(c[0]), "CeilToInt(" + c[0] + ")");
                Check.Equal((int)c[3], Mathf.RoundToInt(c[0]), "RoundToInt(" + c[0] + ")");
            }
        }

        [Test]
        public void ToIntConversionsSaturateAndMapNaNToZero()
        {
            Check.Equal(int.MaxValue, Mathf.RoundToInt(1e10f), "RoundToInt(1e10)");
            Check.Equal(int.MinValue, Mathf.FloorToInt(-1e10f), "FloorToInt(-1e10)");
            Check.Equal(int.MaxValue, Mathf.CeilToInt(float.PositiveInfinity), "CeilToInt(+inf)");
            Check.Equal(0, Mathf.FloorToInt(float.NaN), "FloorToInt(NaN)");
            Check.Equal(0, Mathf.RoundToInt(float.NaN), "RoundToInt(NaN)");
            Check.Equal(-2147483648, Mathf.FloorToInt(-2147483648f), "FloorToInt(-2^31)");
        }

        [Test]
        public void MinAndMaxPreferTheSecondArgumentOnNaN()
        {
            Check.Bits(1f, Mathf.Min(float.NaN, 1f), "Min(NaN, 1)");
            Check.True(float.IsNaN(Mathf.Min(1f, float.NaN)), "Min(1, NaN)");
            Check.Bits(1f, Mathf.Max(float.NaN, 1f), "Max(NaN, 1)");
            Check.Bits(-2f, Mathf.Min(3f, -2f), "Min");
            Check.Bits(3f, Mathf.Max(3f, -2f), "Max");
            Check.Equal(-2, Mathf.Min(3, -2), "int Min");
            Check.Equal(3, Mathf.Max(3, -2), "int Max");
        }

        [Test]
        public void MinAndMaxOfArrays()
        {
            Check.Bits(0f, Mathf.Min(new float[0]), "Min of empty");
            Check.Bits(0f, Mathf.Max(new float[0]), "Max of empty");
            Check.Bits(-1f, Mathf.Min(3f, -1f, 2f, 5f), "Min of four");
            Check.Bits(5f, Mathf.Max(3f, -1f, 2f, 5f), "Max of four");
            // Nothing compares smaller than NaN, so a NaN first element stays.
            Check.True(float.IsNaN(Mathf.Min(new float[] { float.NaN, 1f })), "a NaN first element stays");
            Check.Bits(1f, Mathf.Min(new float[] { 1f, float.NaN }), "a later NaN is skipped");
            Check.Throws<NullReferenceException>(() => Mathf.Min((float[])null), "Min of null");
            Check.Throws<NullReferenceException>(() => Mathf.Max((float[])null), "Max of null");
        }

        [Test]
        public void LerpAndSmoothStepClampT()
        {
            // { t, Lerp(2, 6, t), SmoothStep(0, 10, t) }
            float[][] cases =
            {
                new float[] { -1f, 2f, 0f },
                new float[] { 0f, 2f, 0f },
                new float[] { 0.5f, 4f, 5f },
                new float[] { 0.25f, 3f, 1.5625f },
                new float[] { 1f, 6f, 10f },
                new float[] { 2f, 6f, 10f },
            };
            foreach (float[] c in cases)
            {
                Check.Bits(c[1], Mathf.Lerp(2f, 6f, c[0]), "Lerp t=" + c[0]);
                Check.Bits(c[2], Mathf.SmoothStep(0f, 10f, c[0]), "SmoothStep t=" + c[0]);
            }
        }

        [Test]
        public void LogOfAQuotientOfZeroIsPositiveZero()
        {
            Check.Bits(0f, Mathf.Log(1f, 0.5f), "Log(1, 0.5) is +0, not -0");
            Check.Bits(0f, Mathf.Log(1f, 10f), "Log(1, 10)");
            Check.Bits(3f, Mathf.Log(8f, 2f), "Log(8, 2)");
            Check.Bits(-2f, Mathf.Log(0.25f, 2f), "Log(0.25, 2)");
        }

        [Test]
        public void TrigonometryRoundsTheDoubleResult()
        {
            Check.Bits((float)Math.Sin(0.5), Mathf.Sin(0.5f), "Sin");
            Check.Bits((float)Math.Cos(0.5), Mathf.Cos(0.5f), "Cos");
            Check.Bits((float)Math.Tan(0.5), Mathf.Tan(0.5f), "Tan");
            Check.Bits((float)Math.Asin(0.5), Mathf.Asin(0.5f), "Asin");
            Check.Bits((float)Math.Atan(0.5), Mathf.Atan(0.5f), "Atan");
            Check.Bits((float)Math.Atan2(1.0, -1.0), Mathf.Atan2(1f, -1f), "Atan2 takes y first");
            Check.Bits(1.41421354f, Mathf.Sqrt(2f), "Sqrt");
            Check.Bits(8f, Mathf.Pow(2f, 3f), "Pow");
            Check.Bits(2.5f, Mathf.Abs(-2.5f), "Abs");
        }
    }
}
