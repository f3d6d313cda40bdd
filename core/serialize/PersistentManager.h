#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/PersistentObjects.h"
#include "core/serialize/Remapper.h"
#include "core/serialize/SerializedFile.h"
#include "foundation/Mutex.h"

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
// Locks: the main lock is held by every operation that reads a file; the stream lock guards the
// set of streamed paths; both are recursive (a dereference during a read re-enters LoadObject).
// Lock order: main lock, then the stream lock; the object-map lock only inside them.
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
        Object* LoadObjectThreaded(int32_t instanceID) override { return nullptr; }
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
    void PostLoadNameSpace(int32_t fileIndex);
    void CloseFile(int32_t fileIndex);
    bool IsAcceptableExternalPath(const EngineString& path);

    std::vector<SerializedFile*> m_Files;
    std::vector<std::map<int32_t, int32_t>> m_GlobalToLocal;
    std::vector<std::map<int32_t, int32_t>> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::map<EngineString, EngineString, NoCaseLess> m_PathAliases;
    int m_CacheBlockCount;
    std::deque<int32_t> m_ActiveFiles;
    std::set<EngineString> m_StreamedPaths;
    Mutex m_MainLock;
    Mutex m_IntegrationLock;
    Mutex m_StreamLock;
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
