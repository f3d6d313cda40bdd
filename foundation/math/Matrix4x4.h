#pragma once

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

class Matrix3x3f;

// A 4×4 float matrix, column-major: element (row r, column c) at index c·4 + r. Points are column
// vectors (p' = M·p; in A·B the right factor acts first). The translation of an affine matrix is in
// elements 12, 13, 14 and its bottom row (elements 3, 7, 11, 15) is (0, 0, 0, 1). Projections use
// the OpenGL clip space (the camera looks down -z, depth near..far maps to -1..1).
// The default constructor leaves the elements uninitialised; every Set* builder overwrites all
// sixteen elements and returns the matrix.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m) { FromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // M·(p, 1) without the w divide.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // The upper 3×3 times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Matrix4x4f& SetIdentity();
    // True when every element equals the identity's exactly.
    bool IsIdentity() const
    {
        for (int i = 0; i < 16; ++i)
            if (m_Data[i] != ((i % 5) == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    }
    // Diagonal (s.x, s.y, s.z, 1).
    Matrix4x4f& SetScale(const Vector3f& s);
    // Identity with translation t.
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // Rotation of q with translation pos.
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    // T(pos)·R(q)·S(s).
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    // The inverse of SetTR(pos, q): R(q)ᵀ·T(-pos).
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    // Upper 3×3 with rows x, y, z; no translation.
    Matrix4x4f& SetRows(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // The inverse of an orthonormal basis x, y, z: the rotation whose rows are x, y, z.
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Columns x, y, z and (pos, 1).
    Matrix4x4f& SetPositionAndAxes(const Vector3f& pos, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Columns x, y, z of an orthonormal basis and (pos, 1).
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    // Perspective projection; fovY in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    // Perspective projection with elements 0 and 5 both cotan.
    Matrix4x4f& SetPerspectiveCotan(float cotan, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Upper 3×3 from m, no translation, element 15 one.
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);

    // M = M·S(s).
    Matrix4x4f& Scale(const Vector3f& s);
    // M = M·T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();
    // M = M·other (other may be this matrix).
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);

    // The determinant by the full 24-term expansion, every product and sum in double.
    double GetDeterminant() const;
};

static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

// The rotation matrix of q (not normalised first), no translation, element 15 one.
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);

// The upper-left 3×3 of m converted as MatrixToQuaternion(Matrix3x3f) does; always normalised.
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out);

// General inverse by Gauss-Jordan elimination with partial pivoting; in and out may be the same
// matrix. On a zero pivot out becomes sixteen zeros and false is returned.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);

// Inverse of an affine matrix (bottom row (0, 0, 0, 1) assumed, not read); in and out may be the
// same matrix. When the 3×3 determinant squared is below 1e-25, out becomes sixteen zeros and
// false is returned.
bool InvertMatrix3DAffine(const Matrix4x4f& in, Matrix4x4f& out);

// Affine product lhs·rhs: the bottom rows of the inputs are not read and out's bottom row is
// (0, 0, 0, 1). out may be lhs or rhs.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);

// True when |a[i] - b[i]| < tolerance for all sixteen elements.
bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance);

enum MatrixScaleKind
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

// Classifies the scale of the upper 3×3 by its column lengths. outScale is 1, or the uniform
// scale for kUniformScaleTransform.
int ClassifyMatrixScale(const Matrix4x4f& m, float& outScale, float epsilon);

// Point arrays; count ≤ 0 does nothing, strides are in bytes, in and out may be the same array.
// 3x3: out = M3·in with M3 the upper-left 3×3; 3x4: out = M3·in + translation (no w divide).
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPointsStrided3x3(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count);
void TransformPointsStrided3x4(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count);
