/*
 * Holds the controller asset: a ControllerConstant in the object's own arena, a map from name
 * hashes to strings and the list of clips. Data comes in through Transfer, either from a stream or
 * from SetController, which writes its arguments out through a temporary object and reads them
 * back. GetAnimationSetBindings builds the clip set bindings from the constant and the clips on
 * demand and caches them in an allocator apart from the arena. The bindings are released before
 * the constant they were built from goes away, and also when a clip reports a change, after which
 * the users of the controller are told.
 */
#include "animation/AnimatorController.h"

#include <algorithm>

#include "animation/AnimationClipBytes.h"
#include "animation/BlobTransfer.h"
#include "animation/ClipSetBindings.h"
#include "animation/kinerva/ControllerWalk.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"

namespace
{
void OnControllerClipChanged(void* receiver, int, MessageData&)
{
    // The stale bindings go before the users hear of the change, so a user that asks for them
    // while handling the message gets a set built from the changed clip.
    static_cast<AnimatorController*>(receiver)->ReleaseAnimationSetBindings();
    static_cast<AnimatorController*>(receiver)->NotifyUsers();
}

void InitializeAnimatorController()
{
    RegisterMessageHandler(AnimatorController::kClassID, kDidModifyMotion, &OnControllerClipChanged, 0);
    // The animator component registers these at its own start-up; until it exists the controller,
    // the one reader of these records, does.
    kinerva::RegisterControllerFieldNames();
}
}  // namespace

// Registered by the animation module beside the fixed class table.
QUARN_IMPLEMENT_ABSTRACT_MODULE_ENGINE_CLASS(RuntimeAnimatorController, "RuntimeAnimatorController",
                                            kNamedObjectClassID);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AnimatorController, "AnimatorController", kRuntimeAnimatorControllerClassID,
                                    &InitializeAnimatorController, nullptr, nullptr);

// ---- RuntimeAnimatorController -------------------------------------------------------------------

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Users(this), m_Dependencies(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Users are told while both lists still stand; clearing m_Users first would leave nobody to
    // notify.
    NotifyUsers();
    CrossReferenceList::Clear(m_Dependencies);
    CrossReferenceList::Clear(m_Users);
}

void RuntimeAnimatorController::NotifyUsers()
{
    CrossReferenceList::SendMessageToAll(m_Users, kDidModifyAnimatorController);
}

void RuntimeAnimatorController::RebuildDependencies()
{
    // Starting from an empty list drops links to clips the controller no longer has and keeps a
    // second call from linking the rest twice. Pointers that resolve to nothing are skipped.
    CrossReferenceList::Clear(m_Dependencies);
    for (const PPtr<AnimationClip>& pointer : GetAnimationClipsToRegister())
        if (AnimationClip* clip = pointer.Dereference())
            clip->LinkUser(m_Dependencies);
}

template <class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

QUARN_IMPLEMENT_SERIALIZE(RuntimeAnimatorController)

// The override controller starts its field walk with this one, from its own file: the walk is
// instantiated here for each transfer, not left to whatever this file's object happens to keep out
// of line.
template void RuntimeAnimatorController::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void RuntimeAnimatorController::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void RuntimeAnimatorController::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void RuntimeAnimatorController::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// ---- AnimatorController ----------------------------------------------------------------------------

AnimatorController::AnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Arena(4096)
{
}

AnimatorController::~AnimatorController()
{
    // The base destructor notifies as well, but by then the members of this class are gone. This
    // earlier call reaches the users while the constant, the bindings and the clips still exist.
    NotifyUsers();
    m_TOS.clear();
    DropConstant();
    m_AnimationClips.clear();
}

// Leaves the controller without a constant, its size at 0 and the arena reset. The names and clips
// stay, so callers that want an empty asset clear those themselves.
void AnimatorController::DropConstant()
{
    ReleaseAnimationSetBindings();
    m_Controller = nullptr;
    m_ControllerSize = 0;
    m_Arena.Reset();
}

// Gives null while there is no constant. The pointer is good until ReleaseAnimationSetBindings,
// which a changed clip or DropConstant triggers, so a caller must not hold it past those.
void* AnimatorController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr && m_Controller != nullptr)
        m_AnimationSetBindings = BuildClipSetBindings(m_Controller, m_AnimationClips, m_BindingsAllocator);
    return m_AnimationSetBindings;
}

void AnimatorController::ReleaseAnimationSetBindings()
{
    ReleaseClipSetBindings(static_cast<ClipSetBindings*>(m_AnimationSetBindings), m_BindingsAllocator);
    m_AnimationSetBindings = nullptr;
}

AnimationClip* RuntimeAnimatorController::GetAnimationClip(size_t index)
{
    const std::vector<PPtr<AnimationClip>> clips = GetAnimationClips();
    return index < clips.size() ? clips[index].Dereference() : nullptr;
}

std::vector<PPtr<AnimationClip>> AnimatorController::GetAnimationClips()
{
    GetAsset();
    return m_AnimationClips;
}

// Does the base version's lookup without copying the whole clip list. An index past the end gives
// null.
AnimationClip* AnimatorController::GetAnimationClip(size_t index)
{
    GetAsset();
    return index < m_AnimationClips.size() ? m_AnimationClips[index].Dereference() : nullptr;
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    // lower_bound finds the first key not below the ID, hence the equality test: with keys 10 and
    // 20, asking for 15 lands on 20 and must give the empty string.
    auto found = m_TOS.lower_bound(id);
    return found != m_TOS.end() && found->first == id ? found->second : std::string();
}

void AnimatorController::SetController(const kinerva::ControllerConstant* constant,
                                       const std::map<uint32_t, std::string>& names,
                                       const std::vector<PPtr<AnimationClip>>& clips)
{
    // The constant travels through its serialized form, so the copy lands in this asset's arena
    // as a read lays it out. A first read into one large block measures the in-memory size; the
    // stored size is that plus 15, the alignment slack the arena's fit test keeps.
    DropConstant();
    m_TOS.clear();
    m_AnimationClips.clear();
    if (constant == nullptr)
        return;
    // The old contents are already dropped here, so a constant that fails the check leaves the
    // controller empty rather than as it was.
    if (const char* fault = kinerva::CheckControllerConstant(*constant, (uint32_t)clips.size()))
    {
        ErrorString(FormatString("AnimatorController '%s' can not be loaded: %s.", GetName(), fault).c_str());
        return;
    }
    AnimatorController* staging = static_cast<AnimatorController*>(
        CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (staging == nullptr)
        return;
    staging->SetName(GetName());
    // Borrowed, not copied: the staging object only writes from it, and the pointer is taken back
    // before the object is deleted.
    staging->m_Controller = const_cast<kinerva::ControllerConstant*>(constant);
    staging->m_TOS = names;
    staging->m_AnimationClips = clips;
    staging->m_ControllerSize = 0;
    const size_t plainSize = WriteObjectBytes(*staging).size();
    // A generous guess for the measuring read, so that the constant fits one block: 1000 plain
    // bytes give 12096. The sum is made in 64 bits and capped so that it fits the 32-bit field.
    staging->m_ControllerSize = (uint32_t)std::min<uint64_t>(0xFFFFFFF0u, (uint64_t)plainSize * 8 + 4096);
    std::vector<uint8_t> bytes = WriteObjectBytes(*staging);
    ReadObjectBytes(*this, bytes);
    const auto* block = m_Arena.GetFirstBlock();
    // A one-byte allocation without alignment marks where the arena's used part ends.
    const uint8_t* end = static_cast<const uint8_t*>(m_Arena.Allocate(1, 1));
    uint32_t used = staging->m_ControllerSize;
    // The distance from the block's start is the used size only if the arena has a single block
    // and the probe lies in it. Otherwise the generous guess stays.
    if (block != nullptr && block->next == nullptr && end >= block->data && end <= block->data + block->capacity)
        used = (uint32_t)(end - block->data);
    staging->m_ControllerSize = used + 15;
    bytes = WriteObjectBytes(*staging);
    staging->m_Controller = nullptr;
    DeleteObject(staging);
    // The measuring read filled this object, so it is emptied again; the second read then reserves
    // its arena from the measured size.
    DropConstant();
    m_TOS.clear();
    m_AnimationClips.clear();
    ReadObjectBytes(*this, bytes);
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Read into a local, so that m_ControllerSize changes only once the arena has been reserved.
    uint32_t storedSize = m_ControllerSize;
    transfer.Transfer(storedSize, "m_ControllerSize");

    if constexpr (TransferFunction::kIsTypeTree)
    {
        // A type tree describes the layout alone, so a scratch record is walked and the asset's
        // own constant is left untouched.
        kinerva::memory::ChainedAllocator scratch;
        if (auto* description = blob_detail::NewRecord<kinerva::ControllerConstant>(scratch, 4))
            kinerva::ControllerWalk<TransferFunction>(transfer, scratch).Controller(*description, "m_Controller");
    }
    else
    {
        const char* fault = nullptr;
        // Writing a controller without a constant also makes an empty one, so the stream has the
        // same fields either way. Other transfers, such as the pointer remap, walk a scratch
        // placeholder below instead.
        if (m_Controller == nullptr && (TransferFunction::kIsReading || TransferFunction::kIsWriting))
        {
            uint32_t reserve = TransferFunction::kIsReading ? storedSize : m_ControllerSize;
            if constexpr (TransferFunction::kIsReading)
            {
                // The stored size only lays the constant out; damaged data reserves no more than
                // a constant read from the rest of the stream could use.
                BlockReadCursor& cursor = transfer.GetCursor();
                // The comparison keeps the unsigned subtraction from wrapping when the position is
                // at or past the range's end.
                const size_t left = cursor.GetRangeEnd() > cursor.GetPosition() ? cursor.GetRangeEnd() - cursor.GetPosition() : 0;
                // With 1000 bytes left the bound is 12096, so a stored size of 4000000000 reserves
                // 12096 bytes and one of 5000 is taken as it is.
                const uint64_t bound = (uint64_t)left * 8 + 4096;
                if (reserve > bound)
                    reserve = (uint32_t)bound;
            }
            m_Arena.Reserve(reserve);
            m_Controller = blob_detail::NewRecord<kinerva::ControllerConstant>(m_Arena, 4);
        }
        if constexpr (TransferFunction::kIsReading)
            m_ControllerSize = storedSize;
        if (m_Controller != nullptr)
        {
            kinerva::ControllerWalk<TransferFunction> walk(transfer, m_Arena);
            walk.Controller(*m_Controller, "m_Controller");
            fault = walk.Fault();
        }
        else
        {
            kinerva::memory::ChainedAllocator scratch;
            if (auto* placeholder = blob_detail::NewRecord<kinerva::ControllerConstant>(scratch, 4))
                kinerva::ControllerWalk<TransferFunction>(transfer, scratch).Controller(*placeholder, "m_Controller");
        }
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // Running out of data replaces any fault the walk reported, since values read past the
            // end can cause such a fault themselves.
            if (transfer.GetCursor().HasError())
                fault = "its data ends before its counts say";
            // This waits until the clips are read because the constant is checked against their
            // number.
            if (fault == nullptr && m_Controller != nullptr)
                fault = kinerva::CheckControllerConstant(*m_Controller, (uint32_t)m_AnimationClips.size());
            if (fault != nullptr)
            {
                ErrorString(FormatString("AnimatorController '%s' can not be loaded: %s.", GetName(), fault).c_str());
                // A failed load ends as an empty controller, never a half-read one: constant,
                // names and clips all go.
                DropConstant();
                m_TOS.clear();
                m_AnimationClips.clear();
            }
        }
        return;
    }
    // Reached by the type tree alone. The order must match the branch above, or the described
    // layout would differ from the written one.
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
}

QUARN_IMPLEMENT_SERIALIZE(AnimatorController)
