/*
 * Ties instance IDs to objects in numbered files, opens those files on demand and loads objects
 * from them. The derived class turns a path into a file index, which addresses m_Files,
 * m_GlobalToLocal and m_LocalToGlobal; the Remapper links index and path ID to an instance ID.
 * Opening a file maps its external references to indices, and a read puts the file on
 * m_ActiveFiles so that references met in it translate through its own tables. Damaged files and
 * objects are remembered and refused until their file is unloaded. Where both locks are held,
 * m_MainLock is taken before m_StreamLock.
 */
#include "core/serialize/PersistentManager.h"

#include <algorithm>

#include "core/ClassRegistry.h"
#include "core/detail/IDMapPrefetch.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "core/serialize/ConversionRegistry.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/ResourceImage.h"
#include "core/serialize/TypeTree.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "foundation/Time.h"

namespace
{
// The manager constructed last; its destructor clears the pointer only if it still names that
// manager.
PersistentManager* g_PersistentManager;

// Each row is registered as (first, second) in the order written. A name may stand in several
// rows: Vector3f is paired with both Vector2f and Vector4f.
const char* const kAllowedTypeNameConversions[][2] = {
    {"PPtr<TransformComponent>", "PPtr<Transform>"},
    {"PPtr<FileTexture>", "PPtr<Texture2D>"},
    {"PPtr<FileTexture>", "PPtr<Texture>"},
    {"PPtr<Animation>", "PPtr<AnimationClip>"},
    {"PPtr<GOComponent>", "PPtr<Component>"},
    {"PPtr<Script>", "PPtr<TextAsset>"},
    {"UniqueIdentifier", "GUID"},
    {"Vector3f", "Vector2f"},
    {"Vector3f", "Vector4f"},
    {"vector_set", "set"},
    {"vector_map", "map"},
    {"map", "vector"},
    {"set", "vector"},
    {"list", "vector"},
    {"deque", "vector"},
    {"dynamic_array", "vector"},
    {"TypelessData", "dynamic_array"},
    {"tricky_vector", "vector"},
    {"PPtr<DataTemplate>", "PPtr<Prefab>"},
    {"PPtr<EditorExtension>", "PPtr<Object>"},
    {"GUIStyle", "vector"},
    {"Generic Mono", "GUIStyle"},
    {"Generic Mono", "RectOffset"},
    {"Generic Mono", "GUIStyleState"},
    {"PPtr<$Texture2D>", "PPtr<Texture2D>"},
    {"PPtr<$Font>", "PPtr<Font>"},
    {"PPtr<AvatarBodyMask>", "PPtr<AvatarMask>"},
    {"PPtr<AnimationSet>", "PPtr<AnimatorOverrideController>"},
    {"AvatarSkeletonMaskElement", "TransformMaskElement"},
    {"HumanLayerConstant", "LayerConstant"},
    {"PPtr<AnimatorController>", "PPtr<RuntimeAnimatorController>"},
};

// Used as file extensions, and the position is the kind: GetSerializedFileInternal treats index 2
// differently from the others, so the order matters.
const char* const kResourceImageKinds[3] = {"resG", "res", "resS"};
}

bool PersistentManager::NoCaseLess::operator()(const EngineString& a, const EngineString& b) const
{
    // Names that differ only in letter case are neither less than the other, so an ordered
    // container takes them for one key.
    return CompareStringsNoCase(a.c_str(), b.c_str()) < 0;
}

PersistentManager* GetPersistentManager()
{
    return g_PersistentManager;
}

void DestroyPersistentManager()
{
    // Deleting null does nothing, so a call without a manager is harmless.
    delete g_PersistentManager;
    g_PersistentManager = nullptr;
}

bool IsBuiltinResourcesFile(const EngineString& path)
{
    return CompareStringsNoCase(path.c_str(), "library/quarn default resources") == 0 ||
           CompareStringsNoCase(path.c_str(), "library/quarn_web_old") == 0 ||
           CompareStringsNoCase(path.c_str(), "library/quarn editor resources") == 0;
}

// The activation queue and its index allocate from the two pools, so the pools must be constructed
// before them and destroyed after them. The order of the member declarations decides that, not the
// order of this list.
PersistentManager::PersistentManager(int options, int cacheBlockCount)
    : m_Remapper(new Remapper()), m_CacheBlockCount(cacheBlockCount), m_IntegrationAllowed(0),
      m_ActivationQueuePool(false, "Remapper pool", (int)kActivationQueueBlockSize, 16384, kMemPoolAlloc),
      m_ActivationIndexPool(false, "RemapperMap pool", (int)kActivationIndexBlockSize, 16384, kMemPoolAlloc),
      m_ActivationQueue(RemapperPoolAllocator<ThreadActivationEntry>(&m_ActivationQueuePool)),
      m_ActivationIndex(std::less<int32_t>(),
                        RemapperPoolAllocator<std::pair<const int32_t, ActivationQueue::iterator>>(&m_ActivationIndexPool)),
      m_IntegrationClock(&GetMonotonicSeconds), m_Options(options), m_Provider(*this)
{
    for (const auto& pair : kAllowedTypeNameConversions)
        RegisterAllowedTypeNameConversion(pair[0], pair[1]);
    // From here on the manager can be reached from outside, yet the derived part is not
    // constructed; calls that need the derived path functions have to wait until construction is
    // complete.
    g_PersistentManager = this;
    SetPersistentObjectProvider(&m_Provider);
}

PersistentManager::~PersistentManager()
{
    {
        // The files go under the main lock, and this block ends before m_IntegrationLock is taken,
        // so the destructor never holds both.
        Mutex::AutoLock lock(m_MainLock);
        for (size_t i = 0; i < m_Files.size(); ++i)
            CloseFile((int32_t)i);
        delete m_Remapper;
        m_Remapper = nullptr;
        ClearConversionRegistries();
    }
    {
        // Objects still waiting for activation belong to no one else: they are not in the map.
        Mutex::AutoLock integrationLock(m_IntegrationLock);
        for (ThreadActivationEntry& entry : m_ActivationQueue)
            DeleteObjectMemoryOnly(entry.object);
        // The index holds iterators into the queue, so it is emptied before the queue they point
        // into.
        m_ActivationIndex.clear();
        m_ActivationCount.store(0, std::memory_order_release);
        m_ActivationQueue.clear();
        m_LoadingSet.clear();
    }
    // A manager constructed later has put its own provider here, and that one must stay.
    if (GetPersistentObjectProvider() == &m_Provider)
        SetPersistentObjectProvider(nullptr);
    if (g_PersistentManager == this)
        g_PersistentManager = nullptr;
}

void PersistentManager::AddFileSlot()
{
    // One file index addresses all three arrays, so they grow together. Growth may move them: no
    // reference to an element may be kept across a call that can enter a new path.
    m_Files.push_back(nullptr);
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

void PersistentManager::CloseFile(int32_t fileIndex)
{
    // An empty slot is fine, since delete ignores null. The slot itself stays, so the index keeps
    // its meaning and the file can be opened again under it.
    delete m_Files[fileIndex];
    m_Files[fileIndex] = nullptr;
}

SerializedFile* PersistentManager::GetSerializedFile(const EngineString& path)
{
    int32_t fileIndex = InsertPathNameInternal(path, true);
    if (fileIndex == -1)
        return nullptr;
    return GetSerializedFileInternal(fileIndex);
}

// Returns the slot's open file, opening it at the first request. Null stands for an index out of
// range, an empty path, a file that does not exist or one found corrupt. Absence is not
// remembered, so a file that appears later opens at the next request; a corrupt one stays refused
// until UnloadFile.
SerializedFile* PersistentManager::GetSerializedFileInternal(int32_t fileIndex)
{
    if (fileIndex < 0 || (size_t)fileIndex >= m_Files.size())
        return nullptr;
    if (m_Files[fileIndex] != nullptr)
        return m_Files[fileIndex];

    // A damaged file was reported once; asking again (every reference into it) changes nothing.
    if (m_RefusedSlots.count(fileIndex) != 0)
        return nullptr;
    EngineString path = PathIDToPathNameInternal(fileIndex);
    if (path.empty())
        return nullptr;
    // The alias only changes where the bytes come from. The slot, and the built-in check further
    // down, go by the registered path.
    EngineString resolved = ResolvePathAlias(path);
    if (!IsFileCreated(resolved))
        return nullptr;

    // The companion files are optional: a kind whose file does not exist gets no image, and
    // opening goes on.
    ResourceImageGroup images;
    for (int kind = 0; kind < 3; ++kind)
    {
        EngineString imagePath = AppendPathNameExtension(resolved, kResourceImageKinds[kind]);
        if (IsFileCreated(imagePath))
            images.images[kind] = new ResourceImage(MakeAbsolutePath(imagePath), kind == 2);
    }

    SerializedFile* file = new SerializedFile();
    uint32_t options = IsBuiltinResourcesFile(path) ? (uint32_t)kBuiltinResourcesFile : 0u;
    if (!file->InitializeRead(resolved, images, kSerializedFileCacheBlockSize, (size_t)m_CacheBlockCount, options, 0))
    {
        // A file that is there but cannot be read (cut short, its header zeroed) is damage, never
        // an absent file: name it, whether its header or its metadata gave out.
        const EngineString readerPath = file->GetReader()->GetPathName();
        // The file may have reported the failure itself; the test avoids a second message for the
        // same file.
        if (!file->ReportedOpenFailure())
            ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", readerPath.c_str()).c_str());
        // The slot is still null at this point, so nothing else refers to the file; readerPath is
        // a copy and outlives it.
        delete file;
        m_RefusedSlots.insert(fileIndex);
        m_RefusedFiles.push_back(readerPath);
        ++m_DamageCount;
        return nullptr;
    }
    // The slot must be filled before PostLoadNameSpace runs, which fetches the file from m_Files.
    m_Files[fileIndex] = file;
    // Its objects are usually loaded next: the ID map grows once for all of them, not by doubling
    // on the way.
    idmap_detail::ReserveRoom(file->GetObjectCount());
    PostLoadNameSpace(fileIndex);
    return file;
}

bool PersistentManager::IsAcceptableExternalPath(const EngineString& path)
{
    if (path.empty())
        return false;
    // Built-in names and aliased paths are accepted before their form is looked at, so an aliased
    // path may begin with a slash.
    if (IsBuiltinResourcesFile(path) || m_PathAliases.count(path) != 0)
        return true;
    if (path[0] == '/')
        return false;
    size_t start = 0;
    // Goes segment by segment: "a/../b" yields "a" and then "..", and is refused, while "a/..b"
    // passes because its second segment has three characters.
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        size_t end = slash == EngineString::npos ? path.size() : slash;
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return false;
        if (slash == EngineString::npos)
            break;
        start = slash + 1;
    }
    return true;
}

void PersistentManager::PostLoadNameSpace(int32_t fileIndex)
{
    // Inserting an identifier may add file slots, which moves the map arrays: index them afresh.
    SerializedFile* file = m_Files[fileIndex];
    for (size_t i = 0; i < file->GetExternalRefCount(); ++i)
    {
        const FileIdentifier& identifier = file->GetExternalRef(i);
        // References into a file that may not be opened resolve to none.
        if (!IsAcceptableExternalPath(identifier.pathName))
            continue;
        int32_t globalIndex = InsertFileIdentifierInternal(identifier, true);
        if (globalIndex == -1)
            continue;
        // Local IDs start at 1 because 0 means the file itself. A skipped reference leaves a gap
        // instead of shifting the rest: if references 0 and 2 are taken and 1 is not, the table
        // holds 1 and 3, and a lookup of 2 finds nothing.
        int32_t localID = (int32_t)i + 1;
        m_GlobalToLocal[fileIndex][globalIndex] = localID;
        m_LocalToGlobal[fileIndex][localID] = globalIndex;
    }
    // Written after the loop, so a file that lists itself among its external references still maps
    // its own index to 0.
    m_GlobalToLocal[fileIndex][fileIndex] = 0;
    m_LocalToGlobal[fileIndex][0] = fileIndex;
}

bool PersistentManager::IsFileOpen(const EngineString& path)
{
    Mutex::AutoLock lock(m_MainLock);
    // A mere question must not enter the path, hence no creation here.
    int32_t fileIndex = InsertPathNameInternal(path, false);
    return fileIndex != -1 && m_Files[fileIndex] != nullptr;
}

bool PersistentManager::OpenFile(const EngineString& path)
{
    Mutex::AutoLock lock(m_MainLock);
    return GetSerializedFile(path) != nullptr;
}

bool PersistentManager::OpenFileAndReferences(const EngineString& path, std::vector<EngineString>* missing)
{
    Mutex::AutoLock lock(m_MainLock);
    // The result compares this count before and after, so it tells whether the walk itself found a
    // corrupt file. A file refused earlier comes back null without being added again, and an
    // absent file does not make the result false either.
    const size_t refusedBefore = m_RefusedFiles.size();
    std::set<int32_t> seen;
    std::vector<int32_t> pending;
    const int32_t first = InsertPathNameInternal(path, true);
    if (first != -1)
        pending.push_back(first);
    // A walk with its own stack instead of recursion. An index may be pending several times, once
    // for each file that refers to it; the seen set opens it once and ends cycles between files.
    while (!pending.empty())
    {
        const int32_t fileIndex = pending.back();
        pending.pop_back();
        if (!seen.insert(fileIndex).second)
            continue;
        SerializedFile* file = GetSerializedFileInternal(fileIndex);
        if (file == nullptr)
        {
            // The starting path is never listed as missing. A null file may also be a corrupt one
            // that does exist, so the disk is asked before the name is added, and the search keeps
            // each name single even when the caller passes the same list again.
            if (missing != nullptr && fileIndex != first)
            {
                const EngineString name = PathIDToPathNameInternal(fileIndex);
                if (!name.empty() && !IsFileCreated(ResolvePathAlias(name)) &&
                    std::find(missing->begin(), missing->end(), name) == missing->end())
                    missing->push_back(name);
            }
            continue;
        }
        // Opening a file maps its external references to file slots (PostLoadNameSpace).
        for (const auto& entry : m_LocalToGlobal[fileIndex])
            if (entry.first != 0)
                pending.push_back(entry.second);
    }
    return m_RefusedFiles.size() == refusedBefore;
}

std::vector<EngineString> PersistentManager::GetRefusedFiles()
{
    Mutex::AutoLock lock(m_MainLock);
    return m_RefusedFiles;
}

std::vector<EngineString> PersistentManager::GetFilesWithDamagedObjects()
{
    Mutex::AutoLock lock(m_MainLock);
    return m_DamagedFiles;
}

// Notes the file of an object whose contents proved damaged and returns its path, or an empty
// string for ID 0, an unknown ID or a file that cannot be opened. Unlike ReadFromFile it neither
// raises m_DamageCount nor bars the object from being read again.
EngineString PersistentManager::RecordDamagedObjectContents(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = instanceID != 0 ? FindFileOfInstanceID(instanceID, identifier) : nullptr;
    if (file == nullptr || file->GetReader() == nullptr)
        return EngineString();
    const EngineString path = file->GetReader()->GetPathName();
    if (std::find(m_DamagedFiles.begin(), m_DamagedFiles.end(), path) == m_DamagedFiles.end())
        m_DamagedFiles.push_back(path);
    return path;
}

// Prefers the name in the stream, then the path of the open file's reader, then the absolute path
// behind the alias. It never opens the file, so it also works for one that is absent or refused.
EngineString PersistentManager::GetFilePathForReports(int32_t fileIndex)
{
    Mutex::AutoLock lock(m_MainLock);
    if (fileIndex < 0)
        return EngineString();
    const EngineString path = PathIDToPathNameInternal(fileIndex);
    if (path.empty())
        return path;
    {
        // A file held in a stream's memory blocks has no path on disk: its name in the stream.
        Mutex::AutoLock streamLock(m_StreamLock);
        if (m_StreamedPaths.count(path) != 0)
            return path;
    }
    if ((size_t)fileIndex < m_Files.size() && m_Files[fileIndex] != nullptr)
        return m_Files[fileIndex]->GetReader()->GetPathName();
    return MakeAbsolutePath(ResolvePathAlias(path));
}

uint32_t PersistentManager::GetDamageCount()
{
    Mutex::AutoLock lock(m_MainLock);
    return m_DamageCount;
}

bool PersistentManager::AddStreamedFile(const EngineString& path, uint8_t* const* blocks, size_t base, size_t size)
{
    Mutex::AutoLock lock(m_MainLock);
    Mutex::AutoLock streamLock(m_StreamLock);
    int32_t fileIndex = InsertPathNameInternal(path, true);
    if (fileIndex == -1)
        return false;
    // An open file keeps its slot: replacing it would orphan the old file and its objects' reads.
    if (m_Files[fileIndex] != nullptr)
        return false;
    SerializedFile* file = new SerializedFile();
    uint32_t options = kSerializedFileForReading | (IsBuiltinResourcesFile(path) ? (uint32_t)kBuiltinResourcesFile : 0u);
    // On failure the path keeps the index it was given, with an empty slot, so a later attempt can
    // use it.
    if (!file->InitializeMemoryBlocks(path, blocks, size, base, options))
    {
        delete file;
        return false;
    }
    m_Files[fileIndex] = file;
    PostLoadNameSpace(fileIndex);
    // Recorded only once the file is open, so a failed attempt does not make IsPathRegistered
    // answer true.
    m_StreamedPaths.insert(path);
    return true;
}

void PersistentManager::UnloadFile(const EngineString& path)
{
    Mutex::AutoLock lock(m_MainLock);
    Mutex::AutoLock streamLock(m_StreamLock);
    int32_t fileIndex = InsertPathNameInternal(path, false);
    if (fileIndex != -1)
    {
        CloseFile(fileIndex);
        // Dropping the refusal and the damaged-object marks gives the file a fresh start: the next
        // request reads it anew. The lists of refused and damaged files and the damage count keep
        // their history.
        m_RefusedSlots.erase(fileIndex);
        ForgetDamagedObjects(fileIndex);
        // PostLoadNameSpace fills both tables again at the next opening. Instance IDs stay in the
        // Remapper, so loading one of them later brings the file back.
        m_GlobalToLocal[fileIndex].clear();
        m_LocalToGlobal[fileIndex].clear();
    }
    m_StreamedPaths.erase(path);
}

void PersistentManager::UnloadUnusedFiles()
{
    Mutex::AutoLock lock(m_MainLock);
    int closed = 0;
    int open = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        if (m_Files[i] == nullptr)
            continue;
        // A closed file comes back through GetSerializedFileInternal, which looks on disk; one
        // held in memory may have no file there and is kept.
        if (m_Files[i]->IsMemoryResident())
        {
            ++open;
            continue;
        }
        CloseFile((int32_t)i);
        m_GlobalToLocal[i].clear();
        m_LocalToGlobal[i].clear();
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                 closed, open, 0);
}

bool PersistentManager::IsPathRegistered(const EngineString& path)
{
    // Takes only the stream lock, so the question need not wait for a load that holds m_MainLock.
    Mutex::AutoLock streamLock(m_StreamLock);
    return m_StreamedPaths.count(path) != 0;
}

void PersistentManager::SetPathAlias(const EngineString& path, const EngineString& alias)
{
    Mutex::AutoLock lock(m_MainLock);
    if (alias.empty())
        m_PathAliases.erase(path);
    else
        m_PathAliases.emplace(path, alias);
}

EngineString PersistentManager::ResolvePathAlias(const EngineString& path)
{
    // The caller may hold this lock already, as OpenFile does when it gets here through
    // GetSerializedFileInternal, so the mutex must let its owner lock it again.
    Mutex::AutoLock lock(m_MainLock);
    auto found = m_PathAliases.find(path);
    return found != m_PathAliases.end() ? found->second : path;
}

// Neither opens the file nor checks that the object exists: path and path ID simply get their
// instance ID, and a wrong pair shows up only when the object is loaded.
int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const EngineString& path, int32_t pathID)
{
    Mutex::AutoLock lock(m_MainLock);
    int32_t fileIndex = InsertPathNameInternal(path, true);
    return m_Remapper->GetOrCreateInstanceID(fileIndex, pathID);
}

// Translates a reference as stored in the file being read. If that file's local ID 1 maps to index
// 9, the pair (1, 40) becomes the instance ID of object 40 in file 9. The result is 0 for path ID
// 0, an unmapped file ID, or when no file is active. It takes no lock, so the caller must keep
// other threads off m_ActiveFiles and the tables.
int32_t PersistentManager::LocalSerializedObjectIdentifierToInstanceID(int32_t fileID, int32_t pathID)
{
    if (pathID == 0 || m_ActiveFiles.empty())
        return 0;
    int32_t top = m_ActiveFiles.back();
    int32_t globalIndex;
    if (fileID == 0)
    {
        globalIndex = top;
    }
    else
    {
        const std::map<int32_t, int32_t>& localToGlobal = m_LocalToGlobal[top];
        auto found = localToGlobal.find(fileID);
        if (found == localToGlobal.end())
            return 0;
        globalIndex = found->second;
    }
    const int32_t instanceID = m_Remapper->GetOrCreateInstanceID(globalIndex, pathID);
    // A reference read from a file often names an object loaded soon after.
    idmap_detail::PrefetchEntry(instanceID);
    return instanceID;
}

// The reverse translation, relative to the file on top of m_ActiveFiles. {0, 0} is the empty
// reference, returned for ID 0, an unknown ID or when no file is active.
LocalSerializedObjectIdentifier PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID)
{
    LocalSerializedObjectIdentifier local = {0, 0};
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ActiveFiles.empty() || !m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return local;
    int32_t top = m_ActiveFiles.back();
    std::map<int32_t, int32_t>& globalToLocal = m_GlobalToLocal[top];
    auto found = globalToLocal.find(identifier.serializedFileIndex);
    if (found != globalToLocal.end())
    {
        local.localSerializedFileIndex = found->second;
    }
    else
    {
        // The top file does not refer to the object's file yet: add an external reference.
        SerializedFile* topFile = m_Files[top];
        if (topFile == nullptr)
            return local;
        int32_t localID = topFile->AddExternalRef(PathIDToFileIdentifierInternal(identifier.serializedFileIndex));
        // Both tables learn the new local ID, so the next reference to the same file takes the
        // branch above and adds no second entry.
        globalToLocal[identifier.serializedFileIndex] = localID;
        m_LocalToGlobal[top][localID] = identifier.serializedFileIndex;
        local.localSerializedFileIndex = localID;
    }
    // Set last, so that the early return for a closed top file still yields {0, 0}.
    local.localIdentifierInFile = identifier.localIdentifierInFile;
    return local;
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_MainLock);
    return m_Remapper->InstanceIDToIdentifier(instanceID, identifier);
}

void PersistentManager::ReserveInitialInstanceIDs()
{
    Mutex::AutoLock lock(m_MainLock);
    // The mark is only raised: from 500 it goes to 10000, while 12000 stays as it is.
    if (m_Remapper->GetHighestInstanceID() < 10000)
        m_Remapper->SetHighestInstanceID(10000);
    LowerRuntimeInstanceIDCounter();
}

void PersistentManager::ForgetObject(int32_t instanceID, bool destroyInFile)
{
    Object* object = FindObjectInIDMapLocked(instanceID);
    // A loaded object that is not persistent has no tie to a file to cut. An ID with no object in
    // memory goes on, because its mapping may still exist.
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    // The identifier has to be fetched before Remove drops the mapping, or the object could no
    // longer be found in its file.
    if (destroyInFile && m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
    {
        SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
        if (file != nullptr)
            file->DestroyObject(identifier.localIdentifierInFile);
    }
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Also fills the identifier, which callers need for the read itself. It may open the file, so
// m_MainLock should be held.
SerializedFile* PersistentManager::FindFileOfInstanceID(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    return GetSerializedFileInternal(identifier.serializedFileIndex);
}

// Reads one object and keeps the record of damage. On false, object may still point to what the
// failed read made, and the caller has to deal with it.
bool PersistentManager::ReadFromFile(SerializedFile& file, int32_t fileIndex, int32_t pathID, int32_t instanceID,
                                     ObjectCreationMode mode, bool persistent, Object*& object)
{
    const std::pair<int32_t, int32_t> key(fileIndex, pathID);
    // Reported once, when found; reading it again would only report it again.
    if (m_DamagedObjects.count(key) != 0)
    {
        // Rises for each refused attempt as well, so the count measures failed reads, not distinct
        // objects.
        ++m_DamageCount;
        return false;
    }
    // References inside the object are translated against the top of this stack. Being a stack, it
    // lets one read run within another: the inner one sees its own file, and the pop restores the
    // outer one.
    m_ActiveFiles.push_back(fileIndex);
    const bool sound = file.ReadObject(pathID, instanceID, mode, persistent, object);
    m_ActiveFiles.pop_back();
    if (sound)
        return true;
    // From now on this pair is turned away at the top of the method, until UnloadFile clears the
    // marks of its file.
    m_DamagedObjects.insert(key);
    ++m_DamageCount;
    const EngineString path = file.GetReader()->GetPathName();
    if (std::find(m_DamagedFiles.begin(), m_DamagedFiles.end(), path) == m_DamagedFiles.end())
        m_DamagedFiles.push_back(path);
    return false;
}

void PersistentManager::ForgetDamagedObjects(int32_t fileIndex)
{
    // The set is ordered by file index, then path ID. For file 3 the range runs from (3,
    // INT32_MIN) up to but not including (4, INT32_MIN), which covers all its path IDs, negative
    // ones included.
    m_DamagedObjects.erase(m_DamagedObjects.lower_bound(std::make_pair(fileIndex, INT32_MIN)),
                           m_DamagedObjects.lower_bound(std::make_pair(fileIndex + 1, INT32_MIN)));
}

// Looks in three places in a fixed order: the ID map, the objects read by a loading thread, and
// only then the file. Null means unknown, absent or damaged.
Object* PersistentManager::LoadObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    // A second read of an object already in memory would make a twin the ID map refuses. On the main
    // thread the look takes no lock of the map, as every main-thread look-up does (FindObjectInIDMap).
    if (Object* loaded = Thread::CurrentThreadIsMainThread() ? FindObjectInIDMap(instanceID) : FindObjectInIDMapLocked(instanceID))
        return loaded;
    // An object waiting for activation is not in the ID map yet, so the look above misses it;
    // without this step it would be read a second time.
    if (Object* threaded = ExtractThreadLoadedObject(instanceID))
        return threaded;
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FindFileOfInstanceID(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    Object* object = nullptr;
    if (!ReadFromFile(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                      kCreateObjectDefault, true, object))
    {
        // Damaged bytes make no object: the reference resolves to none, as to a missing one.
        DeleteNonPersistentObject(object);
        return nullptr;
    }
    if (object != nullptr)
    {
        {
            // The check comes before OnAfterLoad, so the hook sees the object as the check left
            // it. The inner block ends the life of source before the hook runs.
            ConsistencyCheckSource source(identifier.serializedFileIndex, identifier.localIdentifierInFile);
            CheckConsistencyAfterLoad(*object);
        }
        object->OnAfterLoad(kDidLoadFromDisk);
    }
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    // The existing object is passed in, where LoadObject starts from null, and the read uses its
    // present instance ID, so references to it go on naming the same object.
    ReadFromFile(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, object->GetInstanceID(),
                 kCreateObjectDefault, true, object);
    object->OnAfterLoad(kDidLoadFromDisk);
    return true;
}

// Answers without reading the object, though it may open the file to look.
bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    if (IsThreadLoading(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FindFileOfInstanceID(instanceID, identifier);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return false;
    if (m_DamagedObjects.count(std::make_pair(identifier.serializedFileIndex, identifier.localIdentifierInFile)) != 0)
        return false;
    const ClassRecord* record = FindObjectClass(file->GetClassIDOfPathID(identifier.localIdentifierInFile));
    // Bytes in the file are not enough: the class must be registered, have a factory and not be
    // abstract, or no object could be made from them.
    return record != nullptr && record->factory != nullptr && !record->isAbstract;
}
