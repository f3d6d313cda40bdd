// quarn-dump FILE
//
// Opens a serialized file the way the player does and prints its header, its object table, its
// external references and, for every object, the fields its class's walk reads, with their
// values as stored (through the class's type tree). Engine messages (a corrupt file, a size
// mismatch, an unknown class) print as they occur. Exits with 1 when the file cannot be opened
// as a serialized file, else 0, even when some objects could not be read.
//
// Script components store their script's fields, which only the script class describes. When the
// file's folder is a data folder (Managed/ and mainData beside the file), the tool starts the
// managed runtime from Managed/ and loads the main data's MonoManager first, as the player does,
// so script components list their script's fields too; without one they show their bytes.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/Object.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFile.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/EngineString.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/PathUtils.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "scripting/MonoManager.h"
#include "tools/ToolEngine.h"

namespace
{
EngineString AbsolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        return path;
    return JoinPath(cwd, path);
}

void PrintHeader(const EngineString& path, const SerializedFile& file)
{
    const SerializedFileHeader& header = file.GetHeader();
    std::printf("File: %s\n", path.c_str());
    std::printf("Format version: %u\n", header.version);
    std::printf("Metadata size: %u\n", header.metadataSize);
    std::printf("File size: %u\n", header.fileSize);
    std::printf("Data offset: %u\n", header.dataOffset);
    std::printf("Byte order: %s\n", header.endianness ? "big-endian" : "little-endian");
    std::printf("Engine version: \"%s\"\n", header.engineVersion.c_str());
    std::printf("Target platform: %d\n", header.targetPlatform);
    std::printf("Type trees present: %d\n", header.typeTreesPresent);
    std::printf("Long path IDs: %s\n", header.longPathIDs ? "yes" : "no");

    std::printf("\nObjects: %zu\n", file.GetObjectCount());
    std::printf("  %10s %8s %8s %10s %10s  %s\n", "path ID", "class ID", "type ID", "start", "size", "class");
    for (size_t i = 0; i < file.GetObjectCount(); ++i)
    {
        const ObjectInfo& info = file.GetObjectInfo(i);
        const char* name = ClassIDToName(info.classID);
        std::printf("  %10d %8d %8d %10u %10u  %s%s\n", info.pathID, (int)info.classID, info.typeID, info.byteStart,
                    info.byteSize, name[0] != 0 ? name : "(unknown class)", info.isDestroyed ? " (destroyed)" : "");
    }

    std::printf("\nExternal references: %zu\n", file.GetExternalRefCount());
    for (size_t i = 0; i < file.GetExternalRefCount(); ++i)
    {
        const FileIdentifier& identifier = file.GetExternalRef(i);
        std::printf("  %zu: \"%s\" type %d guid %s\n", i + 1, identifier.pathName.c_str(), identifier.type,
                    BytesToHexString(identifier.guid.data, sizeof(identifier.guid.data)).c_str());
    }
}

void PrintObject(PersistentManager& manager, const EngineString& path, SerializedFile& file, const ObjectInfo& info)
{
    const char* name = ClassIDToName(info.classID);
    std::printf("\nObject %d: %s (class %d), %u bytes\n", info.pathID, name[0] != 0 ? name : "(unknown class)",
                (int)info.classID, info.byteSize);
    std::fflush(stdout);
    if (info.isDestroyed)
    {
        std::printf("  (destroyed)\n");
        return;
    }

    std::vector<uint8_t> bytes(info.byteSize);
    if (!bytes.empty())
        file.GetReader()->DirectRead(bytes.data(), file.GetBase() + info.byteStart, bytes.size());

    // Reading the object through the engine reports what the player would report.
    Object* object = manager.LoadObject(manager.GetInstanceIDFromPathAndFileID(path, info.pathID));
    std::fflush(stdout);
    TypeTree tree;
    if (object != nullptr)
        BuildObjectTypeTree(*object, tree, kReadWriteFromSerializedFile);
    if (object == nullptr || file.IsBigEndian() || tree.m_Type.empty())
    {
        std::printf("  (fields not shown)\n");
        EngineString hex = BytesToHexString(bytes.data(), bytes.size() < 64 ? bytes.size() : 64);
        std::printf("  bytes: %s%s\n", hex.c_str(), bytes.size() > 64 ? " ..." : "");
        return;
    }
    EngineString listing;
    DumpTypeTreeData(tree, bytes.data(), bytes.size(), listing);
    // Indent the listing under the object's heading.
    EngineString indented = "  ";
    for (size_t i = 0; i < listing.size(); ++i)
    {
        indented += listing[i];
        if (listing[i] == '\n' && i + 1 < listing.size())
            indented += "  ";
    }
    std::fputs(indented.c_str(), stdout);
}

// Starts the runtime from <folder>/Managed and loads the main data's MonoManager (which loads the
// assemblies it names). False, with nothing started, when the folder is not a data folder.
bool StartScripts(PersistentManager& manager, const EngineString& folder)
{
    const EngineString managed = JoinPath(folder, "Managed");
    const EngineString mainData = JoinPath(folder, "mainData");
    if (!IsDirectoryCreated(managed) || !IsFileCreated(mainData))
        return false;
    // The runtime's start-up lines, kept for a failure report instead of being printed.
    std::string startup;
    ConsoleTextCapture capture(startup);
    bool started = InitializeMono({managed}, managed);
    Object* monoManager = nullptr;
    if (started)
    {
        manager.Lock();
        SerializedFile* file = manager.GetSerializedFile(mainData);
        for (size_t i = 0; file != nullptr && i < file->GetObjectCount(); ++i)
            if (file->GetObjectInfo(i).classID == MonoManager::kClassID)
            {
                const int32_t pathID = file->GetObjectInfo(i).pathID;
                manager.Unlock();
                monoManager = manager.LoadObject(manager.GetInstanceIDFromPathAndFileID(mainData, pathID));
                manager.Lock();
                break;
            }
        manager.Unlock();
    }
    capture.Stop();
    if (monoManager == nullptr)
        std::printf("Scripts: not loaded from %s (script fields not shown)\n%s\n", managed.c_str(), startup.c_str());
    else
        std::printf("Scripts: loaded from %s\n", managed.c_str());
    return started;
}

int Dump(const char* argument)
{
    const EngineString path = AbsolutePath(argument);
    // References to sibling files resolve next to the file, as they do in the data folder.
    SetBaseDirectory(GetParentPath(path));
    PathNamePersistentManager* manager = new PathNamePersistentManager();
    manager->ReserveInitialInstanceIDs();
    const bool scripts = StartScripts(*manager, GetParentPath(path));

    int status = 0;
    manager->Lock();
    SerializedFile* file = manager->GetSerializedFile(path);
    if (file == nullptr)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "quarn-dump: '%s' cannot be opened as a serialized file\n", path.c_str());
        status = 1;
    }
    else
    {
        PrintHeader(path, *file);
        for (size_t i = 0; i < file->GetObjectCount(); ++i)
            PrintObject(*manager, path, *file, file->GetObjectInfo(i));
    }
    manager->Unlock();

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(0, &objects, false);
    for (Object* object : objects)
        DeleteObject(object);
    DestroyPersistentManager();
    if (scripts)
        CleanupMono();
    ClearBaseDirectory();
    return status;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: quarn-dump FILE\n");
        return 2;
    }
    ToolEngine engine;
    int status = Dump(argv[1]);
    std::fflush(stdout);
    return status;
}
