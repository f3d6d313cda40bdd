#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/EngineString.h"

// What the consistency checks after loading repaired, and where the repaired data came from.
//
// A check that finds references disagreeing (a component its game object does not list, a father
// that does not list its child, a component listed under another class) repairs them and logs a
// line; data the builder writes never needs one, so each repair of data read from a file means the
// file is damaged. The loaders run each object's check inside a ConsistencyCheckSource naming the
// file the object was read from and its path ID: every repair line then ends with
// " (path ID N in '<file>')", and the file is recorded, so that the player's start can end on it
// before the repaired scene wakes. Checks outside a source (objects made at run time) log their
// lines as they are and record no file.
//
// Threads: the source is the calling thread's own; the record is shared (guarded).

class ConsistencyCheckSource
{
public:
    // `fileIndex` is the persistent manager's index of the file, `pathID` the object's ID in it; a
    // file index below 0 names no file (the scope then adds nothing).
    ConsistencyCheckSource(int32_t fileIndex, int32_t pathID);
    ~ConsistencyCheckSource();
    ConsistencyCheckSource(const ConsistencyCheckSource&) = delete;
    ConsistencyCheckSource& operator=(const ConsistencyCheckSource&) = delete;

private:
    int32_t m_FileIndex;
    int32_t m_PathID;
    const ConsistencyCheckSource* m_Outer;
    friend std::string RepairSourceText();
    friend void NoteConsistencyRepair();
};

// " (path ID N in '<file>')" while a check of an object read from a file runs, the file named as
// its reader names it (as the damage lines do); else empty.
std::string RepairSourceText();
// Counts one repair; inside a source it records the source's file (each file once).
void NoteConsistencyRepair();
// The repairs counted so far.
uint32_t GetConsistencyRepairCount();
// The files whose objects were repaired, in the order first found, as RepairSourceText names them.
std::vector<EngineString> GetFilesWithRepairs();
// Forgets the count and the files (tests; a fuzz target between its inputs).
void ClearConsistencyRepairs();
