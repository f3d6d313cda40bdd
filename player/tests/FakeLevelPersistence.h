/*
 * Replaces level loading from disk with lists held in memory, so a test can drive the preload code
 * without asset files. The constructor installs the object as the global persistence and the
 * destructor removes it. GetFileObjects lists a file's contents, LoadFileCompletelyThreaded
 * creates them and parks them in m_Pending, and ExtractAllThreadedObjects hands them over to the
 * caller's queue.
 */
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "player/PreloadManager.h"

// A stand-in for the persistent manager's threaded loading: "files" are lists of (local ID, class
// ID); reading one creates the objects on the loading thread (not in the ID map) with fresh IDs and
// lets the test wire them up; the main-thread integration records the budget it was given.
class FakeLevelPersistence : public LevelLoadPersistence
{
public:
    struct FileObject
    {
        int32_t localID;
        int classID;
    };
    // Called on the loading thread with the file's objects by local ID, after they were created.
    typedef std::function<void(const std::string& path, std::map<int32_t, Object*>& objects)> LinkFunction;

    // A second instance would take over the registration, and destroying either one would clear
    // it, so keep one alive at a time.
    FakeLevelPersistence() { SetLevelLoadPersistence(this); }
    ~FakeLevelPersistence() override { SetLevelLoadPersistence(nullptr); }

    std::map<std::string, std::vector<FileObject>> files;
    LinkFunction link;
    int32_t nextBase = 100000;

    std::vector<float> Budgets()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Budgets;
    }
    int IntegrationWaits()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_IntegrationWaits;
    }

    void Lock() override {}
    void Unlock() override {}
    int32_t GetInstanceIDFromPathAndFileID(const EngineString& path, int32_t localID) override { return 0; }
    // Clears the outputs first, so an unknown path returns false with both arrays empty; otherwise
    // entry i of one matches entry i of the other.
    bool GetFileObjects(const EngineString& path, dynamic_array<int32_t>& localIDs,
                        dynamic_array<int32_t>& classIDs) override
    {
        localIDs.clear();
        classIDs.clear();
        auto it = files.find(path.c_str());
        if (it == files.end())
            return false;
        for (const FileObject& object : it->second)
        {
            localIDs.push_back(object.localID);
            classIDs.push_back(object.classID);
        }
        return true;
    }
    Object* LoadObjectThreaded(int32_t instanceID) override { return nullptr; }
    void LoadObjectsThreaded(const int32_t*, int count, LoadProgress& progress) override
    {
        progress.Step((float)count);
    }
    bool LoadFileCompletelyThreaded(const EngineString& path, const int32_t* localIDs, int32_t* instanceIDs,
                                    int count, bool freshInstanceIDs, LoadProgress& progress) override
    {
        auto it = files.find(path.c_str());
        // The result is inverted compared with GetFileObjects: true reports a failure, false a
        // completed load.
        if (it == files.end())
            return true;
        std::map<int32_t, Object*> created;
        const int32_t base = nextBase;
        nextBase += 100000;
        for (int i = 0; i < count; ++i)
        {
            int classID = -1;
            for (const FileObject& object : it->second)
                if (object.localID == localIDs[i])
                    classID = object.classID;
            // With local IDs 1 and 2, the first load gives 100002 and 100004, the second 200002
            // and 200004. Loads stay distinct while local IDs run from 0 to 49999.
            const int32_t id = base + 2 * localIDs[i];
            Object* object = CreateObjectOfClass(classID, id, kMemBaseObject, kCreateObjectFromNonMainThread);
            if (instanceIDs != nullptr)
                instanceIDs[i] = id;
            if (object != nullptr)
            {
                created[localIDs[i]] = object;
                m_Pending.push_back(object);
            }
            progress.Step(1.0f);
        }
        // Runs after the loop so the callback can connect objects to one another whatever order
        // they were created in.
        if (link)
            link(path.c_str(), created);
        return false;
    }
    void AllowIntegrationAndWait() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_IntegrationWaits;
    }
    void ExtractAllThreadedObjects(LoadedObjectQueue& queue) override
    {
        for (Object* object : m_Pending)
            queue.Add(object);
        // Clearing makes the hand-over happen once: a second call adds nothing until another file
        // is loaded.
        m_Pending.clear();
    }
    void IntegrateThreadedObjects(float budgetSeconds) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Budgets.push_back(budgetSeconds);
    }
    bool HasThreadedObjectsToIntegrate() override { return false; }

private:
    // Guards the budgets and the wait counter, which the getters return as copies.
    std::mutex m_Mutex;
    std::vector<float> m_Budgets;
    int m_IntegrationWaits = 0;
    std::vector<Object*> m_Pending;
};
