#pragma once

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

class Matrix4x4f;

// A 3×3 float matrix, column-major: element (row r, column c) at index c·3 + r. Points are column
// vectors (p' = M·p). The default constructor leaves the elements uninitialised.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    explicit Matrix3x3f(const Matrix4x4f& m) { FromMatrix4x4(m); }

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    // The upper-left 3×3 of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    // Rows x, y, z.
    Matrix3x3f& SetRows(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Diagonal s.
    Matrix3x3f& SetScale(const Vector3f& s);
    // The rotation that turns unit vector from onto unit vector to; opposite directions give a
    // half turn about an axis perpendicular to from.
    Matrix3x3f& SetRotationBetween(const Vector3f& from, const Vector3f& to);

    // Inverts in place. On false (singular matrix) every element becomes 0.
    bool Invert();
    // Inverts, then transposes; the transpose is done also when the inverse fails (the result is
    // then all zeros). Returns the inverse's result.
    bool InvertTranspose();
    // M = M·other.
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
};

// The rotation matrix of q, which is not normalised first.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);

// The quaternion of a rotation matrix, always normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// Euler angles (see EulerToQuaternion) of a rotation matrix, each wrapped into
// [-0.0001, 2π - 0.0001]. Returns false in the two gimbal cases (|m(1,2)| ≥ 0.999), where z is 0
// and the remaining freedom is folded into y.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out);

// The frame looking along view: columns x, y, z with z = view normalised and x = up × z
// normalised. Returns false with out = identity when view or up × view is shorter than
// kVectorEpsilon; returns false and leaves out unwritten when the frame is not orthonormal to 1e-6.
bool LookDirectionToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
