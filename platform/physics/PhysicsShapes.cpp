// The physics library's shapes (see PhysicsLibrary.h).
#include "platform/physics/detail/LibraryObjects.h"

// Gives callers access to one collision shape by forwarding to the data behind m_Impl. The setters
// for the group, the poses and the sizes ignore input they refuse, and otherwise store the value
// and call Changed(). A size change also calls RebuildPrimitive() between the two, and the global
// pose methods call Refresh() before they read a pose. raycast() tests this shape alone and turns
// the result into an NxRaycastHit.
NxShapeType NxShape::getType() const
{
    return m_Impl->type;
}
NxActor& NxShape::getActor() const
{
    return *m_Impl->actor;
}
NxWheelShape* NxShape::isWheel()
{
    return m_Impl->IsWheel() ? &m_Impl->shape : nullptr;
}
const NxWheelShape* NxShape::isWheel() const
{
    return m_Impl->IsWheel() ? &m_Impl->shape : nullptr;
}
void NxShape::setGroup(NxCollisionGroup group)
{
    // Groups serve as bit numbers in 32-bit masks, so 32 and above are ignored and the old group
    // stays.
    if (group < 32)
    {
        m_Impl->group = group;
        m_Impl->Changed();
    }
}
NxCollisionGroup NxShape::getGroup() const
{
    return m_Impl->group;
}
void NxShape::setFlag(NxShapeFlag flag, bool value)
{
    // Taken before the flags change, so that the two states can be compared below.
    const bool wasTrigger = m_Impl->IsTrigger();
    m_Impl->flags = value ? (m_Impl->flags | flag) : (m_Impl->flags & ~(NxU32)flag);
    // Only becoming or ceasing to be a trigger goes further; other flag changes are just stored.
    if (wasTrigger != m_Impl->IsTrigger())
    {
        // Adding (NxU32)-1 wraps around and so takes one off the scene's count: 3 becomes 2.
        m_Impl->scene->impl()->triggerShapes += wasTrigger ? (NxU32)-1 : 1u;
        m_Impl->ApplyObjectFlags();
        m_Impl->Changed();
    }
}
bool NxShape::getFlag(NxShapeFlag flag) const
{
    // True only when all bits of flag are set, should it hold more than one.
    return (m_Impl->flags & flag) == (NxU32)flag;
}
NxU32 NxShape::getFlags() const
{
    return m_Impl->flags;
}
void NxShape::setMaterial(NxMaterialIndex index)
{
    m_Impl->material = index;
}
NxMaterialIndex NxShape::getMaterial() const
{
    return m_Impl->material;
}
void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!pose.IsFinite())
        return;
    m_Impl->localPose = pose;
    m_Impl->Changed();
}
NxMat34 NxShape::getLocalPose() const
{
    return m_Impl->localPose;
}
void NxShape::setGlobalPose(const NxMat34& pose)
{
    if (!pose.IsFinite())
        return;
    // Brings actorPose up to date, as the next line derives the local pose from it.
    m_Impl->Refresh();
    // World is actor times local, so local is the actor's inverse times world: with an unrotated
    // actor at x = 10, a pose at x = 12 gives a local x of 2.
    m_Impl->localPose = Multiply(InverseRigid(m_Impl->actorPose), pose);
    m_Impl->Changed();
}
NxMat34 NxShape::getGlobalPose() const
{
    m_Impl->Refresh();
    return m_Impl->worldPose;
}
void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    float lo[3], hi[3];
    RayShapeBounds(m_Impl->Geometry(), lo, hi);
    bounds.min = NxVec3{lo[0], lo[1], lo[2]};
    bounds.max = NxVec3{hi[0], hi[1], hi[2]};
}
void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton)
{
    m_Impl->ccd = skeleton;
}
NxCCDSkeleton* NxShape::getCCDSkeleton() const
{
    return m_Impl->ccd;
}
void NxShape::setDimensions(const NxVec3& halfExtents)
{
    // Zero extents are accepted here, while setRadius() and setHeight() refuse zero.
    if (m_Impl->type != NX_SHAPE_BOX || !IsFinite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 ||
        halfExtents.z < 0)
        return;
    m_Impl->halfExtents = halfExtents;
    // Takes no arguments, so the new size has to be stored first.
    m_Impl->RebuildPrimitive();
    m_Impl->Changed();
}
NxVec3 NxShape::getDimensions() const
{
    return m_Impl->halfExtents;
}
void NxShape::setRadius(NxReal radius)
{
    // The finite check is needed beside the range check, because NaN <= 0 is false.
    if ((m_Impl->type != NX_SHAPE_SPHERE && m_Impl->type != NX_SHAPE_CAPSULE && m_Impl->type != NX_SHAPE_WHEEL) ||
        !std::isfinite(radius) || radius <= 0)
        return;
    m_Impl->radius = radius;
    m_Impl->RebuildPrimitive();
    m_Impl->Changed();
}
NxReal NxShape::getRadius() const
{
    return m_Impl->radius;
}
void NxShape::setHeight(NxReal height)
{
    if (m_Impl->type != NX_SHAPE_CAPSULE || !std::isfinite(height) || height <= 0)
        return;
    m_Impl->height = height;
    m_Impl->RebuildPrimitive();
    m_Impl->Changed();
}
NxReal NxShape::getHeight() const
{
    return m_Impl->height;
}
NxTriangleMesh* NxShape::getTriangleMesh() const
{
    return m_Impl->triangleMesh;
}
NxConvexMesh* NxShape::getConvexMesh() const
{
    return m_Impl->convexMesh;
}
NxU32 NxShape::getMeshFlags() const
{
    return m_Impl->meshFlags;
}
NxHeightField* NxShape::getHeightField() const
{
    return m_Impl->heightField;
}
NxReal NxShape::getHeightScale() const
{
    return m_Impl->heightScale;
}
NxReal NxShape::getRowScale() const
{
    return m_Impl->rowScale;
}
NxReal NxShape::getColumnScale() const
{
    return m_Impl->columnScale;
}

bool NxShape::raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const
{
    if (m_Impl->IsWheel())
        return false;  // a wheel touches the world through its own ray alone
    RayHit result;
    const bool found = m_Impl->type == NX_SHAPE_HEIGHTFIELD
                           ? RaycastShape(m_Impl->fieldGeometry, ray.orig.x, ray.orig.y, ray.orig.z, ray.dir.x, ray.dir.y,
                                          ray.dir.z, maxDist, firstHit, result)
                           : RaycastShape(m_Impl->BuildGeometry(), ray.orig.x, ray.orig.y, ray.orig.z, ray.dir.x,
                                          ray.dir.y, ray.dir.z, maxDist, firstHit, result);
    // A miss leaves hit as the caller passed it.
    if (!found)
        return false;
    // The result is read field by field, as it was written: wider loads over the just-stored
    // floats (the compiler merges neighbouring ones) would wait for the stores on every ray.
    const volatile RayHit& r = result;
    hit.shape = const_cast<NxShape*>(this);
    hit.distance = r.distance;
    hit.worldImpact = NxVec3{r.point[0], r.point[1], r.point[2]};
    hit.worldNormal = NxVec3{r.normal[0], r.normal[1], r.normal[2]};
    hit.faceID = r.face;
    hit.u = r.u;
    hit.v = r.v;
    hit.materialIndex = m_Impl->material;
    if (m_Impl->heightField != nullptr)
    {
        const NxHeightField::Impl* field = m_Impl->heightField->impl();
        // A negative onlyMaterial means that the material has to be looked up for the triangle
        // hit.
        int material = field->onlyMaterial;
        if (material < 0)
        {
            // Each cell has two triangles, the face's lowest bit telling which. With 5 columns
            // there are 4 cells per row, so face 13 is cell 6: row 1, column 2, triangle 1.
            const size_t cell = hit.faceID / 2, cellsPerRow = field->columns - 1;
            material = field->TriangleMaterial(cell / cellsPerRow, cell % cellsPerRow, (int)(hit.faceID & 1));
        }
        // The field's material fills the low 7 bits and the shape's high bits go above: high bits
        // 2 and material 5 give 261.
        hit.materialIndex = (NxMaterialIndex)((m_Impl->materialHighBits << 7) | material);
    }
    hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_DISTANCE | NX_RAYCAST_FACE_INDEX |
                NX_RAYCAST_UV | NX_RAYCAST_MATERIAL;
    return true;
}
