#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "animation/CrossReference.h"
#include "animation/KinervaMemory.h"
#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"

namespace kinerva
{
struct AvatarConstant;
}

// A character's skeleton for the animator: the constant (skeletons, poses, the humanoid
// description and the root-motion set-up) in the avatar's own arena, reserved at the stored size
// so it lands in one block, and the table from transform path hashes to paths. A constant the
// runtime could not evaluate safely (node and ID lists of different lengths, a parent not below
// its node, an axes, bone or node index out of range) is refused at load with an error naming
// the avatar. The animators that use it are told when it loads or goes.
class Avatar : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(Avatar, NamedObject)

    Avatar(MemoryLabel label, ObjectCreationMode mode);
    ~Avatar() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Rebuilds a human-to-avatar skeleton index array whose length is not the human skeleton's
    // node count.
    void CheckConsistency() override;

    const kinerva::AvatarConstant* GetAsset() const { return m_Avatar; }
    bool IsHuman() const;
    bool HasRootMotion() const;
    const std::map<uint32_t, std::string>& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    // Replaces the constant with a copy of `constant` made by a write and read walk (the data
    // builder's way in), with its path names; the stored size is measured so the copy fits one block.
    void SetAsset(const kinerva::AvatarConstant* constant, const std::map<uint32_t, std::string>& names);

    CrossReferenceList& GetUsers() { return m_Users; }
    void NotifyUsers();
    kinerva::memory::ChainedAllocator& GetArena() { return m_Arena; }

    QUARN_DECLARE_SERIALIZE(Avatar)

private:
    void DropConstant();

    kinerva::memory::ChainedAllocator m_Arena;
    kinerva::AvatarConstant* m_Avatar = nullptr;
    std::map<uint32_t, std::string> m_TOS;
    uint32_t m_AvatarSize = 0;
    CrossReferenceList m_Users;
};
