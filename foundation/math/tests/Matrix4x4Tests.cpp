/*
 * Checks the 4×4 matrix builders, products, inverses, scale classification and point transforms.
 * Storage is column-major and vectors are columns, so in a product the right factor acts first and
 * elements 12 to 14 hold the translation. Product, built on MultiplyMatrices4x4, is the yardstick
 * for the composed builders and for the affine product, and multiplying back to identity checks
 * the inverses. Several tests repeat a call with the output aliasing an input and demand the same
 * result at tolerance 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/math/MathConstants.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/VertexKernels.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// Takes the generator by reference so that successive calls give different matrices. Scales from
// 0.5 to 3 keep the determinant at about 0.125 or more, so the result can be inverted.
Matrix4x4f RandomTRS(TestRandom& random)
{
    Matrix4x4f m;
    return m.SetTRS(random.Vector(-10, 10), random.Rotation(), random.Vector(0.5f, 3.0f));
}

// Compares exactly: negative zero passes, NaN does not.
bool IsAllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != 0.0f)
            return false;
    return true;
}
}  // namespace

TEST(Matrix4x4, PerspectiveUsesGLClipSpace)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // Element 11 makes clip w equal to -z, so points in front of the camera, which looks down -z,
    // get a positive w.
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_EQ(m[15], 0.0f);
    EXPECT_EQ(m[10], (0.3f + 1000.0f) / (0.3f - 1000.0f));
    EXPECT_EQ(m[14], 2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f));
    EXPECT_NEAR(m[5], 1.0f / std::tan(30.0f * kPI / 180.0f), 1e-5f);
    EXPECT_EQ(m[0], m[5]);
    for (int i : { 1, 2, 3, 4, 6, 7, 8, 9, 12, 13 })
        EXPECT_EQ(m[i], 0.0f) << i;

    // The near plane maps to depth -1, the far plane to +1.
    for (auto [z, expected] : { std::pair{ -0.3f, -1.0f }, std::pair{ -1000.0f, 1.0f } })
    {
        // At z = -0.3 clip z is about 0.3002 - 0.6002 = -0.3 and w is 0.3, which gives depth -1.
        float clipZ = m[10] * z + m[14];
        float clipW = m[11] * z + m[15];
        EXPECT_NEAR(clipZ / clipW, expected, 1e-4f);
    }

    // This variant takes the cotangent of the half angle directly and uses it for both axes; the
    // depth terms match those of SetPerspective.
    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(2.5f, 0.3f, 1000.0f);
    EXPECT_EQ(cotan[0], 2.5f);
    EXPECT_EQ(cotan[5], 2.5f);
    EXPECT_EQ(cotan[10], m[10]);

    // The field of view is vertical: an aspect of 2 halves the x scale and leaves y alone.
    m.SetPerspective(60.0f, 2.0f, 0.3f, 1000.0f);
    EXPECT_EQ(m[0], m[5] / 2.0f);
}

// Near and far are positive distances along -z, so the near corner has view z = -0.5. The midpoint
// (2, 1, -5.5) lands on the origin.
TEST(Matrix4x4, OrthoMapsTheBoxOntoTheClipCube)
{
    Matrix4x4f m;
    m.SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 0.5f, 10.5f);
    struct Case
    {
        Vector3f view, clip;
    } cases[] = {
        { { -2, -1, -0.5f }, { -1, -1, -1 } },
        { { 6, 3, -10.5f }, { 1, 1, 1 } },
        { { 2, 1, -5.5f }, { 0, 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(VectorNear(m.MultiplyPoint3(c.view), c.clip, 1e-6f));
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[11], 0.0f);
}

TEST(Matrix4x4, BuildersComposeAsColumnVectorProducts)
{
    TestRandom random(7);
    // Unequal scales, one of them negative, make a wrong factor order show up in the products.
    const Vector3f pos(1, -2, 3), s(2, 0.5f, -1.5f);
    const Quaternionf q = random.Rotation();

    Matrix4x4f t, r, sc, trs;
    t.SetTranslate(pos);
    QuaternionToMatrix4x4(q, r);
    sc.SetScale(s);
    trs.SetTRS(pos, q, s);
    EXPECT_TRUE(MatrixNear(trs, Product(Product(t, r), sc), 1e-6f));

    Matrix4x4f tr, trInverse;
    tr.SetTR(pos, q);
    EXPECT_TRUE(MatrixNear(tr, Product(t, r), 1e-6f));
    // The inverse undoes the translation first and the rotation second, so it is not simply a
    // builder call with negated inputs.
    trInverse.SetTRInverse(pos, q);
    EXPECT_TRUE(MatrixNear(Product(trInverse, tr), Identity4x4(), 1e-5f));

    // Scale and Translate multiply from the right.
    Matrix4x4f scaled = trs;
    scaled.Scale(Vector3f(3, 4, 5));
    EXPECT_TRUE(MatrixNear(scaled, Product(trs, Matrix4x4f().SetScale(Vector3f(3, 4, 5))), 1e-5f));
    Matrix4x4f translated = trs;
    translated.Translate(Vector3f(-1, 2, 7));
    EXPECT_TRUE(MatrixNear(translated, Product(trs, Matrix4x4f().SetTranslate(Vector3f(-1, 2, 7))), 1e-5f));

    Matrix4x4f squared = trs;
    // Reads and writes the same matrix, so the routine has to keep the old elements until they are
    // no longer needed.
    squared.MultiplyInPlace(squared);
    EXPECT_TRUE(MatrixNear(squared, Product(trs, trs), 0.0f));

    Matrix4x4f transposed = trs;
    transposed.Transpose();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(transposed.Get(row, col), trs.Get(col, row));
}

TEST(Matrix4x4, AxesBuildersPlaceColumnsAndRows)
{
    // A right-handed orthonormal basis (x × y = z), a quarter turn about y. Its entries are 0 and
    // ±1, so the products below are exact and tolerance 0 holds.
    const Vector3f x(0, 0, -1), y(0, 1, 0), z(1, 0, 0), pos(4, 5, 6);
    Matrix4x4f axes, basis, rows, inverse;
    axes.SetPositionAndAxes(pos, x, y, z);
    basis.SetPositionAndOrthoNormalBasis(pos, x, y, z);
    EXPECT_TRUE(MatrixNear(axes, basis, 0.0f));
    EXPECT_EQ(axes.GetAxisX(), x);
    EXPECT_EQ(axes.GetAxisZ(), z);
    EXPECT_EQ(axes.GetPosition(), pos);
    EXPECT_EQ(axes[3], 0.0f);
    EXPECT_EQ(axes[15], 1.0f);

    rows.SetRows(x, y, z);
    // For an orthonormal basis the inverse is the transpose, hence the axes appear as rows.
    inverse.SetOrthoNormalBasisInverse(x, y, z);
    EXPECT_TRUE(MatrixNear(rows, inverse, 0.0f));
    Matrix4x4f rotation;
    rotation.SetPositionAndAxes(Vector3f(), x, y, z);
    EXPECT_TRUE(MatrixNear(Product(inverse, rotation), Identity4x4(), 0.0f));

    Matrix3x3f m3;
    m3.SetRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    Matrix4x4f wide(m3);
    // Row (1, 2, 3) ends up in elements 0, 4 and 8; widening fills the rest from the identity.
    const float expected[16] = { 1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1 };
    EXPECT_TRUE(MatrixNear(wide, Matrix4x4f(expected), 0.0f));
}

TEST(Matrix4x4, DeterminantIsTheFullExpansionInDouble)
{
    Matrix4x4f diagonal;
    diagonal.SetScale(Vector3f(2, 3, 4));
    // Leaves the affine form on purpose: the upper 3×3 block alone would give 24, the full
    // expansion gives 24 · 5 = 120.
    diagonal[15] = 5;
    EXPECT_EQ(diagonal.GetDeterminant(), 120.0);

    // Swapping two rows of the identity flips the sign.
    const float swapped[16] = { 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    EXPECT_EQ(Matrix4x4f(swapped).GetDeterminant(), -1.0);

    // A general matrix against a hand-computed value.
    const float general[16] = { 3, 2, 0, 1, 4, 0, 1, 2, 3, 0, 2, 1, 9, 2, 3, 1 };
    EXPECT_EQ(Matrix4x4f(general).GetDeterminant(), 24.0);

    // Products are taken in double: these elements overflow a float product.
    Matrix4x4f large;
    large.SetScale(Vector3f(1e20f, 1e20f, 1e-20f));
    // The factors are cast before multiplying because 1e20f is not exactly 1e20, and the first two
    // multiply to about 1e40, beyond the float range.
    EXPECT_DOUBLE_EQ(large.GetDeterminant(), (double)1e20f * (double)1e20f * (double)1e-20f);
}

TEST(Matrix4x4, FullInverseInvertsAndMayWorkInPlace)
{
    TestRandom random(11);
    Matrix4x4f projection;
    projection.SetPerspective(75.0f, 1.5f, 0.1f, 100.0f);
    const float permutation[16] = { 0, 0, 1, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 4 };  // needs every pivot swap
    // Projections are included because their bottom row is not (0, 0, 0, 1), which the affine
    // inverse could not handle.
    const Matrix4x4f inputs[] = { RandomTRS(random), RandomTRS(random), projection,
                                  Product(projection, RandomTRS(random)), Matrix4x4f(permutation) };
    for (const Matrix4x4f& m : inputs)
    {
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
        EXPECT_TRUE(MatrixNear(Product(m, inverse), Identity4x4(), 1e-4f));

        Matrix4x4f inPlace = m;
        ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
        EXPECT_TRUE(MatrixNear(inPlace, inverse, 0.0f));
    }
}

TEST(Matrix4x4, FullInverseOfSingularMatrixIsZeroAndFalse)
{
    Matrix4x4f zeroColumn;
    // The zero y scale clears a whole column, so no pivot can be found for it.
    zeroColumn.SetTRS(Vector3f(1, 2, 3), Quaternionf(), Vector3f(1, 0, 1));
    Matrix4x4f out;
    out.SetIdentity();
    EXPECT_FALSE(InvertMatrix4x4Full(zeroColumn, out));
    EXPECT_TRUE(IsAllZero(out));

    // When called in place, a failure also wipes the input, so a caller who still needs the matrix
    // must pass a separate output.
    EXPECT_FALSE(InvertMatrix4x4Full(zeroColumn, zeroColumn));
    EXPECT_TRUE(IsAllZero(zeroColumn));
}

TEST(Matrix4x4, AffineInverseMatchesFullInverseAndIsAliasSafe)
{
    TestRandom random(3);
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f m = RandomTRS(random);
        Matrix4x4f affine, full;
        ASSERT_TRUE(InvertMatrix3DAffine(m, affine));
        ASSERT_TRUE(InvertMatrix4x4Full(m, full));
        EXPECT_TRUE(MatrixNear(affine, full, 1e-4f));
        // The bottom row must be exact, not just close as the comparison above allows.
        EXPECT_EQ(affine[3], 0.0f);
        EXPECT_EQ(affine[7], 0.0f);
        EXPECT_EQ(affine[11], 0.0f);
        EXPECT_EQ(affine[15], 1.0f);

        Matrix4x4f inPlace = m;
        ASSERT_TRUE(InvertMatrix3DAffine(inPlace, inPlace));
        EXPECT_TRUE(MatrixNear(inPlace, affine, 0.0f));
    }
}

// The limit lies between determinants 1e-13 and 1e-12. It applies to the product of the scales, so
// small but regular scales can fail too: 1e-5 on each axis gives 1e-15.
TEST(Matrix4x4, AffineInverseFailsBelowTheDeterminantThreshold)
{
    struct Case
    {
        Vector3f scale;  // the 3×3 determinant is the product of the three
        bool invertible;
    } cases[] = { { { 1e-12f, 1, 1 }, true }, { { 1e-13f, 1, 1 }, false }, { { 1, 0, 1 }, false } };
    for (const Case& c : cases)
    {
        Matrix4x4f m, out;
        m.SetTRS(Vector3f(5, 6, 7), EulerToQuaternion(Vector3f(0.5f, 0, 0)), c.scale);
        out.SetIdentity();
        EXPECT_EQ(InvertMatrix3DAffine(m, out), c.invertible) << c.scale;
        EXPECT_EQ(IsAllZero(out), !c.invertible) << c.scale;
    }
}

TEST(Matrix4x4, AffineProductMatchesFullProduct)
{
    TestRandom random(5);
    Matrix4x4f a = RandomTRS(random), b = RandomTRS(random);
    Matrix4x4f expected = Product(a, b);
    // The bottom rows are not read.
    a[3] = a[7] = 99.0f;
    // The expected product was taken before these values went in, so any use of them would throw
    // the result far off.
    b[11] = b[15] = -99.0f;
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(MatrixNear(out, expected, 1e-4f));

    // The output overwrites the left factor; the bottom row of a, still holding 99, must be
    // replaced as well.
    MultiplyMatrices3x4(a, b, a);
    EXPECT_TRUE(MatrixNear(a, out, 0.0f));
}

TEST(Matrix4x4, CompareApproximatelyUsesStrictTolerance)
{
    Matrix4x4f a = Identity4x4(), b = Identity4x4();
    // 0.25 is exact in binary, so the difference equals the tolerance and only a strict comparison
    // rejects it.
    b[9] = 0.25f;
    EXPECT_FALSE(CompareMatricesApproximately(a, b, 0.25f));
    EXPECT_TRUE(CompareMatricesApproximately(a, b, 0.2501f));
}

// Classification goes by the lengths of the axes, so the mirrored scale (-3, 3, 3) is uniform with
// factor 3. Zero scale is reported as non-uniform, and outScale is 1 wherever the kind is not
// uniform.
TEST(Matrix4x4, ClassifyScaleTable)
{
    struct Case
    {
        Vector3f scale;
        int kind;
        float outScale;
    } cases[] = {
        { { 1, 1, 1 }, kNoScaleTransform, 1.0f },
        { { 1.000001f, 0.999999f, 1 }, kNoScaleTransform, 1.0f },
        { { 2, 2, 2 }, kUniformScaleTransform, 2.0f },
        { { -3, 3, 3 }, kUniformScaleTransform, 3.0f },
        { { 1, 2, 1 }, kNonUniformScaleTransform, 1.0f },
        { { 0, 0, 0 }, kNonUniformScaleTransform, 1.0f },
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(9, 9, 9), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), c.scale);
        // A scale is never negative here, so -1 reveals an output that was not written.
        float outScale = -1.0f;
        EXPECT_EQ(ClassifyMatrixScale(m, outScale, 1e-5f), c.kind) << c.scale;
        EXPECT_NEAR(outScale, c.outScale, 1e-5f) << c.scale;
    }
}

TEST(Matrix4x4, TransformPointsHonourCountAndStrides)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.4f, -0.2f, 1.0f)), Vector3f(2, 2, 2));
    const Vector3f in[3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 3, -4, 5 } };

    Vector3f out[3] = {};
    // Zero and negative counts must write nothing, which leaves out at its zeros.
    TransformPoints3x4(m, in, out, 0);
    TransformPoints3x4(m, in, out, -5);
    TransformPoints3x3(m, in, out, 0);
    for (const Vector3f& v : out)
        EXPECT_EQ(v, Vector3f());

    TransformPoints3x4(m, in, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], m.MultiplyPoint3(in[i]));
    // The 3×3 form ignores the translation, as for directions.
    TransformPoints3x3(m, in, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], m.MultiplyVector3(in[i]));

    // Strided: points every 20 bytes in, every 16 bytes out; the bytes between are untouched.
    float src[15] = {}, dst[12];
    // Marks the destination so that writes into the gaps show up; the fourth float of each 16-byte
    // step is compared as raw bits.
    std::memset(dst, 0x7f, sizeof(dst));
    for (int i = 0; i < 3; ++i)
        std::memcpy(src + i * 5, &in[i], sizeof(Vector3f));
    // Strides are in bytes while the arrays are indexed in floats: 20 bytes are the step of 5 in
    // src, 16 bytes the step of 4 in dst.
    TransformPointsStrided3x4(m, src, 20, dst, 16, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Vector3f(dst + i * 4), m.MultiplyPoint3(in[i]));
        uint32_t gap;
        std::memcpy(&gap, dst + i * 4 + 3, 4);
        EXPECT_EQ(gap, 0x7f7f7f7fu);
    }
    TransformPointsStrided3x3(m, src, 20, dst, 16, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(dst + i * 4), m.MultiplyVector3(in[i]));
}
