#pragma once

#include <cstddef>
#include <cstdint>

// Our occlusion library. It stands for the baked occlusion-culling kit the renderers expect: a data
// block made offline (the data builder writes it), loaded from memory, checked, and queried per
// camera. Limits: it has no cells or potentially-visible sets; the "occlusion" it answers is the
// frustum test of every object's stored box, so a query keeps what the frustum keeps. Portal gates
// are carried (their states can be set) but do not hide anything. No dependencies.
//
// The blob, little-endian, 4-byte aligned:
//   "QOCC" (4 bytes), version (uint32, kOcclusionDataVersion), object count n (uint32), gate count
//   g (uint32); then n object records {user index (int32), min x, y, z, max x, y, z (float32)};
//   then g gate records {user index (int32)}. Nothing may follow.
// A block is the blob copied into one contiguous allocation behind a small header that keeps its
// byte length, so every check knows where the block ends. Main thread; no global state.

constexpr uint32_t kOcclusionDataVersion = 1;
constexpr size_t kOcclusionHeaderBytes = 16;
constexpr size_t kOcclusionObjectBytes = 28;
constexpr size_t kOcclusionGateBytes = 4;

// Validity codes: 0 usable; otherwise the first problem found.
enum OcclusionValidity
{
    kOcclusionValid = 0,
    kOcclusionTooShort = 1,
    kOcclusionBadMagic = 2,
    kOcclusionBadVersion = 3,
    kOcclusionBadLength = 4,
    kOcclusionBadBox = 5,
};

// Query results.
enum OcclusionQueryResult
{
    kOcclusionQueryOK = 0,
    kOcclusionQueryOutOfMemory = 1,
    kOcclusionQueryNoData = 5,  // no data is bound to the query: the caller culls by planes
};

struct OcclusionData;

// A copy of the bytes as a block; null for a null pointer, zero length or a failed allocation.
// Any bytes load: use OcclusionValidate before trusting the block.
OcclusionData* OcclusionLoadFromMemory(const void* bytes, size_t length);
int OcclusionValidate(const OcclusionData* data);
// The blob's byte length (0 for null or an invalid block).
size_t OcclusionGetSize(const OcclusionData* data);
// The blob bytes (null for null); OcclusionGetSize of them are valid.
const uint8_t* OcclusionGetBytes(const OcclusionData* data);
// Null is ignored.
void OcclusionFree(OcclusionData* data);

// Readers of a valid block (0 / nothing for null or invalid).
int OcclusionGetObjectCount(const OcclusionData* data);
int OcclusionGetObjectUserIndex(const OcclusionData* data, int object);
void OcclusionGetObjectBox(const OcclusionData* data, int object, float outMin[3], float outMax[3]);
int OcclusionGetGateCount(const OcclusionData* data);
int OcclusionGetGateUserIndex(const OcclusionData* data, int gate);
// Bytes of gate state a query needs (one per gate).
size_t OcclusionGetGateStateSize(const OcclusionData* data);

// The blob of the given objects and gates (the data builder's and the tests' writer). boxes holds
// 6 floats per object (min xyz, max xyz). Answers the byte count written, or the count needed
// when out is null or too small (then nothing is written).
size_t OcclusionBuildBlob(const int32_t* userIndices, const float* boxes, int objectCount, const int32_t* gateUsers,
                          int gateCount, uint8_t* out, size_t capacity);

// A frustum: inward planes (a, b, c, d with a·x + b·y + c·z + d ≥ 0 inside), up to 16, and the
// viewer position. OcclusionFrustumFromMatrix fills the six planes of a world-to-clip matrix
// (column-major, OpenGL clip space; order left, right, bottom, top, near, far).
struct OcclusionFrustum
{
    float planes[16][4];
    int planeCount;
    float position[3];
};
void OcclusionFrustumFromMatrix(const float worldToClip[16], const float position[3], OcclusionFrustum& out);
// Appends a plane; false when 16 are there already.
bool OcclusionFrustumAddPlane(OcclusionFrustum& frustum, const float plane[4]);

// Work memory a query object is built in (the caller's buffer, at least this many bytes).
constexpr size_t kOcclusionQueryMemory = 102400;

class OcclusionQuery
{
public:
    OcclusionQuery();
    // Binds a block (null unbinds). An invalid block counts as unbound.
    void Bind(const OcclusionData* data);
    const OcclusionData* GetData() const { return m_Data; }
    // The gate-state bytes (OcclusionGetGateStateSize of them; 0 closed, 1 open); the caller owns
    // them. Null forgets them.
    void SetGateStates(uint8_t* states) { m_GateStates = states; }
    uint8_t* GetGateStates() const { return m_GateStates; }

    // The objects whose box passes the frustum, ascending, into outObjects (room for capacity);
    // outCount their number. kOcclusionQueryNoData without bound data (outCount 0). The frustum is
    // kept for IsBoxVisible.
    int QueryVisibility(const OcclusionFrustum& frustum, int* outObjects, int capacity, int& outCount);
    // The box (min, max) against the frustum of the last QueryVisibility; true when no query ran.
    bool IsBoxVisible(const float min[3], const float max[3]) const;
    // Lights of a camera: of the candidate indices into `spheres` (x, y, z, radius each;
    // sphereCount of them, other indices are skipped), keeps in order those whose sphere reaches
    // into the frustum of the last QueryVisibility (all of them when none ran; the planes are
    // taken as normalised) and writes them to outIndices (room for capacity); outCount their
    // number. kOcclusionQueryOutOfMemory when more would be kept than fit (the first capacity are
    // written).
    int QueryLights(const int* candidates, int candidateCount, const float* spheres, int sphereCount, int* outIndices,
                    int capacity, int& outCount) const;
    // Shadow casters of a light direction: every static object and every dynamic candidate is
    // kept (the library does not occlude casters). Static objects go to outStatic (room for
    // staticCapacity), the candidates' indices to outDynamic (room for candidateCount);
    // kOcclusionQueryNoData without bound data.
    int QueryShadowCasters(const float lightDirection[3], const float* candidateCorners, const int* candidates,
                           int candidateCount, int* outStatic, int staticCapacity, int& outStaticCount,
                           int* outDynamic, int& outDynamicCount);

private:
    const OcclusionData* m_Data;
    uint8_t* m_GateStates;
    OcclusionFrustum m_LastFrustum;
    bool m_HasFrustum;
};
