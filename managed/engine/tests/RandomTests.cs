// The script random generator, checked draw by draw against a reference xorshift128 built from the
// seeding rule.
using System;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    public class RandomTests
    {
        // The xorshift-128 generator the engine draws from, from a given state.
        sealed class Reference
        {
            public uint s0, s1, s2, s3;

            public Reference(uint s0, uint s1, uint s2, uint s3)
            {
                this.s0 = s0;
                this.s1 = s1;
                this.s2 = s2;
                this.s3 = s3;
            }

            public uint Draw()
            {
                uint t = s0 ^ (s0 << 11);
                s0 = s1;
                s1 = s2;
                s2 = s3;
                s3 = s3 ^ (s3 >> 19) ^ t ^ (t >> 8);
                return s3;
            }

            public float Unit()
            {
                float r = (float)(Draw() & 0x007FFFFFu) * 1.1920930376163597e-07f;
                return r;
            }

            // Each product and sum rounded to float, as the native computes it.
            public float Range(float min, float max)
            {
                float r = Unit();
                float a = r * min;
                float b = 1f - r;
                float c = b * max;
                float sum = a + c;
                return sum;
            }
        }

        // The closed form of the seeding rule.
        static Reference Seeded(int seed)
        {
            uint s = (uint)seed;
            return new Reference(s, unchecked(s * 1812433253u + 1u), unchecked(s * 88293849u + 1812433254u),
                                 unchecked(s * 1790253981u + 1900727103u));
        }

        // Over the whole int range the integer draw shows the raw draw (but for 0xFFFFFFFF).
        static uint NextDraw()
        {
            return unchecked((uint)(Random.Range(int.MinValue, int.MaxValue) - int.MinValue));
        }

        [Test]
        public void SeedZeroGivesTheState_0_1_1812433254_1900727103()
        {
            Random.seed = 0;
            Reference expected = new Reference(0u, 1u, 1812433254u, 1900727103u);
            for (int i = 0; i < 8; i++)
                Check.Equal(expected.Draw() % 0xFFFFFFFFu, NextDraw(), "draw " + i);
        }

        [Test]
        public void SeedsFollowTheSeedingRule()
        {
            foreach (int seed in new int[] { 1, 12345, -1, int.MinValue })
            {
                Random.seed = seed;
                Reference expected = Seeded(seed);
                for (int i = 0; i < 4; i++)
                    Check.Equal(expected.Draw() % 0xFFFFFFFFu, NextDraw(), "seed " + seed + " draw " + i);
            }
        }

        [Test]
        public void SameSeedReplaysTheSameSequence()
        {
            List<object> first = new List<object>();
            List<object> second = new List<object>();
            foreach (List<object> run in new List<object>[] { first, second })
            {
                Random.seed = 77;
                run.Add(Random.Range(-5f, 5f));
                run.Add(Random.Range(0, 1000));
                run.Add(Random.insideUnitSphere);
                run.Add(Random.onUnitSphere);
                run.Add(Random.Range(0f, 1f));
            }
            for (int i = 0; i < first.Count; i++)
                Check.Equal(first[i], second[i], "value " + i);
        }

        [Test]
        public void FloatRangeIsTheWeightedSumOfOneDraw()
        {
            Random.seed = 9;
            Reference expected = Seeded(9);
            float[,] bounds = { { 0f, 1f }, { -3f, 7f }, { 10f, 2f }, { 2f, 2f } };
            for (int i = 0; i < bounds.GetLength(0); i++)
                Check.Bits(expected.Range(bounds[i, 0], bounds[i, 1]), Random.Range(bounds[i, 0], bounds[i, 1]),
                           "Range(" + bounds[i, 0] + ", " + bounds[i, 1] + ")");
            Check.Bits(2f, Random.Range(2f, 2f), "equal bounds");
        }

        [Test]
        public void IntegerRanges()
        {
            Random.seed = 3;
            Reference expected = Seeded(3);
            // Equal bounds: the bound, and no draw is made.
            Check.Equal(5, Random.Range(5, 5), "Range(5, 5)");
            Check.Equal(expected.Draw() % 0xFFFFFFFFu, NextDraw(), "the state did not move");

            HashSet<int> seen = new HashSet<int>();
            for (int i = 0; i < 300; i++)
            {
                Check.Equal(0, Random.Range(0, 1), "Range(0, 1)");
                int down = Random.Range(3, 0);
                Check.True(down >= 1 && down <= 3, "Range(3, 0) gave " + down);
                seen.Add(down);
                int up = Random.Range(-2, 2);
                Check.True(up >= -2 && up <= 1, "Range(-2, 2) gave " + up);
            }
            Check.Equal(3, seen.Count, "Range(3, 0) reaches 1, 2 and 3");
        }

        [Test]
        public void SpherePointsUseThreeAndTwoDraws()
        {
            Random.seed = 21;
            Reference expected = Seeded(21);

            Vector3 inside = Random.insideUnitSphere;
            float z = 1f - 2f * expected.Unit();
            float angle = expected.Range(0f, 6.2831855f);
            float radius = (float)Math.Pow(expected.Unit(), 0.33333334f);
            float rho = (float)Math.Sqrt(1f - z * z);
            Check.Near(rho * (float)Math.Cos(angle) * radius, inside.x, 1e-6f, "inside x");
            Check.Near(rho * (float)Math.Sin(angle) * radius, inside.y, 1e-6f, "inside y");
            Check.Near(z * radius, inside.z, 1e-6f, "inside z");
            Check.True(Vector3.SqrMagnitude(inside) <= 1.000001f, "inside the ball");

            Vector3 on = Random.onUnitSphere;
            z = 1f - 2f * expected.Unit();
            angle = expected.Range(0f, 6.2831855f);
            rho = (float)Math.Sqrt(1f - z * z);
            Check.Near(rho * (float)Math.Cos(angle), on.x, 1e-6f, "on x");
            Check.Near(rho * (float)Math.Sin(angle), on.y, 1e-6f, "on y");
            Check.Near(z, on.z, 1e-6f, "on z");
            Check.Near(1f, on.magnitude, 1e-5f, "on the sphere");

            Check.Equal(expected.Draw() % 0xFFFFFFFFu, NextDraw(), "five draws were made");
        }
    }
}
