/*
 * Builds, combines, inverts and classifies 4×4 float matrices and applies them to arrays of
 * vectors. Elements are stored column by column, so the translation sits at indices 12, 13 and 14
 * and the bottom row at 3, 7, 11 and 15. The setters replace the whole matrix, whereas Scale,
 * Translate and MultiplyInPlace multiply on the right, so the added step acts on a point before
 * the existing ones. There are two inverses: a pivoted elimination for general matrices and a
 * shorter cofactor form for those whose bottom row is 0, 0, 0, 1.
 */
#include "foundation/math/Matrix4x4.h"

#include <cmath>
#include <cstring>

#include "foundation/math/MathConstants.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/math/VertexKernels.h"

Matrix4x4f::Matrix4x4f(const float data[16])
{
    // The source must be in the same column-by-column order; nothing is transposed.
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    // One copy of a constant: a loop that picks each element by its index costs ten times more,
    // and every default transform record and texture matrix of a frame starts here.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m_Data, kIdentity, sizeof(kIdentity));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    // The conversion writes all 16 elements, with zero translation, so the position has to be
    // stored after it.
    QuaternionToMatrix4x4(q, *this);
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    // Scaling column 0 by s.x, column 1 by s.y and column 2 by s.z gives rotation times scale: a
    // point is scaled along its own axes, then rotated, then moved. The position is stored
    // afterwards and so is not scaled.
    for (int r = 0; r < 3; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The conjugate of a unit quaternion is the inverse rotation. Translate multiplies on the
    // right, so a point first has pos subtracted and is then rotated back, which takes pos itself
    // to the origin. Writing -pos straight into elements 12 to 14 would skip that rotation.
    QuaternionToMatrix4x4(Conjugate(q), *this);
    Translate(-pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetRows(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    // With the axes as rows, transforming a vector yields its dot products with x, y and z.
    for (int c = 0; c < 3; ++c)
    {
        m_Data[c * 4 + 0] = x[c];
        m_Data[c * 4 + 1] = y[c];
        m_Data[c * 4 + 2] = z[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // The inverse of an orthonormal matrix is its transpose, so storing the axes as rows inverts
    // the matrix that has them as columns. This holds only for perpendicular axes of unit length.
    return SetRows(x, y, z);
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                           const Vector3f& z)
{
    // The position is handled as a fourth column, and the bottom row 0, 0, 0, 1 is completed in
    // the same pass.
    const Vector3f* columns[4] = { &x, &y, &z, &pos };
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = columns[c]->x;
        m_Data[c * 4 + 1] = columns[c]->y;
        m_Data[c * 4 + 2] = columns[c]->z;
        m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    return SetPositionAndAxes(pos, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in degrees, and half of it is converted to radians. 90 gives
    // π/4 and a cotangent of 1.
    float half = fovY * 0.5f / 360.0f * 2.0f * kPI;
    float cotan = std::cos(half) / std::sin(half);
    SetPerspectiveCotan(cotan, zNear, zFar);
    // This must follow SetPerspectiveCotan, which writes the same cotangent to both axes.
    m_Data[0] = cotan / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotan, float zNear, float zFar)
{
    for (float& e : m_Data)
        e = 0.0f;
    // Element 11 puts -z into w, so the view looks along -z, and after the division by w the depth
    // runs from -1 at zNear to 1 at zFar. With zNear 1 and zFar 3, elements 10 and 14 are -2 and
    // -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3. Equal distances would divide by zero.
    float depth = zNear - zFar;
    m_Data[0] = cotan;
    m_Data[5] = cotan;
    m_Data[10] = (zNear + zFar) / depth;
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / depth;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    for (float& e : m_Data)
        e = 0.0f;
    // Each range is mapped onto -1..1, with z = -zNear going to -1 and z = -zFar to 1. With left 0
    // and right 4 the scale is 0.5 and the offset -1, so x = 4 lands on 1. The two bounds of each
    // pair must differ.
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            m_Data[c * 4 + r] = m.Get(r, c);
        m_Data[c * 4 + 3] = 0.0f;
    }
    // The added row and column are those of the identity, so the 3×3 part keeps its determinant
    // and its inverse.
    m_Data[12] = 0.0f;
    m_Data[13] = 0.0f;
    m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, so this is a true product also for a projection matrix. Column 3
    // stays, since the scale acts before the translation.
    for (int r = 0; r < 4; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Column 3 becomes this matrix times (t, 1). Each row reads only its own old element of that
    // column, so the update can be done in place.
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] = ((Get(r, 0) * t.x + Get(r, 1) * t.y) + Get(r, 2) * t.z) + Get(r, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Only pairs above the diagonal are visited; a pass over all elements would swap each pair
    // twice and restore the original.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
        {
            float tmp = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = tmp;
        }
    return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    // The separate product keeps both operands intact until the multiplication is finished, also
    // when other is this matrix.
    Matrix4x4f product;
    MultiplyMatrices4x4(this, &other, &product);
    CopyMatrix4x4(&product, this);
    return *this;
}

namespace
{
// The 24 permutations of (0, 1, 2, 3) with their signs: the determinant is the sum over them of
// sign · m(0, p0)·m(1, p1)·m(2, p2)·m(3, p3).
struct Permutation
{
    // column[r] is the column taken from row r; sign is 1 for an even number of swaps and -1 for
    // an odd one. { 1, 0, 2, 3 } is one swap away from the identity order, hence -1.
    signed char column[4];
    signed char sign;
};

constexpr Permutation kPermutations[24] = {
    { { 0, 1, 2, 3 }, 1 },  { { 0, 1, 3, 2 }, -1 }, { { 0, 2, 1, 3 }, -1 }, { { 0, 2, 3, 1 }, 1 },
    { { 0, 3, 1, 2 }, 1 },  { { 0, 3, 2, 1 }, -1 }, { { 1, 0, 2, 3 }, -1 }, { { 1, 0, 3, 2 }, 1 },
    { { 1, 2, 0, 3 }, 1 },  { { 1, 2, 3, 0 }, -1 }, { { 1, 3, 0, 2 }, -1 }, { { 1, 3, 2, 0 }, 1 },
    { { 2, 0, 1, 3 }, 1 },  { { 2, 0, 3, 1 }, -1 }, { { 2, 1, 0, 3 }, -1 }, { { 2, 1, 3, 0 }, 1 },
    { { 2, 3, 0, 1 }, 1 },  { { 2, 3, 1, 0 }, -1 }, { { 3, 0, 1, 2 }, -1 }, { { 3, 0, 2, 1 }, 1 },
    { { 3, 1, 0, 2 }, 1 },  { { 3, 1, 2, 0 }, -1 }, { { 3, 2, 0, 1 }, -1 }, { { 3, 2, 1, 0 }, 1 },
};
}  // namespace

double Matrix4x4f::GetDeterminant() const
{
    // Products and sum are kept in double to lose less when large terms cancel. For the identity
    // only the first permutation has no zero factor, giving 1.
    double sum = 0.0;
    for (const Permutation& p : kPermutations)
    {
        double product = (double)Get(0, p.column[0]) * (double)Get(1, p.column[1]) * (double)Get(2, p.column[2]) *
                         (double)Get(3, p.column[3]);
        sum += p.sign > 0 ? product : -product;
    }
    return sum;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    // The same formulas as QuaternionToMatrix3x3, with the columns four elements apart. q has to
    // be of unit length for a pure rotation; an all-zero q gives the identity, because every
    // product vanishes.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m_Data[0] = 1.0f - 2.0f * (y * y + z * z);
    out.m_Data[1] = 2.0f * (x * y + z * w);
    out.m_Data[2] = 2.0f * (x * z - y * w);
    out.m_Data[3] = 0.0f;
    out.m_Data[4] = 2.0f * (x * y - z * w);
    out.m_Data[5] = 1.0f - 2.0f * (x * x + z * z);
    out.m_Data[6] = 2.0f * (y * z + x * w);
    out.m_Data[7] = 0.0f;
    out.m_Data[8] = 2.0f * (x * z + y * w);
    out.m_Data[9] = 2.0f * (y * z - x * w);
    out.m_Data[10] = 1.0f - 2.0f * (x * x + y * y);
    out.m_Data[11] = 0.0f;
    out.m_Data[12] = 0.0f;
    out.m_Data[13] = 0.0f;
    out.m_Data[14] = 0.0f;
    out.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out)
{
    // Only the upper-left 3×3 part is used. Scale is not divided out first, so its columns should
    // have unit length.
    MatrixToQuaternion(Matrix3x3f(m), out);
}

bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Four working rows: row i of the input, then row i of the identity. The input is fully
    // copied before out is touched, so in and out may be the same matrix.
    float work[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            work[i][j] = in.Get(i, j);
            work[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    float* row[4] = { work[0], work[1], work[2], work[3] };

    // Zeros replace whatever out held before; Matrix3x3f::Invert passes them on to its own caller.
    auto fail = [&out]() {
        for (float& e : out.m_Data)
            e = 0.0f;
        return false;
    };
    // Moves the largest |row[k][column]| of rows first..3 up to row first by adjacent swaps
    // from the bottom (strict comparisons, so ties keep the upper row).
    auto pivot = [&row](int first, int column) {
        // Only the row pointers move, not the data. From row 1, the values 1, 3, 2 become 3, 1, 2:
        // the lowest pair stays, then 3 passes 1.
        for (int k = 3; k > first; --k)
            if (std::fabs(row[k][column]) > std::fabs(row[k - 1][column]))
                std::swap(row[k], row[k - 1]);
    };
    // Removes column `column` from the rows below row `column`. Right-hand entries of the pivot
    // row that are 0 are skipped (they leave the target unchanged) except in the last step.
    auto eliminate = [&row](int column, bool skipZeroRight) {
        const float* p = row[column];
        for (int i = column + 1; i < 4; ++i)
        {
            // The eliminated entry itself is not set to zero: the inner loop starts one column
            // further right, and no later step reads entries below the diagonal.
            float m = row[i][column] / p[column];
            for (int j = column + 1; j < 8; ++j)
            {
                if (skipZeroRight && j >= 4 && p[j] == 0.0f)
                    continue;
                row[i][j] -= m * p[j];
            }
        }
    };

    pivot(0, 0);
    // With finite input, a zero left after the pivot search means that the column is zero from
    // this row down, so there is no inverse. The test is exact, so a nearly singular matrix is
    // still inverted.
    if (row[0][0] == 0.0f)
        return fail();
    eliminate(0, true);

    pivot(1, 1);
    if (row[1][1] == 0.0f)
        return fail();
    eliminate(1, true);

    pivot(2, 2);
    if (row[2][2] == 0.0f)
        return fail();
    eliminate(2, false);

    // A single row remains here, so there is nothing to choose a pivot from.
    if (row[3][3] == 0.0f)
        return fail();

    // Back substitution: row i's right half loses the solved rows below it (times row i's own
    // entries in those columns), then is scaled by the reciprocal of its pivot.
    for (int i = 3; i >= 0; --i)
    {
        float* r = row[i];
        for (int k = 3; k > i; --k)
        {
            float m = r[k];
            for (int j = 4; j < 8; ++j)
                r[j] -= row[k][j] * m;
        }
        // The zero tests above guarantee a non-zero divisor in each row.
        float s = 1.0f / r[i];
        for (int j = 4; j < 8; ++j)
            r[j] *= s;
    }

    // Rows are read through the swapped pointers, not from work directly, because the right halves
    // form the inverse only in pivot order.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = row[i][4 + c];
    return true;
}

bool InvertMatrix3DAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    // The bottom row of in is never read; it is taken to be 0, 0, 0, 1.
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);

    // The six products of the 3×3 determinant, summed by sign so that cancellation happens once.
    const float products[6] = { m00 * m11 * m22, m10 * m21 * m02, m01 * m12 * m20,
                                -m20 * m11 * m02, -m10 * m01 * m22, -m00 * m21 * m12 };
    float positive = 0.0f, negative = 0.0f;
    for (float p : products)
    {
        if (p >= 0.0f)
            positive += p;
        else
            negative += p;
    }
    float det = positive + negative;

    // The limit is absolute, at a determinant of about 3.2e-13 in size. A uniform scale of 0.00001
    // has determinant 1e-15 and is refused here, although InvertMatrix4x4Full would invert it.
    if ((double)(det * det) < 1e-25)
    {
        for (float& e : out.m_Data)
            e = 0.0f;
        return false;
    }

    // Everything is read into locals before out is written, so in and out may be one matrix.
    float invDet = 1.0f / det;
    float r[3][3];
    // Each entry is the signed cofactor of the mirrored element, divided by the determinant.
    r[0][0] = (m11 * m22 - m21 * m12) * invDet;
    r[0][1] = -(m01 * m22 - m21 * m02) * invDet;
    r[0][2] = (m01 * m12 - m11 * m02) * invDet;
    r[1][0] = -(m10 * m22 - m20 * m12) * invDet;
    r[1][1] = (m00 * m22 - m20 * m02) * invDet;
    r[1][2] = -(m00 * m12 - m10 * m02) * invDet;
    r[2][0] = (m10 * m21 - m20 * m11) * invDet;
    r[2][1] = -(m00 * m21 - m20 * m01) * invDet;
    r[2][2] = (m00 * m11 - m10 * m01) * invDet;
    const float tx = in.m_Data[12], ty = in.m_Data[13], tz = in.m_Data[14];

    for (int i = 0; i < 3; ++i)
    {
        for (int c = 0; c < 3; ++c)
            out.Get(i, c) = r[i][c];
        // The new translation is the old one taken through the inverted 3×3 part and negated. With
        // scale 2 and translation (4, 0, 0) it is -(0.5 · 4) = -2, so x = 4 returns to 0.
        out.Get(i, 3) = -(r[i][0] * tx + r[i][1] * ty + r[i][2] * tz);
        out.Get(3, i) = 0.0f;
    }
    out.Get(3, 3) = 1.0f;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    // The local result allows out to be lhs or rhs. The bottom rows of both inputs are ignored and
    // treated as 0, 0, 0, 1.
    Matrix4x4f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) + lhs.Get(r, 2) * rhs.Get(2, c);
        result.Get(r, 3) =
            lhs.Get(r, 3) + (lhs.Get(r, 0) * rhs.Get(0, 3) + lhs.Get(r, 1) * rhs.Get(1, 3) + lhs.Get(r, 2) * rhs.Get(2, 3));
    }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The negated comparison makes a NaN element count as a difference. The bound is strict, so a
    // tolerance of 0 rejects even identical matrices.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < tolerance))
            return false;
    return true;
}

int ClassifyMatrixScale(const Matrix4x4f& m, float& outScale, float epsilon)
{
    outScale = 1.0f;
    float lengths[3];
    // For a matrix built as rotation times scale, the column lengths are the sizes of the scale
    // factors; their signs are lost, so mirroring goes undetected.
    for (int c = 0; c < 3; ++c)
        lengths[c] = std::sqrt(m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c));
    float minLength = std::fmin(std::fmin(lengths[0], lengths[1]), lengths[2]);
    float maxLength = std::fmax(std::fmax(lengths[0], lengths[1]), lengths[2]);

    double eps = epsilon;
    // With epsilon 0.01, lengths 1, 1, 1 mean no scale, 2, 2, 2 a uniform scale of 2, and 1, 1, 2
    // a non-uniform one.
    if ((double)minLength >= 1.0 - eps && (double)maxLength <= 1.0 + eps)
        return kNoScaleTransform;
    // This has to precede the division by minLength. A matrix with three zero columns therefore
    // also counts as non-uniform.
    if (minLength == 0.0f)
        return kNonUniformScaleTransform;
    if ((double)(maxLength / minLength) < 1.0 + eps)
    {
        outScale = minLength;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

namespace
{
// One loop serves the four public functions, with Translate choosing at compile time between
// MultiplyPoint3 and MultiplyVector3. Copying through memcpy puts no alignment demand on the
// strides. Each vector is read completely before its result is written, so a buffer can be
// transformed in place with equal strides. A count of 0 or less does nothing.
template <bool Translate>
inline void TransformPointsStridedImpl(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                       int count)
{
    const unsigned char* src = (const unsigned char*)in;
    unsigned char* dst = (unsigned char*)out;
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f p;
        std::memcpy(&p, src, sizeof(p));
        Vector3f r = Translate ? m.MultiplyPoint3(p) : m.MultiplyVector3(p);
        std::memcpy(dst, &r, sizeof(r));
    }
}
}  // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPointsStridedImpl<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPointsStridedImpl<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPointsStrided3x3(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    // Strides are in bytes from one vector's start to the next; output bytes between vectors are
    // left as they were.
    TransformPointsStridedImpl<false>(m, in, inStride, out, outStride, count);
}

void TransformPointsStrided3x4(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    TransformPointsStridedImpl<true>(m, in, inStride, out, outStride, count);
}
