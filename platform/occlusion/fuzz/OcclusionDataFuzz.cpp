// Arbitrary bytes as an occlusion blob: load, check, read every record and run the queries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/occlusion/OcclusionLibrary.h"

// Turns one libFuzzer input into an occlusion blob and drives it through loading, validation, the
// record getters and both queries, then frees it. The getters and queries run only once validation
// reports the blob valid, while the size getter and the free also run on a blob that validation
// turned down.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    OcclusionData* data = OcclusionLoadFromMemory(bytes, size);
    if (data == nullptr)
        return 0;
    if (OcclusionValidate(data) == kOcclusionValid)
    {
        const int objects = OcclusionGetObjectCount(data);
        for (int i = 0; i < objects; ++i)
        {
            float min[3], max[3];
            OcclusionGetObjectBox(data, i, min, max);
            (void)OcclusionGetObjectUserIndex(data, i);
        }
        for (int i = 0; i < OcclusionGetGateCount(data); ++i)
            (void)OcclusionGetGateUserIndex(data, i);
        std::vector<uint8_t> gates(OcclusionGetGateStateSize(data));
        OcclusionQuery query;
        query.Bind(data);
        query.SetGateStates(gates.data());
        OcclusionFrustum frustum;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float origin[3] = {0, 0, 0};
        OcclusionFrustumFromMatrix(identity, origin, frustum);
        // One element more than the object count, so the vector has storage even for a blob
        // without objects; the queries are still told the capacity without that extra slot.
        std::vector<int> visible((size_t)objects + 1);
        int count = 0;
        query.QueryVisibility(frustum, visible.data(), objects, count);
        int staticCount = 0, dynamicCount = 0;
        const float light[3] = {0, -1, 0};
        query.QueryShadowCasters(light, nullptr, nullptr, 0, visible.data(), objects, staticCount, nullptr,
                                 dynamicCount);
    }
    (void)OcclusionGetSize(data);
    OcclusionFree(data);
    return 0;
}
