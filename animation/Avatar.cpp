#include "animation/Avatar.h"

#include <algorithm>

#include "animation/AnimationClipBytes.h"
#include "animation/BlobTransfer.h"
#include "animation/kinerva/AvatarWalk.h"
#include "animation/kinerva/ControllerConstant.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"

namespace
{
void InitializeAvatar()
{
    // Older files name the avatar skeleton and its pose m_Skeleton and m_SkeletonPose.
    kinerva::RegisterControllerFieldNames();
}
}  // namespace

// Registered by the animation module beside the fixed class table.
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(Avatar, "Avatar", kNamedObjectClassID, &InitializeAvatar, nullptr, nullptr);

Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_Arena(4096), m_Users(this) {}

Avatar::~Avatar()
{
    NotifyUsers();
    CrossReferenceList::Clear(m_Users);
    m_TOS.clear();
    DropConstant();
}

void Avatar::DropConstant()
{
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    m_Arena.Reset();
}

void Avatar::NotifyUsers() { CrossReferenceList::SendMessageToAll(m_Users, kDidModifyAvatar); }

void Avatar::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    NotifyUsers();
}

bool Avatar::IsHuman() const
{
    const kinerva::Human* human = m_Avatar != nullptr ? m_Avatar->m_Human.Get() : nullptr;
    const kinerva::Skeleton* skeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    return skeleton != nullptr && skeleton->m_NodeCount != 0;
}

bool Avatar::HasRootMotion() const { return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1; }

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Avatar == nullptr || !IsHuman())
        return;
    const kinerva::Skeleton& humanSkeleton = *m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t count = humanSkeleton.m_NodeCount;
    if (m_Avatar->m_HumanSkeletonIndexArray.m_Count == count && !m_Avatar->m_HumanSkeletonIndexArray.m_Data.IsNull())
        return;
    // The old array's block is not given back: the arena frees everything at once.
    int32_t* indices = static_cast<int32_t*>(m_Arena.Allocate(count * 4, 4));
    if (indices == nullptr)
        return;
    kinerva::BuildNodeIndexMap(indices, humanSkeleton, m_Avatar->m_AvatarSkeleton.Get());
    OffsetArray<int32_t>& array = m_Avatar->m_HumanSkeletonIndexArray;
    int32_t* old = array.m_Data.Get();
    if (array.m_Data.Set(indices))
    {
        array.m_Count = count;
        return;
    }
    // Out of an offset's reach (the constant was not read here): the avatar cannot be evaluated.
    array.m_Data.Set(old);
    ErrorString(FormatString("Avatar '%s' can not be loaded: its human skeleton index array can not be rebuilt.",
                             GetName()).c_str());
    DropConstant();
    m_TOS.clear();
}

void Avatar::SetAsset(const kinerva::AvatarConstant* constant, const std::map<uint32_t, std::string>& names)
{
    // As the controller does: a first read into one large block measures the in-memory size; the
    // stored size is that plus 15, the alignment slack the arena's fit test keeps.
    DropConstant();
    m_TOS.clear();
    if (constant == nullptr)
        return;
    if (const char* fault = kinerva::CheckAvatarConstant(*constant))
    {
        ErrorString(FormatString("Avatar '%s' can not be loaded: %s.", GetName(), fault).c_str());
        return;
    }
    Avatar* staging = static_cast<Avatar*>(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (staging == nullptr)
        return;
    staging->SetName(GetName());
    staging->m_Avatar = const_cast<kinerva::AvatarConstant*>(constant);
    staging->m_TOS = names;
    staging->m_AvatarSize = 0;
    const size_t plainSize = WriteObjectBytes(*staging).size();
    staging->m_AvatarSize = (uint32_t)std::min<uint64_t>(0xFFFFFFF0u, (uint64_t)plainSize * 8 + 4096);
    std::vector<uint8_t> bytes = WriteObjectBytes(*staging);
    ReadObjectBytes(*this, bytes);
    const auto* block = m_Arena.GetFirstBlock();
    const uint8_t* end = static_cast<const uint8_t*>(m_Arena.Allocate(1, 1));
    uint32_t used = staging->m_AvatarSize;
    if (block != nullptr && block->next == nullptr && end >= block->data && end <= block->data + block->capacity)
        used = (uint32_t)(end - block->data);
    staging->m_AvatarSize = used + 15;
    bytes = WriteObjectBytes(*staging);
    staging->m_Avatar = nullptr;
    DeleteObject(staging);
    DropConstant();
    m_TOS.clear();
    ReadObjectBytes(*this, bytes);
}

template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    uint32_t storedSize = m_AvatarSize;
    transfer.Transfer(storedSize, "m_AvatarSize");

    if constexpr (TransferFunction::kIsTypeTree)
    {
        kinerva::memory::ChainedAllocator scratch;
        if (auto* description = blob_detail::NewRecord<kinerva::AvatarConstant>(scratch, 16))
            kinerva::AvatarWalk<TransferFunction>(transfer, scratch).Constant(*description, "m_Avatar");
        transfer.Transfer(m_TOS, "m_TOS");
        return;
    }
    else
    {
        const char* fault = nullptr;
        if (m_Avatar == nullptr && (TransferFunction::kIsReading || TransferFunction::kIsWriting))
        {
            uint32_t reserve = TransferFunction::kIsReading ? storedSize : m_AvatarSize;
            if constexpr (TransferFunction::kIsReading)
            {
                // The stored size only lays the constant out; damaged data reserves no more than
                // a constant read from the rest of the stream could use.
                BlockReadCursor& cursor = transfer.GetCursor();
                const size_t left =
                    cursor.GetRangeEnd() > cursor.GetPosition() ? cursor.GetRangeEnd() - cursor.GetPosition() : 0;
                const uint64_t bound = (uint64_t)left * 8 + 4096;
                if (reserve > bound)
                    reserve = (uint32_t)bound;
                // Room after the constant for CheckConsistency's repaired index array (4 bytes per
                // human skeleton node, and a node takes at least 12 bytes of the stream), so that
                // it lands in the same block, within an offset's reach.
                const uint64_t slack = (uint64_t)(left / 12) * 4 + 16;
                reserve = (uint32_t)std::min<uint64_t>(0xFFFFFFF0u, (uint64_t)reserve + slack);
            }
            m_Arena.Reserve(reserve);
            m_Avatar = blob_detail::NewRecord<kinerva::AvatarConstant>(m_Arena, 16);
        }
        if constexpr (TransferFunction::kIsReading)
            m_AvatarSize = storedSize;
        if (m_Avatar != nullptr)
        {
            kinerva::AvatarWalk<TransferFunction> walk(transfer, m_Arena);
            walk.Constant(*m_Avatar, "m_Avatar");
            fault = walk.Fault();
        }
        else
        {
            kinerva::memory::ChainedAllocator scratch;
            if (auto* placeholder = blob_detail::NewRecord<kinerva::AvatarConstant>(scratch, 16))
                kinerva::AvatarWalk<TransferFunction>(transfer, scratch).Constant(*placeholder, "m_Avatar");
        }
        transfer.Transfer(m_TOS, "m_TOS");
        if constexpr (TransferFunction::kIsReading)
        {
            if (fault == nullptr && transfer.GetCursor().HasError())
                fault = "its data ends before its counts say";
            if (fault == nullptr && m_Avatar != nullptr)
                fault = kinerva::CheckAvatarConstant(*m_Avatar);
            if (fault != nullptr)
            {
                ErrorString(FormatString("Avatar '%s' can not be loaded: %s.", GetName(), fault).c_str());
                DropConstant();
                m_TOS.clear();
            }
        }
    }
}

QUARN_IMPLEMENT_SERIALIZE(Avatar)
