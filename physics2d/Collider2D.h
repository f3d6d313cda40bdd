#pragma once

#include <vector>

#include "core/Behaviour.h"
#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "physics2d/PhysicsMaterial2D.h"

#include <box2d/b2_polygon_shape.h>

class b2Body;
class b2Fixture;
struct b2FixtureDef;
class Rigidbody2D;
class Transform;

// The base of the 2D colliders (class 53, abstract). Its fixtures hang on the body of the
// Rigidbody2D of its own game object, else of the nearest ancestor with one, else on the world's
// static ground body; a derived class supplies the shapes in that body's space (Create). The
// collider has fixtures only while its game object is active in the hierarchy and it is enabled.
// Main thread only.
class Collider2D : public Quarn::Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(Collider2D, Quarn::Behaviour)

    Collider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    ~Collider2D() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Collider2D)

    static void InitializeClass();

    // Destroys the fixtures, then builds them anew when the game object is active.
    virtual void Create() = 0;

    // Create when active and enabled, else DestroyFixtures.
    void Recreate();
    void DestroyFixtures();
    // The body and the matrix from the collider's unscaled local space into that body's space.
    b2Body* GetBodyAndMatrix(Matrix4x4f& matrix);
    // One fixture per shape (or one of the definition's shape when shapes is null).
    bool CreateFixtures(b2FixtureDef& definition, b2Body* body, const std::vector<b2Shape*>* shapes);
    Rigidbody2D* GetAttachedRigidbody() const;
    bool OverlapPoint(const Vector2f& point);
    void OnTransformChanged(int flags);

    void SetSharedMaterial(PhysicsMaterial2D* material);
    PhysicsMaterial2D* GetSharedMaterial() const { return m_Material.Dereference(); }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    bool IsOnGroundBody() const { return m_OnGroundBody; }
    Transform* GetTransformPtr() const;

protected:
    // The shared first steps of Create: the fixtures destroyed; false unless the game object is
    // active; else the body, the matrix and the lossy scale.
    bool BeginCreate(b2Body*& body, Matrix4x4f& matrix, Vector3f& scale);
    // A fixture definition with the defaults the shape classes start from.
    static void InitDefinition(b2FixtureDef& definition);

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;

private:
    void StoreTransformState();

    bool m_OnGroundBody = false;
    std::vector<b2Fixture*> m_Fixtures;
    Vector3f m_CachedPosition;
    Quaternionf m_CachedRotation;
    bool m_CacheValid = false;
};

// An oriented rectangle (class 61).
class BoxCollider2D : public Collider2D
{
public:
    QUARN_CLASS_PREAMBLE(BoxCollider2D, Collider2D)
    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(BoxCollider2D)
    void Create() override;

    void SetSize(const Vector2f& size);
    void SetCenter(const Vector2f& center);
    const Vector2f& GetSize() const { return m_Size; }
    const Vector2f& GetCenter() const { return m_Center; }

private:
    Vector2f m_Size = Vector2f(1, 1);
    Vector2f m_Center = Vector2f(0, 0);
};

// A circle (class 58).
class CircleCollider2D : public Collider2D
{
public:
    // The 2D module registers this class itself, with its code (as the audio module does its own).
    static constexpr int kClassID = 58;
    typedef Collider2D Super;
    CircleCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(CircleCollider2D)
    void Create() override;

    // Radius clamped to [1e-4, 1e6] (not finite: 0.5) / centre in local space (not finite: the
    // origin); either rebuilds the collider when the value changes.
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector2f& center);
    const Vector2f& GetCenter() const { return m_Center; }

private:
    float m_Radius = 0.5f;
    Vector2f m_Center = Vector2f(0, 0);
};

// An open chain of segments (class 68): one two-sided edge fixture per segment.
class EdgeCollider2D : public Collider2D
{
public:
    QUARN_CLASS_PREAMBLE(EdgeCollider2D, Collider2D)
    EdgeCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(EdgeCollider2D)
    void Create() override;

    // False (nothing changes) for fewer than 2 points; else replaces the points and rebuilds.
    bool SetPoints(const Vector2f* points, size_t count);
    const std::vector<Vector2f>& GetPoints() const { return m_Points; }

private:
    std::vector<Vector2f> m_Points;
};

// The closed paths of a polygon collider, in the collider's local space ("Polygon2D" in files).
struct PolygonPaths2D
{
    std::vector<std::vector<Vector2f>> paths;

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
};

// The base of the colliders built from closed paths (class 69, abstract): the paths are
// tessellated together (odd winding) into convex pieces of at most 8 vertices, one fixture each.
class PolygonColliderBase2D : public Collider2D
{
public:
    QUARN_CLASS_PREAMBLE(PolygonColliderBase2D, Collider2D)
    PolygonColliderBase2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Create() override;
    virtual const PolygonPaths2D& GetPolygon() const = 0;
};

// A collider of one or more closed paths (class 60).
class PolygonCollider2D : public PolygonColliderBase2D
{
public:
    QUARN_CLASS_PREAMBLE(PolygonCollider2D, PolygonColliderBase2D)
    PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(PolygonCollider2D)
    const PolygonPaths2D& GetPolygon() const override { return m_Poly; }
    PolygonPaths2D& GetPolygonForEdit() { return m_Poly; }

private:
    PolygonPaths2D m_Poly;
};

// Replaces the polygon by one path of count points on the ellipse, the first straight above the
// centre, running clockwise.
void MakeRegularPolygon2D(int count, float radiusX, float radiusY, float centreX, float centreY, PolygonPaths2D& polygon);

// The convex shapes of paths mapped by the matrix after the scale; every shape passed the checks
// Box2D's polygon set-up needs. Empty when no piece is valid.
std::vector<b2PolygonShape> DecomposePolygon2D(const PolygonPaths2D& polygon, const Matrix4x4f& matrix,
                                                      const Vector3f& scale);
// Whether Box2D accepts the vertices as one convex polygon (3 to 8 vertices, a hull of at least 3
// with edges longer than 2^-23 and an area above 2^-23).
bool IsValidPolygonPiece2D(const Vector2f* vertices, int count);
// Whether a rigid body can take the shape: its inertia about its own centre stays above the
// float rounding of the body's parallel-axis term at its distance from the body's origin.
bool ShapeKeepsInertia2D(const b2Shape& shape);

template <class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}

template <class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

template <class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Poly, "m_Poly");
}
