/*
 * Connects a material with generated textures to its package, its inputs and the
 * SubstanceProcessor that does the generating. Loading turns stored instance IDs into pointers and
 * then queues the material; later input changes and regeneration requests go to the processor as
 * well. m_Textures holds the output IDs and m_ResolvedTextures the pointers found for them, slot
 * by slot, so the two must keep the same indices. A clone starts out with its source's outputs and
 * gets its own when it is first regenerated. Setting and applying inputs happens under the
 * substance lock.
 */
#include "procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GameManager.h"
#include "foundation/Memory.h"
#include "procedural/SubstanceArchive.h"
#include "procedural/SubstanceProcessor.h"
#include "textures/Texture2D.h"
#include "platform/substance/ISubstanceKit.h"

namespace
{
// Type 4 has one component; 8, 9 and 10 have two, three and four.
bool IsIntegerType(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// One to four components. Type 5, an image, is in neither group, so ClampValue neither rounds nor
// limits it.
bool IsFloatType(int internalType)
{
    return internalType >= 0 && internalType <= 3;
}

// v + 0.5 truncated, as a float; out-of-range values saturate rather than overflow.
float RoundToInteger(float v)
{
    // Truncation goes toward zero: 2.6 becomes 3.1 and then 3, while -2.6 becomes -2.1 and then
    // -2.
    const double rounded = std::trunc((double)v + 0.5);
    // Only NaN differs from itself. It has to be caught here, since std::clamp would hand it
    // through unchanged.
    if (!(rounded == rounded))
        return 0.0f;
    return (float)std::clamp(rounded, (double)INT32_MIN, (double)INT32_MAX);
}

// Drops the fraction of a bound without adding 0.5 first: a maximum of 3.7 allows 3, not 4.
float TruncateBound(float v)
{
    if (!(v == v))
        return 0.0f;
    return (float)std::trunc(std::clamp((double)v, (double)INT32_MIN, (double)INT32_MAX));
}

// "$time" is not matched, so the steady updates from UpdateTime do not make ApplyInput pack the
// linked data again.
bool IsTimeSizeOrSeed(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}
}

// ----- SubstanceInput

int SubstanceInput::ComponentCount() const
{
    switch (internalType)
    {
    case 0:
    case 4:
        return 1;
    case 1:
    case 8:
        return 2;
    case 2:
    case 9:
        return 3;
    case 3:
    case 10:
        return 4;
    // Images and unknown types have no components, which turns the loops over components into
    // no-ops.
    default:
        return 0;
    }
}

void SubstanceInput::ClampValue(float v[4]) const
{
    if (type == kTypeEnum && !enumValues.empty())
    {
        // Converting NaN or a magnitude of 2^31 and above to int is undefined, so such values are
        // looked up as INT32_MIN instead. A value that matches no item falls back to the first
        // one.
        const int chosen = (v[0] == v[0] && std::fabs(v[0]) < 2147483648.0f) ? (int)v[0] : INT32_MIN;
        for (const SubstanceEnumItem& item : enumValues)
            if (item.value == chosen)
                return;
        v[0] = (float)enumValues.front().value;
        return;
    }
    const int count = ComponentCount();
    if (flags & kFlagClamp)
    {
        if (IsIntegerType(internalType))
        {
            // With a range of 0.5 to 3.7 the bounds become 0 and 3, so 3.6 rounds to 4 and ends at
            // 3. Taking the maximum before the minimum means that the upper bound wins if the two
            // are reversed.
            const float lo = TruncateBound(minimum), hi = TruncateBound(maximum);
            for (int i = 0; i < count; ++i)
                v[i] = std::min(std::max(RoundToInteger(v[i]), lo), hi);
        }
        else if (IsFloatType(internalType))
            for (int i = 0; i < count; ++i)
                v[i] = std::min(std::max(v[i], minimum), maximum);
    }
    else if (IsIntegerType(internalType))
        for (int i = 0; i < count; ++i)
            v[i] = RoundToInteger(v[i]);
}

// ----- ProceduralMaterial

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode)
{
    if (SubstanceProcessor* processor = GetSubstanceProcessor())
        m_Generation = processor->GetGenerationNumber();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceProcessor* processor = GetSubstanceProcessor())
    {
        // The object map's lock is held on entry, given up for the Cancel call and taken back, so
        // the map may change in between. Cancelling comes before the linked data and image buffers
        // are freed, so that the processor is done with this material by then.
        UnlockObjectMap();
        processor->Cancel(*this);
        LockObjectMap();
    }
    ReleaseLinkedData();
    FreeImageInputs();
    // Outputs that outlive the material must not keep its address.
    for (const ProceduralPPtr<186>& reference : m_Textures)
        if (Object* object = FindObjectInIDMap(reference.instanceID))
            if (object->GetClassID() == ProceduralTexture::kClassID)
                static_cast<ProceduralTexture*>(object)->ForgetMaterial(this);
}

void ProceduralMaterial::DropDeadOutputs()
{
    // Outputs are resolved from m_Textures slot by slot; one destroyed meanwhile (an output shared
    // with a clone, say) is no longer the map's object for its ID. Compares addresses only.
    for (size_t i = 0; i < m_ResolvedTextures.size(); ++i)
        if (m_ResolvedTextures[i] != nullptr &&
            (i >= m_Textures.size() || FindObjectInIDMap(m_Textures[i].instanceID) != m_ResolvedTextures[i]))
            m_ResolvedTextures[i] = nullptr;
}

// Empties the slot instead of erasing it, because the later pointers must keep the index of their
// m_Textures entry.
void ProceduralMaterial::ForgetTexture(ProceduralTexture* texture)
{
    std::replace(m_ResolvedTextures.begin(), m_ResolvedTextures.end(), texture, (ProceduralTexture*)nullptr);
}

// Frees the buffers only; the textures in m_ImageInputs are merely pointed to.
void ProceduralMaterial::FreeImageInputs()
{
    for (ImageInput& input : m_ImageInputs)
        for (void*& buffer : input.buffers)
        {
            if (buffer)
                QUARN_FREE(kMemSubstance, buffer);
            buffer = nullptr;
        }
    m_ImageInputs.clear();
}

ProceduralMaterial* ProceduralMaterial::Create(AwakeFromLoadMode mode, MemoryLabel label)
{
    Object* object = ProduceObject<ProceduralMaterial>(label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(object);
    object->ResetDefaults();
    object->OnAfterLoad(mode);
    return static_cast<ProceduralMaterial*>(object);
}

// Copies the settings and input values, but neither the linked data nor the image buffers. Returns
// null if the object cannot be made.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* copy = Create(kInstantiateOrCreateFromCodeAwakeFromLoad, GetMemoryLabel());
    if (copy == nullptr)
        return nullptr;
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_PrototypeName = m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    // These are still the source's textures. kFlagRecreateOutputs, set below, makes the first
    // RequestRegeneration replace them with clones.
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_Inputs = m_Inputs;
    copy->m_LoadingBehavior = m_LoadingBehavior;
    // Of the three flags masked out, only kFlagConstantSizeAndSeed stays clear, so a new size or
    // seed on the copy does not repack linked data in ApplyInput.
    copy->m_Flags = (m_Flags & ~(kFlagRecreateOutputs | kFlagConstantSizeAndSeed | kFlagPackageOwnsLinkedData)) |
                    kFlagRecreateOutputs | kFlagPackageOwnsLinkedData;
    copy->ResolveReferences(false);
    return copy;
}

// The first input of that name wins. The pointer leads into m_Inputs and is valid only until that
// vector is resized or reassigned.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Looks up the package, then the image inputs, then the outputs, and zeroes an ID that leads
// nowhere. A missing image is tolerated, a missing package only for a baked material, and a
// missing output marks the material broken and leaves the later slots unresolved. The threaded
// flag selects lookups fit for a loading thread.
void ProceduralMaterial::ResolveReferences(bool threaded)
{
    if (m_Textures.empty())
    {
        MarkBroken();
        return;
    }
    m_Package = static_cast<SubstanceArchive*>(
        ResolveProceduralObject(m_SubstancePackage.instanceID, SubstanceArchive::kClassID, threaded));
    if (m_Package == nullptr)
    {
        m_SubstancePackage.instanceID = 0;
        if (m_LoadingBehavior != kLoadBaked)
        {
            MarkBroken();
            return;
        }
    }
    // Counts image inputs alone: with input types 0, 5, 4, 5 the second and fourth inputs get
    // image slots 0 and 1. A missing texture still takes up its slot, so the ones after it do not
    // shift.
    size_t imageIndex = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != 5)
            continue;
        if (m_ImageInputs.size() <= imageIndex)
            m_ImageInputs.resize(imageIndex + 1);
        Object* object = threaded ? ResolveInstanceIDThreadSafe(input.value.texture.GetInstanceID())
                                  : input.value.texture.Dereference();
        if (object != nullptr && !IsDerivedFrom(object->GetClassID(), Texture2D::kClassID))
            object = nullptr;
        if (object == nullptr)
            input.value.texture.SetInstanceID(0);
        m_ImageInputs[imageIndex].texture = static_cast<Texture2D*>(object);
        ++imageIndex;
    }
    m_ResolvedTextures.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = static_cast<ProceduralTexture*>(
            ResolveProceduralObject(m_Textures[i].instanceID, ProceduralTexture::kClassID, threaded));
        m_ResolvedTextures[i] = texture;
        if (texture == nullptr)
        {
            m_Textures[i].instanceID = 0;
            MarkBroken();
            return;
        }
        texture->SetMaterialIfUnset(this);
    }
}

void ProceduralMaterial::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    SubstanceProcessor* processor = GetSubstanceProcessor();
    // Bit 2 of the mode skips both resolving and queueing. Without it the material must already
    // have its outputs listed, because ResolveReferences marks one with an empty m_Textures as
    // broken.
    if ((mode & 2) == 0)
    {
        ResolveReferences(false);
        if (m_LoadingBehavior != kLoadNothing && processor)
            processor->QueueForGeneration(*this);
    }
    if (processor)
        processor->AddAnimated(*this);
}

void ProceduralMaterial::OnAfterLoadThreaded()
{
    ResolveReferences(true);
    // Materials set to kLoadOnAfterLoad are left for OnAfterLoad to queue; baked ones and those
    // that load nothing are not queued from here.
    if (m_LoadingBehavior != kLoadNothing && m_LoadingBehavior != kLoadOnAfterLoad && m_LoadingBehavior != kLoadBaked)
        if (SubstanceProcessor* processor = GetSubstanceProcessor())
            processor->ApplyPendingAndQueue(*this);
}

void ProceduralMaterial::RequestRegeneration()
{
    // Checked before the baked case, so that RegenerateOutputs gets to clear the flag whatever the
    // loading behavior.
    if (m_Flags & kFlagRecreateOutputs)
    {
        RegenerateOutputs();
        return;
    }
    if (IsApplicationPlaying() && m_LoadingBehavior == kLoadBaked)
        return;
    if (SubstanceProcessor* processor = GetSubstanceProcessor())
        processor->QueueForGeneration(*this);
}

void ProceduralMaterial::RegenerateOutputs()
{
    // Must come first: the loop below reads through the resolved pointers, and one of those
    // textures may have been destroyed since.
    DropDeadOutputs();
    m_Flags &= ~kFlagRecreateOutputs;
    if (IsApplicationPlaying() && m_LoadingBehavior == kLoadBaked)
        return;
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* old = i < m_ResolvedTextures.size() ? m_ResolvedTextures[i] : nullptr;
        if (old == nullptr)
            old = static_cast<ProceduralTexture*>(
                ResolveProceduralObject(m_Textures[i].instanceID, ProceduralTexture::kClassID, false));
        if (old == nullptr)
            continue;
        ProceduralTexture* clone = ProceduralTexture::CloneFrom(*old, this);
        // If cloning fails, the slot keeps the old ID and goes on using the old texture.
        if (clone)
            m_Textures[i].instanceID = clone->GetInstanceID();
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagMustSend;
    // Until this call m_ResolvedTextures still points at the old textures; it picks up the clones
    // from their new IDs.
    ResolveReferences(false);
    if (m_LoadingBehavior == kLoadNothing)
        m_Flags |= kFlagGenerateOnPlay;
    if (SubstanceProcessor* processor = GetSubstanceProcessor())
        processor->ApplyPendingAndQueue(*this);
}

void ProceduralMaterial::UpdateTime(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds: at 50, an update made at 1.0 s is followed by the next one past
    // 1.05 s. A time that has gone backwards, as after a clock reset, updates at once instead of
    // waiting for the old time to come round.
    if (time < m_LastTime || time > m_LastTime + (float)m_AnimationUpdateRate / 1000.0f)
    {
        m_LastTime = time;
        const float v[4] = {time, 0, 0, 0};
        SetInputVector("$time", v);
        RequestRegeneration();
    }
}

void ProceduralMaterial::SetInputVector(const std::string& name, const float v[4])
{
    // ApplyInput takes this lock again when it is called directly below, so the lock has to be
    // recursive.
    Mutex::AutoLock lock(GetSubstanceLock());
    if (FindInput(name) == nullptr)
        return;
    SubstanceInputValue value;
    // Fills the whole scalar array, so callers pass four floats even for a one-component input, as
    // UpdateTime does with its zeros.
    std::memcpy(value.scalar, v, sizeof(value.scalar));
    value.texture = 0;
    // With a processor the change is handed over to it; without one it takes effect here, unless
    // the material is broken.
    if (SubstanceProcessor* processor = GetSubstanceProcessor())
        processor->SetInput(*this, name, value);
    else if (!IsBroken())
        ApplyInput(name, value);
}

void ProceduralMaterial::ApplyInput(const std::string& name, const SubstanceInputValue& value)
{
    Mutex::AutoLock lock(GetSubstanceLock());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    float v[4];
    std::memcpy(v, value.scalar, sizeof(v));
    input->ClampValue(v);
    if (input->type == SubstanceInput::kTypeImage)
        input->value.texture.SetInstanceID(value.texture);
    else
        for (int i = 0; i < input->ComponentCount(); ++i)
            input->value.scalar[i] = v[i];
    input->flags |= SubstanceInput::kFlagChanged;
    // Linked data packed with a constant size and seed cannot follow a change to either. It is
    // released and packed anew for this material alone, with the flag already clear.
    if ((m_Flags & kFlagConstantSizeAndSeed) && IsTimeSizeOrSeed(name))
    {
        m_Flags &= ~kFlagConstantSizeAndSeed;
        ReleaseLinkedData();
        PackSubstances(std::vector<ProceduralMaterial*>{this});
    }
}

// Gives up this material's share of the linked data. The last holder releases the engine handle
// before the data behind it, and frees that data only if the record owns it. The inputs are marked
// for sending in every case, since the next engine instance knows none of their values.
void ProceduralMaterial::ReleaseLinkedData()
{
    if (m_LinkedData != nullptr)
    {
        if (m_LinkedData->referenceCount <= 1)
        {
            if (m_LinkedData->engineHandle)
                if (ISubstanceKit* kit = GetSubstanceKit())
                    kit->HandleRelease(m_LinkedData->engineHandle);
            if (m_LinkedData->ownsData && m_LinkedData->data)
                QUARN_FREE(kMemSubstance, m_LinkedData->data);
            FreeLinkedDataRecord(m_LinkedData);
        }
        else
            --m_LinkedData->referenceCount;
    }
    m_LinkedData = nullptr;
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagMustSend;
}

void ProceduralMaterial::RefreshAllMaterials(bool unload, bool load)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    // The class is not registered, so the derivation query cannot find it: walk every object.
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects, true);
    // IDs are kept instead of pointers because a material may be destroyed during the wait below;
    // each is looked up again before use.
    std::vector<int32_t> materials;
    for (Object* object : objects)
        if (object->GetClassID() == kClassID)
            materials.push_back(object->GetInstanceID());
    if (materials.empty())
        return;
    SubstanceProcessor* processor = GetSubstanceProcessor();
    if (processor)
        processor->WaitForGeneration(nullptr);
    for (int32_t id : materials)
    {
        ProceduralMaterial* material = static_cast<ProceduralMaterial*>(ResolveProceduralObject(id, kClassID, false));
        if (material == nullptr)
            continue;
        material->DropDeadOutputs();
        for (ProceduralTexture* texture : material->m_ResolvedTextures)
            if (texture)
                texture->ResetUploadedParameters();
        // Baked materials are not regenerated, so their GPU copies are dropped and rebuilt
        // directly. A plain unload takes the same path for all materials, as regenerating would
        // only bring the textures back.
        if (material->m_LoadingBehavior == kLoadBaked || (unload && !load))
        {
            for (ProceduralTexture* texture : material->m_ResolvedTextures)
            {
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->DropGpuCopy(false);
                if (load)
                    texture->RecreateGpuCopy();
            }
        }
        else
            material->RequestRegeneration();
    }
    if (processor)
    {
        // Waits for everything queued above before returning; the changed priority lasts for this
        // wait only.
        const unsigned saved = processor->GetPriority();
        processor->SetPriority(3);
        processor->WaitForGeneration(nullptr);
        processor->SetPriority(saved);
    }
}

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    // Comes first because GetName, used below for an empty prototype name, depends on what the
    // base class has read.
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsReading)
    {
        // An empty prototype name stands for the object's name.
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
    }
    // The order of these calls is the order of the stored data, so reading and writing share this
    // one list. Align follows the string, whose length varies, to put the next field back on its
    // boundary.
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
    if constexpr (TransferFunction::kIsReading)
    {
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
        m_Flags &= ~kFlagReadCleared;
        // Nothing has been sent to an engine after a load, so each input is marked for sending
        // whatever its stored flags said; the other flags are kept.
        for (SubstanceInput& input : m_Inputs)
            input.flags = (input.flags & ~(SubstanceInput::kFlagNotSent | SubstanceInput::kFlagMustSend)) |
                          SubstanceInput::kFlagMustSend;
    }
}

QUARN_IMPLEMENT_SERIALIZE(ProceduralMaterial)
