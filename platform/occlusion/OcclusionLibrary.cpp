/*
 * Loads a baked block of boxes and gates, checks it, and answers visibility by testing each stored
 * box against the planes of a frustum. Bytes are copied into one allocation behind a length
 * header, and the count, index and box readers return data only if OcclusionValidate accepts the
 * whole block. OcclusionQuery keeps a pointer to a bound block and a copy of the last frustum.
 * Bind therefore comes first, then QueryVisibility, whose frustum IsBoxVisible and QueryLights
 * reuse. OcclusionBuildBlob writes the same layout that the validator and readers decode.
 */
#include "platform/occlusion/OcclusionLibrary.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Only OcclusionLoadFromMemory can make a usable one, because Bytes points just past the struct
// into the same allocation. A copy of the struct would have no blob behind it. The length counts
// the blob alone, not this header.
struct OcclusionData
{
    size_t length;
    // The blob bytes follow.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

namespace
{
const uint8_t kMagic[4] = {'Q', 'O', 'C', 'C'};

// Built from single bytes, so neither the host's byte order nor the address's alignment matters:
// 1, 2, 0, 0 reads as 513. The casts come before the shifts because a top byte of 128 or more
// would not fit a signed int.
uint32_t ReadU32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

float ReadF32(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float f;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Runs the full validation on each call, boxes included; no result is cached.
bool IsValid(const OcclusionData* data)
{
    return OcclusionValidate(data) == kOcclusionValid;
}

// Does no range check, so callers compare the index with the object count first. Object 2 starts
// at 16 + 2 * 28 = 72.
const uint8_t* ObjectRecord(const OcclusionData* data, int object)
{
    return data->Bytes() + kOcclusionHeaderBytes + (size_t)object * kOcclusionObjectBytes;
}

// True when the box lies wholly behind none of the planes.
bool BoxPassesPlanes(const OcclusionFrustum& frustum, const float min[3], const float max[3])
{
    // If even the corner furthest inward is behind a plane, the whole box is. For the plane x >=
    // 0, a box from -3 to -1 is tested at -1 and fails, and one from -1 to 2 is tested at 2 and
    // passes. The test is conservative: a box outside near a frustum corner can still pass, when
    // no single plane has it wholly behind. A box that just touches a plane passes, and with no
    // planes everything does.
    for (int i = 0; i < frustum.planeCount; ++i)
    {
        const float* p = frustum.planes[i];
        // The box corner furthest along the plane's normal.
        const float x = p[0] >= 0.0f ? max[0] : min[0];
        const float y = p[1] >= 0.0f ? max[1] : min[1];
        const float z = p[2] >= 0.0f ? max[2] : min[2];
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0.0f)
            return false;
    }
    return true;
}
}

OcclusionData* OcclusionLoadFromMemory(const void* bytes, size_t length)
{
    // The limit of 1 GiB also keeps the sum of header and length from wrapping.
    if (bytes == nullptr || length == 0 || length > (size_t)1 << 30)
        return nullptr;
    void* memory = std::malloc(sizeof(OcclusionData) + length);
    if (memory == nullptr)
        return nullptr;
    // The header is constructed in malloc memory, so the block must be released through
    // OcclusionFree, not delete. The caller owns it and may drop the input bytes after this call.
    OcclusionData* data = new (memory) OcclusionData{length};
    std::memcpy(const_cast<uint8_t*>(data->Bytes()), bytes, length);
    return data;
}

int OcclusionValidate(const OcclusionData* data)
{
    // The checks run in an order that makes the next reads valid: the header must be present
    // before its fields are read, and the counts must match the length before any record is.
    if (data == nullptr || data->length < kOcclusionHeaderBytes)
        return kOcclusionTooShort;
    const uint8_t* b = data->Bytes();
    if (std::memcmp(b, kMagic, 4) != 0)
        return kOcclusionBadMagic;
    if (ReadU32(b + 4) != kOcclusionDataVersion)
        return kOcclusionBadVersion;
    const uint64_t objects = ReadU32(b + 8);
    const uint64_t gates = ReadU32(b + 12);
    // Computed in 64 bits, so counts near the 32-bit limit cannot wrap into a matching size. Two
    // objects and one gate need 16 + 56 + 4 = 76 bytes, and a single byte more or less is refused.
    const uint64_t expected = kOcclusionHeaderBytes + objects * kOcclusionObjectBytes + gates * kOcclusionGateBytes;
    // Counts above the largest int are refused because the getters return them as int.
    if (objects > 0x7fffffff || gates > 0x7fffffff || expected != data->length)
        return kOcclusionBadLength;
    for (uint64_t i = 0; i < objects; ++i)
    {
        const uint8_t* r = b + kOcclusionHeaderBytes + i * kOcclusionObjectBytes;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = ReadF32(r + 4 + axis * 4);
            const float hi = ReadF32(r + 16 + axis * 4);
            // The finite tests are needed on their own, since a comparison with NaN is false and
            // lo > hi would let it through. A flat box with lo equal to hi is valid.
            if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
                return kOcclusionBadBox;
        }
    }
    return kOcclusionValid;
}

size_t OcclusionGetSize(const OcclusionData* data)
{
    return IsValid(data) ? data->length : 0;
}

const uint8_t* OcclusionGetBytes(const OcclusionData* data)
{
    // Unlike OcclusionGetSize this does not validate, so an invalid block still gives a pointer
    // here while its size reads 0.
    return data != nullptr ? data->Bytes() : nullptr;
}

// Undoes the placement new and the malloc in turn. A query still bound to the block keeps its raw
// pointer, so unbind it first.
void OcclusionFree(OcclusionData* data)
{
    if (data != nullptr)
    {
        data->~OcclusionData();
        std::free(data);
    }
}

int OcclusionGetObjectCount(const OcclusionData* data)
{
    return IsValid(data) ? (int)ReadU32(data->Bytes() + 8) : 0;
}

// Null and invalid blocks count 0 objects, so every index answers -1 for them. A stored user index
// may itself be negative, so -1 alone does not prove failure.
int OcclusionGetObjectUserIndex(const OcclusionData* data, int object)
{
    if (object < 0 || object >= OcclusionGetObjectCount(data))
        return -1;
    return (int32_t)ReadU32(ObjectRecord(data, object));
}

void OcclusionGetObjectBox(const OcclusionData* data, int object, float outMin[3], float outMax[3])
{
    // Zeroed first, so the outputs are defined even when the index or the block is refused.
    for (int axis = 0; axis < 3; ++axis)
        outMin[axis] = outMax[axis] = 0.0f;
    if (object < 0 || object >= OcclusionGetObjectCount(data))
        return;
    const uint8_t* r = ObjectRecord(data, object);
    for (int axis = 0; axis < 3; ++axis)
    {
        outMin[axis] = ReadF32(r + 4 + axis * 4);
        outMax[axis] = ReadF32(r + 16 + axis * 4);
    }
}

int OcclusionGetGateCount(const OcclusionData* data)
{
    return IsValid(data) ? (int)ReadU32(data->Bytes() + 12) : 0;
}

int OcclusionGetGateUserIndex(const OcclusionData* data, int gate)
{
    if (gate < 0 || gate >= OcclusionGetGateCount(data))
        return -1;
    // Gates start after the last object record: with two objects, gate 1 is at 16 + 56 + 4 = 76.
    const size_t at = kOcclusionHeaderBytes + (size_t)OcclusionGetObjectCount(data) * kOcclusionObjectBytes +
                      (size_t)gate * kOcclusionGateBytes;
    return (int32_t)ReadU32(data->Bytes() + at);
}

size_t OcclusionGetGateStateSize(const OcclusionData* data)
{
    return (size_t)OcclusionGetGateCount(data);
}

size_t OcclusionBuildBlob(const int32_t* userIndices, const float* boxes, int objectCount, const int32_t* gateUsers,
                          int gateCount, uint8_t* out, size_t capacity)
{
    if (objectCount < 0 || gateCount < 0)
        return 0;
    const size_t needed = kOcclusionHeaderBytes + (size_t)objectCount * kOcclusionObjectBytes +
                          (size_t)gateCount * kOcclusionGateBytes;
    // The answer is the same whether or not anything was written, so the caller must compare it
    // with its capacity. A first call with a null buffer gives the size to allocate.
    if (out == nullptr || capacity < needed)
        return needed;
    std::memcpy(out, kMagic, 4);
    WriteU32(out + 4, kOcclusionDataVersion);
    WriteU32(out + 8, (uint32_t)objectCount);
    WriteU32(out + 12, (uint32_t)gateCount);
    uint8_t* p = out + kOcclusionHeaderBytes;
    for (int i = 0; i < objectCount; ++i, p += kOcclusionObjectBytes)
    {
        // Neither indices nor boxes are checked here; a box with min above max is written as given
        // and only OcclusionValidate refuses it.
        WriteU32(p, (uint32_t)userIndices[i]);
        for (int k = 0; k < 6; ++k)
        {
            uint32_t bits;
            std::memcpy(&bits, &boxes[i * 6 + k], sizeof bits);
            WriteU32(p + 4 + k * 4, bits);
        }
    }
    // p carries on from the object loop, which leaves it just past the last object record.
    for (int i = 0; i < gateCount; ++i, p += kOcclusionGateBytes)
        WriteU32(p, (uint32_t)gateUsers[i]);
    return needed;
}

void OcclusionFrustumFromMatrix(const float m[16], const float position[3], OcclusionFrustum& out)
{
    // Row r of the column-major matrix: m[r], m[4 + r], m[8 + r], m[12 + r].
    auto row = [&](int r, int c) { return m[c * 4 + r]; };
    static const int kRow[6] = {0, 0, 1, 1, 2, 2};
    static const float kSign[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    // Replaces whatever planes were there, so extra ones must be added after this call.
    out.planeCount = 6;
    for (int i = 0; i < 6; ++i)
    {
        float p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = row(3, c) + kSign[i] * row(kRow[i], c);
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // The offset is scaled with the normal, so a plane then yields true distances, which
        // QueryLights compares with radii. A plane without a direction becomes all zeros and
        // rejects nothing.
        const float inv = length > 0.0f ? 1.0f / length : 0.0f;
        for (int c = 0; c < 4; ++c)
            out.planes[i][c] = p[c] * inv;
    }
    for (int axis = 0; axis < 3; ++axis)
        out.position[axis] = position[axis];
}

bool OcclusionFrustumAddPlane(OcclusionFrustum& frustum, const float plane[4])
{
    if (frustum.planeCount >= 16)
        return false;
    // Stored as given, so a plane meant for QueryLights has to be normalised by the caller.
    for (int c = 0; c < 4; ++c)
        frustum.planes[frustum.planeCount][c] = plane[c];
    ++frustum.planeCount;
    return true;
}

OcclusionQuery::OcclusionQuery() : m_Data(nullptr), m_GateStates(nullptr), m_LastFrustum(), m_HasFrustum(false)
{
}

void OcclusionQuery::Bind(const OcclusionData* data)
{
    // Only the pointer is kept, so the block must outlive the binding. Clearing the frustum flag
    // makes IsBoxVisible answer true until the next QueryVisibility on the new block.
    m_Data = IsValid(data) ? data : nullptr;
    m_HasFrustum = false;
}

int OcclusionQuery::QueryVisibility(const OcclusionFrustum& frustum, int* outObjects, int capacity, int& outCount)
{
    outCount = 0;
    if (m_Data == nullptr)
        return kOcclusionQueryNoData;
    m_LastFrustum = frustum;
    // An impossible plane count would read past the 16 planes; with 0 every object counts as
    // visible instead.
    if (m_LastFrustum.planeCount < 0 || m_LastFrustum.planeCount > 16)
        m_LastFrustum.planeCount = 0;
    m_HasFrustum = true;
    const int count = OcclusionGetObjectCount(m_Data);
    for (int i = 0; i < count; ++i)
    {
        float min[3], max[3];
        OcclusionGetObjectBox(m_Data, i, min, max);
        if (BoxPassesPlanes(m_LastFrustum, min, max))
        {
            // Checked only when another object passes, so a result that exactly fills the buffer
            // is still OK. On overflow the first capacity indices stay valid and the frustum stays
            // stored.
            if (outCount >= capacity)
                return kOcclusionQueryOutOfMemory;
            outObjects[outCount++] = i;
        }
    }
    return kOcclusionQueryOK;
}

bool OcclusionQuery::IsBoxVisible(const float min[3], const float max[3]) const
{
    return !m_HasFrustum || BoxPassesPlanes(m_LastFrustum, min, max);
}

int OcclusionQuery::QueryLights(const int* candidates, int candidateCount, const float* spheres, int sphereCount,
                                int* outIndices, int capacity, int& outCount) const
{
    outCount = 0;
    for (int i = 0; i < candidateCount; ++i)
    {
        const int index = candidates[i];
        if (index < 0 || index >= sphereCount)
            continue;
        const float* s = spheres + (size_t)index * 4;
        bool inside = true;
        for (int p = 0; m_HasFrustum && inside && p < m_LastFrustum.planeCount; ++p)
        {
            const float* plane = m_LastFrustum.planes[p];
            // The left side is the signed distance of the centre. With radius 2, a centre 1.5
            // behind the plane is kept and one 2.5 behind is dropped.
            inside = plane[0] * s[0] + plane[1] * s[1] + plane[2] * s[2] + plane[3] >= -s[3];
        }
        if (!inside)
            continue;
        if (outCount >= capacity)
            return kOcclusionQueryOutOfMemory;
        outIndices[outCount++] = index;
    }
    return kOcclusionQueryOK;
}

int OcclusionQuery::QueryShadowCasters(const float*, const float*, const int* candidates, int candidateCount,
                                       int* outStatic, int staticCapacity, int& outStaticCount, int* outDynamic,
                                       int& outDynamicCount)
{
    // Both counts are cleared before the data check, so they read 0 when no block is bound.
    outStaticCount = 0;
    outDynamicCount = 0;
    if (m_Data == nullptr)
        return kOcclusionQueryNoData;
    const int count = OcclusionGetObjectCount(m_Data);
    for (int i = 0; i < count && outStaticCount < staticCapacity; ++i)
        outStatic[outStaticCount++] = i;
    for (int i = 0; i < candidateCount; ++i)
        outDynamic[outDynamicCount++] = candidates[i];
    return kOcclusionQueryOK;
}
