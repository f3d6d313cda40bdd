using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A 4x4 float32 matrix stored column by column: the element in row r and column c is the
    /// (r + 4c)-th float, which is also its index in the flat element access. The native side reads
    /// this layout in place. Hashing follows the rule written down in Vector2.
    public struct Matrix4x4
    {
        const string kBadIndex = "Invalid matrix index!";

        /// The element in row 0, column 0.
        public float m00;
        /// The element in row 1, column 0.
        public float m10;
        /// The element in row 2, column 0.
        public float m20;
        /// The element in row 3, column 0.
        public float m30;
        /// The element in row 0, column 1.
        public float m01;
        /// The element in row 1, column 1.
        public float m11;
        /// The element in row 2, column 1.
        public float m21;
        /// The element in row 3, column 1.
        public float m31;
        /// The element in row 0, column 2.
        public float m02;
        /// The element in row 1, column 2.
        public float m12;
        /// The element in row 2, column 2.
        public float m22;
        /// The element in row 3, column 2.
        public float m32;
        /// The element in row 0, column 3.
        public float m03;
        /// The element in row 1, column 3.
        public float m13;
        /// The element in row 2, column 3.
        public float m23;
        /// The element in row 3, column 3.
        public float m33;

        /// Element by storage index 0..15; any other index throws IndexOutOfRangeException and
        /// leaves the matrix unchanged.
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return m00;
                    case 1: return m10;
                    case 2: return m20;
                    case 3: return m30;
                    case 4: return m01;
                    case 5: return m11;
                    case 6: return m21;
                    case 7: return m31;
                    case 8: return m02;
                    case 9: return m12;
                    case 10: return m22;
                    case 11: return m32;
                    case 12: return m03;
                    case 13: return m13;
                    case 14: return m23;
                    case 15: return m33;
                    default: throw new IndexOutOfRangeException(kBadIndex);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: m00 = value; break;
                    case 1: m10 = value; break;
                    case 2: m20 = value; break;
                    case 3: m30 = value; break;
                    case 4: m01 = value; break;
                    case 5: m11 = value; break;
                    case 6: m21 = value; break;
                    case 7: m31 = value; break;
                    case 8: m02 = value; break;
                    case 9: m12 = value; break;
                    case 10: m22 = value; break;
                    case 11: m32 = value; break;
                    case 12: m03 = value; break;
                    case 13: m13 = value; break;
                    case 14: m23 = value; break;
                    case 15: m33 = value; break;
                    default: throw new IndexOutOfRangeException(kBadIndex);
                }
            }
        }

        /// Element at storage index row + 4 * column.
        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
            set { this[row + column * 4] = value; }
        }

        /// Column i (0 to 3) as a Vector4.
        public Vector4 GetColumn(int i)
        {
            return new Vector4(this[0 + i * 4], this[1 + i * 4], this[2 + i * 4], this[3 + i * 4]);
        }

        /// Projective transform of a point: divided by the resulting w.
        public Vector3 MultiplyPoint(Vector3 v)
        {
            float w = m30 * v.x + m31 * v.y + m32 * v.z + m33;
            float s = 1f / w;
            Vector3 res;
            res.x = (m00 * v.x + m01 * v.y + m02 * v.z + m03) * s;
            res.y = (m10 * v.x + m11 * v.y + m12 * v.z + m13) * s;
            res.z = (m20 * v.x + m21 * v.y + m22 * v.z + m23) * s;
            return res;
        }

        /// Transform of a point by the upper 3x4 part (no division).
        public Vector3 MultiplyPointAffine(Vector3 v)
        {
            Vector3 res;
            res.x = m00 * v.x + m01 * v.y + m02 * v.z + m03;
            res.y = m10 * v.x + m11 * v.y + m12 * v.z + m13;
            res.z = m20 * v.x + m21 * v.y + m22 * v.z + m23;
            return res;
        }

        /// Transform of a direction by the upper 3x3 part.
        public Vector3 MultiplyVector(Vector3 v)
        {
            Vector3 res;
            res.x = m00 * v.x + m01 * v.y + m02 * v.z;
            res.y = m10 * v.x + m11 * v.y + m12 * v.z;
            res.z = m20 * v.x + m21 * v.y + m22 * v.z;
            return res;
        }

        /// The identity matrix.
        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = 1f;
                m.m11 = 1f;
                m.m22 = 1f;
                m.m33 = 1f;
                return m;
            }
        }

        /// Each element is one sum over k = 0..3, rounded once.
        public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            Matrix4x4 res;
            res.m00 = lhs.m00 * rhs.m00 + lhs.m01 * rhs.m10 + lhs.m02 * rhs.m20 + lhs.m03 * rhs.m30;
            res.m10 = lhs.m10 * rhs.m00 + lhs.m11 * rhs.m10 + lhs.m12 * rhs.m20 + lhs.m13 * rhs.m30;
            res.m20 = lhs.m20 * rhs.m00 + lhs.m21 * rhs.m10 + lhs.m22 * rhs.m20 + lhs.m23 * rhs.m30;
            res.m30 = lhs.m30 * rhs.m00 + lhs.m31 * rhs.m10 + lhs.m32 * rhs.m20 + lhs.m33 * rhs.m30;
            res.m01 = lhs.m00 * rhs.m01 + lhs.m01 * rhs.m11 + lhs.m02 * rhs.m21 + lhs.m03 * rhs.m31;
            res.m11 = lhs.m10 * rhs.m01 + lhs.m11 * rhs.m11 + lhs.m12 * rhs.m21 + lhs.m13 * rhs.m31;
            res.m21 = lhs.m20 * rhs.m01 + lhs.m21 * rhs.m11 + lhs.m22 * rhs.m21 + lhs.m23 * rhs.m31;
            res.m31 = lhs.m30 * rhs.m01 + lhs.m31 * rhs.m11 + lhs.m32 * rhs.m21 + lhs.m33 * rhs.m31;
            res.m02 = lhs.m00 * rhs.m02 + lhs.m01 * rhs.m12 + lhs.m02 * rhs.m22 + lhs.m03 * rhs.m32;
            res.m12 = lhs.m10 * rhs.m02 + lhs.m11 * rhs.m12 + lhs.m12 * rhs.m22 + lhs.m13 * rhs.m32;
            res.m22 = lhs.m20 * rhs.m02 + lhs.m21 * rhs.m12 + lhs.m22 * rhs.m22 + lhs.m23 * rhs.m32;
            res.m32 = lhs.m30 * rhs.m02 + lhs.m31 * rhs.m12 + lhs.m32 * rhs.m22 + lhs.m33 * rhs.m32;
            res.m03 = lhs.m00 * rhs.m03 + lhs.m01 * rhs.m13 + lhs.m02 * rhs.m23 + lhs.m03 * rhs.m33;
            res.m13 = lhs.m10 * rhs.m03 + lhs.m11 * rhs.m13 + lhs.m12 * rhs.m23 + lhs.m13 * rhs.m33;
            res.m23 = lhs.m20 * rhs.m03 + lhs.m21 * rhs.m13 + lhs.m22 * rhs.m23 + lhs.m23 * rhs.m33;
            res.m33 = lhs.m30 * rhs.m03 + lhs.m31 * rhs.m13 + lhs.m32 * rhs.m23 + lhs.m33 * rhs.m33;
            return res;
        }

        /// Columns compared in turn with Vector4's tolerance equality.
        public static bool operator ==(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            return lhs.GetColumn(0) == rhs.GetColumn(0)
                && lhs.GetColumn(1) == rhs.GetColumn(1)
                && lhs.GetColumn(2) == rhs.GetColumn(2)
                && lhs.GetColumn(3) == rhs.GetColumn(3);
        }

        /// The negation of ==.
        public static bool operator !=(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            return !(lhs == rhs);
        }

        /// Exact per element (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            return GetColumn(0).Equals(m.GetColumn(0))
                && GetColumn(1).Equals(m.GetColumn(1))
                && GetColumn(2).Equals(m.GetColumn(2))
                && GetColumn(3).Equals(m.GetColumn(3));
        }

        /// A hash of the columns.
        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2)
                ^ (GetColumn(2).GetHashCode() >> 2) ^ (GetColumn(3).GetHashCode() >> 1);
        }

        /// The elements in row order, one row per line.
        public override string ToString()
        {
            return EngineString.Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n", new object[] { m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33 });
        }

        /// Translation x rotation x scale; the rotation is not normalised.
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            return INTERNAL_CALL_TRS(ref pos, ref q, ref s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);

        /// Makes this the matrix TRS(pos, q, s).
        public void SetTRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            this = TRS(pos, q, s);
        }
    }
}
