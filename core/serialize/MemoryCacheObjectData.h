#pragma once

#include <cstdint>
#include <set>

#include "core/serialize/PPtrRemapTransfer.h"
#include "foundation/DynamicArray.h"

class Object;

// Object state in memory: an object's serialized state written to a byte array and read back, a
// copy of the state of one live object into another of its class, and the set of objects an
// object reaches through its references. Each runs on the calling thread without locks of its
// own; the objects and the array belong to the caller for the call. Messages are errors through
// LogMessage without source file or context object.

// Replaces the array's contents with the object's state written with the transfer options; the
// array is trimmed to exactly the bytes written. Logs "Error while writing serialized data." when
// the written size and the array disagree (the array keeps what was written).
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options);

// Reads the object's state from the array with the transfer options. Logs "Error while reading
// serialized data." when the walk wanted more bytes than the array holds (the object stays as
// read, the missing values zero); a walk that reads fewer bytes than the array holds is not
// reported.
void ReadObjectFromVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options);

// Copies the state of one live object into another of the same class (references, links of the
// hierarchy excepted, travel as instance IDs; option 0x4000), then runs the destination's
// OnAfterLoad with mode 4. Logs "Source and Destination Types do not match" and leaves the
// destination unchanged when the class IDs differ or, for script objects, when the two objects'
// type trees differ.
void CopySerializedObjectData(Object& source, Object& destination);

// Follows references carrying kMetaFlagStrongPPtr (0x40): every object they resolve to (loading
// it when needed) is added to the set once and walked in turn. References that resolve to no
// object are skipped. Returns every instance ID unchanged.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    // The set is not owned.
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(&ids) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    ~IDCollectorFunctor() override {}

private:
    std::set<int32_t>* m_IDs;
};

// Adds the object and every object it reaches through strong references to the set; cycles end
// because each object is walked once.
void CollectReferencedObjectIDs(Object& object, std::set<int32_t>& ids);
