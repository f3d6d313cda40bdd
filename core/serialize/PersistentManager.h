#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Object.h"
#include "core/PersistentObjects.h"
#include "core/serialize/Remapper.h"
#include "core/serialize/SerializedFile.h"
#include "foundation/Mutex.h"
#include "foundation/WakeEvent.h"

// The progress of a load, owned by the caller: Step(n) sets done to min(done + n, total) and
// writes done × weight ÷ total (1 when total is 0) to the output, when there is one.
struct LoadProgress
{
    float* output = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void Step(float count);
};

// One object read (or being read) on the loading thread and waiting for activation on the main
// thread. The entry is created before the read; its object is set (under the integration lock)
// once the read returned, and completed once the object's threaded after-load step has run or
// the read ended without object.
struct ThreadActivationEntry
{
    int32_t instanceID;
    Object* object;
    uint8_t completed;
    // Where the object was read from (its file's index, its path ID in it), for the lines of its
    // consistency check: a scene's objects are no longer tied to their file when they are checked.
    int32_t fileIndex;
    int32_t pathID;
};

// A reference as stored in a file: m_FileID (0 = the file itself, n = its n-th external
// reference) and m_PathID.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex;
    int32_t localIdentifierInFile;
};

// The single registry that ties live objects to serialized files. It knows every file by a file
// index (handed out by the subclass, which maps path names to indices), opens a file's
// SerializedFile on first need, gives every object stored in a file a positive instance ID
// through its Remapper, and loads objects on demand when a persistent pointer is dereferenced.
//
// External references read from a file are trusted only as relative names below the data folder,
// the built-in resource names, or paths that have an alias: an absolute path or one with a ".."
// component is treated as a missing file, so references into it resolve to none.
//
// Threaded loading: the loading thread reads objects (creation mode 1: not yet in the instance-ID
// map), runs their threaded after-load step and queues them in read order; the main thread then
// activates them (enters them in the map and runs OnAfterLoad with mode 3) in that order, a
// time budget's worth per frame, while the loading thread waits in AllowIntegrationAndWait. Until
// it is activated an object is found only through the activation index.
//
// Locks: the main lock is held by every operation that reads a file; the stream lock guards the
// set of streamed paths; the integration lock guards the activation queue, its index, the loading
// set and the integration-allowed flag. All are recursive (a dereference during a read re-enters
// LoadObject). Lock order: main lock, then the integration lock or the stream lock; the
// object-map lock only inside those. The integration lock is always released before an object's
// OnAfterLoad runs, and the main thread only ever try-locks it while activating.
class LoadedObjectQueue;

class PersistentManager
{
public:
    // Sets up the registry and its Remapper, registers the allowed type-name conversions, becomes
    // the global instance and installs itself as the object model's persistent-object provider.
    // cacheBlockCount is the number of blocks each file reader keeps (2 in the player).
    PersistentManager(int options, int cacheBlockCount);
    // Under the main lock closes every file and deletes the Remapper, then empties the conversion
    // registries and stops being the global instance.
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The path-name mapping, supplied by the subclass. Creating an index calls AddFileSlot.
    virtual int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) = 0;
    virtual int InsertPathNameInternal(const EngineString& path, bool create) = 0;
    virtual EngineString PathIDToPathNameInternal(int fileIndex) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int fileIndex) = 0;

    void Lock() { m_MainLock.Lock(); }
    void Unlock() { m_MainLock.Unlock(); }

    // The open file of the path (creating its index), opened when needed; null when it cannot be
    // had. Takes no lock: callers bracket it and every use of the file with Lock/Unlock.
    SerializedFile* GetSerializedFile(const EngineString& path);
    // The path has an index and its file is open. Creates no index.
    bool IsFileOpen(const EngineString& path);
    // Opens the path's file under the main lock (creating its index); false when it is missing or
    // refused as corrupted.
    bool OpenFile(const EngineString& path);
    // Opens the path's file and, through their external references, every file it reaches; false
    // when any of them exists but was refused. Only headers and metadata are read. When `missing`
    // is given, the files reached through a reference that are not on disk (aliases resolved) are
    // added to it, as their slots name them (lower case), each once.
    bool OpenFileAndReferences(const EngineString& path, std::vector<EngineString>* missing = nullptr);
    // The files found on disk but refused as corrupted since the manager was made, in the order
    // they were refused, as their readers name them (absolute paths). Each was reported once
    // ("Failed to read file '%s' because it is corrupted.") and is not tried again until its path
    // is unloaded.
    std::vector<EngineString> GetRefusedFiles();
    // The files in which an object's bytes were found damaged since the manager was made (the walk
    // ran out of the object's range, a count was refused, or it ended short of the object's end),
    // in the order found, as their readers name them. The walk named the file when it failed; the
    // object is refused from then on (a read of it makes no object, IsObjectAvailable is false),
    // until its file is unloaded.
    std::vector<EngineString> GetFilesWithDamagedObjects();
    // An object that was read whole but whose contents its class then found unusable (a shader
    // whose text does not parse): its file is listed by GetFilesWithDamagedObjects from then on,
    // as its reader names it, which comes back. Empty (nothing recorded) when the object is not
    // stored in an open file. The object itself stays.
    EngineString RecordDamagedObjectContents(int32_t instanceID);

    // The file of the index as the damage lines name it: its reader's path when it is open, else
    // its path made absolute; a file added from a stream by its name there; empty for an index
    // without a path. Takes the main lock.
    EngineString GetFilePathForReports(int32_t fileIndex);
    // Grows by one for every file refused and for every read of a damaged object (the first and
    // each later one refused): an operation compares it before and after its reads.
    uint32_t GetDamageCount();
    // Opens a file held in memory blocks (not owned; they must outlive the file) in the path's
    // slot. Refused (false) when the slot already holds an open file; a file that fails to open is
    // deleted and the slot stays empty.
    bool AddStreamedFile(const EngineString& path, uint8_t* const* blocks, size_t base, size_t size);
    // Closes the path's file if open and forgets its file-ID maps; the index stays assigned.
    void UnloadFile(const EngineString& path);
    // Closes every open file that is not memory-resident and prints how many were closed.
    void UnloadUnusedFiles();
    // The path was added with AddStreamedFile and not unloaded (stream lock only).
    bool IsPathRegistered(const EngineString& path);

    // An empty alias removes the path's alias; otherwise the alias is added when the path (ignoring
    // ASCII case) has none yet. Aliases act when a file is opened.
    void SetPathAlias(const EngineString& path, const EngineString& alias);
    // The alias of the path, or the path itself.
    EngineString ResolvePathAlias(const EngineString& path);

    // The instance ID of an object of the file at path, creating the index and the ID as needed.
    int32_t GetInstanceIDFromPathAndFileID(const EngineString& path, int32_t pathID);
    // The instance ID a reference read from the file on top of the active-file stack denotes; 0 for
    // path ID 0, an unknown file ID, or an empty stack.
    int32_t LocalSerializedObjectIdentifierToInstanceID(int32_t fileID, int32_t pathID);
    // The reference to an object relative to the top file; (0, 0) for ID 0, for an object no file
    // holds and for an empty stack. A file the top file does not refer to yet is appended to its
    // external references.
    LocalSerializedObjectIdentifier InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID);
    // False when the Remapper does not hold the ID.
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);

    // Raises the highest handed-out ID to at least 10000 and lowers the run-time ID counter to at
    // most -10000.
    void ReserveInitialInstanceIDs();
    // Ends the tie between an object and its file (marking its entry destroyed when asked). Nothing
    // happens for a loaded object that is already not persistent.
    void ForgetObject(int32_t instanceID, bool destroyInFile);

    // Loads the object from its file on the main thread and runs its after-load step (mode 1); an
    // object already in memory is returned as it is. Null when no file holds it.
    Object* LoadObject(int32_t instanceID);
    // Threaded loading (loading thread). None of these may be called with the integration lock
    // held; each takes the main lock for its whole run.

    // Reads the object for later activation and returns it (not in the instance-ID map yet); the
    // object already waiting for the ID is returned without a second read, and an object already
    // in the map is returned as it is. Null when the Remapper does not hold the ID, its file
    // cannot be opened, or its read fails (an entry without object then waits in the queue).
    Object* LoadObjectThreaded(int32_t instanceID);
    // Reads the objects of a list for later activation, skipping IDs that are 0, already waiting,
    // already in the map or read by LoadObjectThreaded since the last list or file load; the
    // progress advances by one per ID. Nothing happens for count 0.
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress);
    // Reads the objects of a file for later activation: the given path IDs, or with count -1
    // every live object of a creatable class in path-ID order (the progress total then grows by
    // their number). The instance IDs of the objects go to instanceIDs (count entries; ignored for
    // count -1). With preallocate the IDs are first + 2 × path ID in a range above the highest ID
    // handed out, without Remapper entries, and the objects are not persistent; when the range
    // would not fit (a path ID below 1, or an ID beyond the 32-bit range) the Remapper gives the
    // IDs instead. Returns true when the path has no index or its file cannot be opened (nothing
    // is read), false when the objects were read.
    bool LoadFileCompletelyThreaded(const EngineString& path, const int32_t* pathIDs, int32_t* instanceIDs, int count,
                                    bool preallocate, LoadProgress& progress);
    // Allows activation, then waits until the main thread has emptied the activation queue (woken
    // as it takes objects off, looking again at least every 0.1 s), then forbids activation again. Loading thread only (on the main thread it
    // would never return), and never with the main lock held: activation may need it.
    void AllowIntegrationAndWait();

    // The ID waits in the activation index or is in the loading set (any thread).
    bool IsThreadLoading(int32_t instanceID);
    // The activation queue is not empty (any thread).
    bool HasThreadedObjectsToIntegrate();
    // The loading thread waits in AllowIntegrationAndWait: activation passes do their work (any
    // thread).
    bool IsIntegrationAllowed();
    // The object of a waiting entry (completed or not), or null (any thread).
    Object* GetThreadLoadedObject(int32_t instanceID);

    // Activation (main thread).

    // Activates waiting objects in queue order until the queue is empty, an entry is not yet
    // completed ("Stalling Integration because ThreadAwake for object is not completed" is logged
    // and the entry stays first), or the time since the start reaches the limit in seconds; at
    // least one ready entry is activated per call, so a limit of 0 activates exactly one. Does
    // nothing unless the loading thread waits in AllowIntegrationAndWait, and never blocks on the
    // integration lock: the pass ends when the lock is busy.
    void IntegrateThreadedObjects(float timeLimit);
    // Activates the waiting object of the ID out of order and returns it. Null when the ID does not
    // wait, when its read failed (the entry is dropped) and when its entry is not completed
    // ("Internal thread activation error. Activating object that has not been fully thread
    // loaded." is logged and the entry stays). Called by LoadObject under the main lock.
    Object* ExtractThreadLoadedObject(int32_t instanceID);
    // Moves every waiting object (completed or not) into the queue, reserved for the entry count,
    // and empties the activation queue and index.
    void ExtractAllThreadedObjects(LoadedObjectQueue& queue);
    // Awakes the queue group by group with mode 3.
    void AwakeLoadedObjectQueue(LoadedObjectQueue& queue);
    // Enters every waiting object into the instance-ID map and awakes them group by group with
    // mode 3, whether or not the loading thread waits.
    void IntegrateAllThreadedObjects();

    // The clock IntegrateThreadedObjects measures its time limit with (GetMonotonicSeconds unless
    // a test installs another; null restores it).
    typedef double (*ClockFunction)();
    void SetIntegrationClock(ClockFunction clock);

    // Re-reads a loaded object's state from its file in place and runs its after-load step again.
    // Logs and returns false for an object not stored on disk or whose file cannot be opened.
    bool ReloadFromDisk(Object* object);
    // The object's file holds a live entry for it whose class can be created.
    bool IsObjectAvailable(int32_t instanceID);

    // The active-file stack: references read or written relate to its top file.
    void PushActiveFile(int32_t fileIndex) { m_ActiveFiles.push_back(fileIndex); }
    void PopActiveFile() { m_ActiveFiles.pop_back(); }
    size_t GetActiveFileDepth() const { return m_ActiveFiles.size(); }

    // The file-ID maps of a file index (read-only views for inspection).
    const std::map<int32_t, int32_t>& GetGlobalToLocalMap(int32_t fileIndex) const { return m_GlobalToLocal[fileIndex]; }
    const std::map<int32_t, int32_t>& GetLocalToGlobalMap(int32_t fileIndex) const { return m_LocalToGlobal[fileIndex]; }
    Remapper& GetRemapper() { return *m_Remapper; }
    size_t GetFileSlotCount() const { return m_Files.size(); }

protected:
    // Appends one empty file slot and one empty map to each file-ID map array.
    void AddFileSlot();

private:
    class ObjectProvider : public PersistentObjectProvider
    {
    public:
        explicit ObjectProvider(PersistentManager& manager) : m_Manager(manager) {}
        Object* LoadObject(int32_t instanceID) override { return m_Manager.LoadObject(instanceID); }
        Object* LoadObjectThreaded(int32_t instanceID) override { return m_Manager.LoadObjectThreaded(instanceID); }
        bool IsObjectAvailable(int32_t instanceID) override { return m_Manager.IsObjectAvailable(instanceID); }
        void ForgetObject(int32_t instanceID, bool destroyInFile) override
        {
            m_Manager.ForgetObject(instanceID, destroyInFile);
        }

    private:
        PersistentManager& m_Manager;
    };

    struct NoCaseLess
    {
        bool operator()(const EngineString& a, const EngineString& b) const;
    };

    SerializedFile* GetSerializedFileInternal(int32_t fileIndex);
    // The file that stores the instance ID, with the ID's identifier; null when the ID has no
    // identifier or its file cannot be had. The caller holds the main lock.
    SerializedFile* FindFileOfInstanceID(int32_t instanceID, SerializedObjectIdentifier& identifier);
    // Reads the object at pathID of the file (index fileIndex) with that file as the active one, so
    // that references met during the read resolve against it. False when the object's bytes are
    // damaged, found now or by an earlier read (then nothing is read); the object, when one was
    // made or given, then holds what was read and the caller disposes of it.
    bool ReadFromFile(SerializedFile& file, int32_t fileIndex, int32_t pathID, int32_t instanceID,
                      ObjectCreationMode mode, bool persistent, Object*& object);
    void PostLoadNameSpace(int32_t fileIndex);
    void CloseFile(int32_t fileIndex);
    // Drops the damaged-object marks of a file slot (its file is unloaded: a new one may be there).
    void ForgetDamagedObjects(int32_t fileIndex);
    bool IsAcceptableExternalPath(const EngineString& path);

    // Threaded loading helpers; the caller holds the main lock.
    typedef std::list<ThreadActivationEntry, RemapperPoolAllocator<ThreadActivationEntry>> ActivationQueue;
    typedef std::map<int32_t, ActivationQueue::iterator, std::less<int32_t>,
                     RemapperPoolAllocator<std::pair<const int32_t, ActivationQueue::iterator>>>
        ActivationIndex;
    // Appends an entry for the ID to the queue and the index (integration lock); with markLoading
    // the ID enters the loading set under the same lock.
    ActivationQueue::iterator CreateThreadActivationEntry(int32_t instanceID, bool markLoading, int32_t fileIndex,
                                                          int32_t pathID);
    // Reads one object of the file into its new entry and runs its threaded after-load step; the
    // object, or null when the read made none. With markLoading the ID also enters the loading set
    // together with its entry.
    Object* ReadObjectThreaded(SerializedFile& file, int32_t fileIndex, int32_t pathID, int32_t instanceID,
                               bool persistent, bool markLoading = false);
    // Clears to 0 the IDs that wait in the activation index or are in the instance-ID map.
    void ClearWaitingOrLoadedInstanceIDs(int32_t* instanceIDs, int count);
    void ClearLoadingSet();
    // The entry's object when it can be activated; null (the object deleted) when another object of
    // its ID is already in the instance-ID map. The caller holds the integration lock.
    Object* TakeOverThreadLoadedObject(Object* object);
    // Nodes of the activation queue and of its index: a list node (two links and an entry) and a
    // tree node (four pointer-sized words and a key with an iterator); 24 bytes each with 32-bit
    // pointers.
    static constexpr size_t kActivationQueueBlockSize =
        (2 * sizeof(void*) + sizeof(ThreadActivationEntry) + alignof(void*) - 1) & ~(alignof(void*) - 1);
    static constexpr size_t kActivationIndexBlockSize = 4 * sizeof(void*) + 2 * sizeof(void*);

    std::vector<SerializedFile*> m_Files;
    std::vector<std::map<int32_t, int32_t>> m_GlobalToLocal;
    std::vector<std::map<int32_t, int32_t>> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::map<EngineString, EngineString, NoCaseLess> m_PathAliases;
    int m_CacheBlockCount;
    std::deque<int32_t> m_ActiveFiles;
    std::set<EngineString> m_StreamedPaths;
    // Slots whose file exists but was refused, and every refused path in order.
    std::set<int32_t> m_RefusedSlots;
    std::vector<EngineString> m_RefusedFiles;
    // Objects whose bytes were found damaged, by file slot and path ID; the files they are in.
    std::set<std::pair<int32_t, int32_t>> m_DamagedObjects;
    std::vector<EngineString> m_DamagedFiles;
    uint32_t m_DamageCount = 0;
    Mutex m_MainLock;
    Mutex m_IntegrationLock;
    Mutex m_StreamLock;
    uint8_t m_IntegrationAllowed;
    // Raised by the integrating side as it takes objects off the activation queue, for the
    // loading thread waiting in AllowIntegrationAndWait.
    WakeEvent m_IntegrationProgress;
    FixedBlockPool m_ActivationQueuePool;
    FixedBlockPool m_ActivationIndexPool;
    ActivationQueue m_ActivationQueue;
    ActivationIndex m_ActivationIndex;
    // The index's size, kept with it under the integration lock. Entries are only added under the
    // main lock too, so a reader holding the main lock that sees 0 knows no ID waits, without the
    // integration lock.
    std::atomic<size_t> m_ActivationCount{0};
    std::set<int32_t> m_LoadingSet;
    ClockFunction m_IntegrationClock;
    int m_Options;
    ObjectProvider m_Provider;
};

// The one instance, or null.
PersistentManager* GetPersistentManager();
// Deletes the instance and clears the global.
void DestroyPersistentManager();

// The path equals, ignoring ASCII case, one of the built-in resource names.
bool IsBuiltinResourcesFile(const EngineString& path);
// The built-in resource name the player maps to the data folder's built-in resource file.
constexpr const char* kDefaultResourcesPath = "library/quarn default resources";
