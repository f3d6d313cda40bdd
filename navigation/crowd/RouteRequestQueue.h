#pragma once

#include "navigation/runtime/MeshQuery.h"

// Path searches for crowd members, spread over updates: at most eight requests share one query and
// a budget of search iterations per update. A result not fetched within two updates after it
// finished is dropped.
class dtRouteRequestQueue
{
public:
    enum
    {
        kSlotCount = 8,
        kKeepAlive = 2,
    };
    dtRouteRequestQueue();
    ~dtRouteRequestQueue();
    dtRouteRequestQueue(const dtRouteRequestQueue&) = delete;
    dtRouteRequestQueue& operator=(const dtRouteRequestQueue&) = delete;

    int Init(int pathCapacity, int nodeCapacity, const dtRuntimeMesh* mesh);
    uint32_t Request(dtPolyReference startRef, dtPolyReference endRef, const float* startPos, const float* endPos,
                     const dtAreaFilter* filter);
    void Update(int iterations);
    dtResult GetStatus(uint32_t handle) const;
    dtResult FetchResult(uint32_t handle, dtPolyReference* path, int* count, int* stamp, int maxPath);
    void ClearStamp(uint32_t handle);
    dtMeshQuery* GetQuery() const { return m_Query; }

private:
    struct Slot
    {
        uint32_t handle;
        float startPos[3], endPos[3];
        dtPolyReference startRef, endRef;
        dtPolyReference* path;
        int count;
        dtResult status;
        int keepAlive;
        int stamp;
        dtAreaFilter filter;
    };
    void Release();
    Slot* Find(uint32_t handle);

    Slot m_Slots[kSlotCount];
    uint32_t m_NextHandle;
    int m_PathCapacity;
    int m_Turn;
    dtMeshQuery* m_Query;
};
