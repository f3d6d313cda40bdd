// Linking procedural graphs through the kit: a batch of materials is linked into one binary, an
// engine handle is started on it and the materials share the record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"
#include "procedural/ProceduralMaterial.h"
#include "procedural/SubstanceArchive.h"
#include "procedural/SubstanceProcessor.h"
#include "platform/substance/ISubstanceKit.h"

namespace
{
constexpr unsigned kLinkerApiVersion = 65537;
constexpr unsigned kLinkerPlatform = 19;
constexpr unsigned kLinkerCallbackKind = 4;
constexpr uint32_t kNoInputIndex = 0xFFFFFFFFu;

// The materials the linker's identifier changes are for: the one whose graph is being prepared,
// and the whole batch while it links (a kit may report the changes only then). Guarded by the
// substance lock, meaningful only during one PackSubstances call.
std::vector<ProceduralMaterial*> g_LinkerMaterials;

// The user pointer is unused, so the change is offered to each material in g_LinkerMaterials, and
// those without a matching identifier ignore it. With the list empty the call does nothing.
void LinkerCallbackTrampoline(void*, unsigned kind, uint32_t oldIdentifier, uint32_t newIdentifier)
{
    for (ProceduralMaterial* material : g_LinkerMaterials)
        material->LinkerCallback(kind, oldIdentifier, newIdentifier);
}

void Error(const char* message, const Object* context)
{
    LogMessage(message, 0, "", 0, kLogModeError, context ? context->GetInstanceID() : 0, 0);
}

// A linker context with its handle; released together.
struct Linker
{
    ISubstanceKit* kit = nullptr;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;

    explicit Linker(ISubstanceKit* k) : kit(k) {}
    ~Linker() { Release(); }
    Linker(const Linker&) = delete;
    Linker& operator=(const Linker&) = delete;

    // On failure, whatever was already created stays in the members for the destructor to release,
    // so callers need no cleanup. The callback has to be set on the context before the handle is
    // created from it.
    bool Create(bool withCallback)
    {
        if (kit == nullptr || kit->LinkerContextCreate(&context, kLinkerApiVersion, kLinkerPlatform) != 0)
        {
            context = nullptr;
            return false;
        }
        if (withCallback && kit->LinkerContextSetCallback(context, kLinkerCallbackKind, &LinkerCallbackTrampoline, nullptr) != 0)
            return false;
        if (kit->LinkerHandleCreate(&handle, context) != 0)
        {
            handle = nullptr;
            return false;
        }
        return true;
    }
    // The handle goes before the context it was created from. Clearing both lets this run twice,
    // which PackSubstances relies on: it releases early and the destructor follows later.
    void Release()
    {
        if (handle)
            kit->LinkerHandleRelease(handle);
        if (context)
            kit->LinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
};

// A missing package counts as a failed push, so callers need only one error path for both.
bool PushGraph(ISubstanceKit* kit, SubstanceLinkerHandle* handle, SubstanceArchive* package)
{
    if (package == nullptr)
        return false;
    const std::vector<uint8_t>& graph = package->GetGraph();
    return kit->LinkerHandlePushAssemblyMemory(handle, graph.data(), graph.size()) == 0;
}

// Index of the engine input described with the identifier; kNoInputIndex when none. The kit's
// description read fails past the last input.
uint32_t FindEngineInput(ISubstanceKit* kit, SubstanceEngineHandle* engine, uint32_t identifier)
{
    SubstanceInputDescription description;
    for (unsigned index = 0; kit->HandleGetInputDescription(engine, index, &description) == 0; ++index)
        if (description.identifier == identifier)
            return index;
    return kNoInputIndex;
}

// Converting an out-of-range float to int is undefined in C++, so NaN becomes 0 and other values
// are clamped first, in double because it holds both int limits exactly. 3.9 gives 3, -3.9 gives
// -3 and 1e20 gives 2147483647.
int TruncateToInt(float v)
{
    if (!(v == v))
        return 0;
    return (int)std::trunc(std::clamp((double)v, (double)INT32_MIN, (double)INT32_MAX));
}

// The two inputs that kFlagConstantSizeAndSeed turns into link-time constants. PackSubstances asks
// this twice: to fix their values, and later to accept that the engine may not list them.
bool IsSizeOrSeed(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}
}

SubstanceLinkedData* AllocateLinkedDataRecord()
{
    void* memory = QUARN_MALLOC_ALIGNED(kMemSubstance, sizeof(SubstanceLinkedData), 16);
    // Placement new gives the fields their defaults in the raw block, so the release has to run
    // the destructor by hand before freeing it.
    return memory ? new (memory) SubstanceLinkedData() : nullptr;
}

void FreeLinkedDataRecord(SubstanceLinkedData* record)
{
    if (record == nullptr)
        return;
    record->~SubstanceLinkedData();
    QUARN_FREE(kMemSubstance, record);
}

// Kind 0 renames outputs and kind 1 an input; other kinds are ignored. Matching uses the graph's
// own identifiers, not the linked ones, so a second change for the same item still finds it. All
// outputs with the identifier are updated, while the input search stops at the first match.
void ProceduralMaterial::LinkerCallback(unsigned kind, uint32_t oldIdentifier, uint32_t newIdentifier)
{
    if (kind == 0)
    {
        for (ProceduralTexture* output : m_ResolvedTextures)
            if (output && output->GetGraphIdentifier() == oldIdentifier)
                output->SetSubstanceTextureUID(newIdentifier);
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : m_Inputs)
            if (input.internalIdentifier == oldIdentifier)
            {
                input.linkedIdentifier = newIdentifier;
                break;
            }
    }
}

// Replaces each output by a copy in the linker whose four channels are picked to suit the
// texture's usage and format. The texture UIDs must already hold the identifiers known to the
// linker. It returns false at the first copy the kit refuses, leaving earlier outputs switched to
// their copies; PackSubstances then marks the material broken.
bool ProceduralMaterial::ShuffleOutputs(SubstanceLinkerHandle* handle)
{
    ISubstanceKit* kit = GetSubstanceKit();
    if (kit == nullptr)
        return false;
    DropDeadOutputs();
    for (ProceduralTexture* output : m_ResolvedTextures)
    {
        if (output == nullptr)
            continue;
        const uint32_t own = output->GetSubstanceTextureUID();
        // The UID is overwritten with the copy's identifier further down, so the present one is
        // kept here for the output selection in PackSubstances.
        output->SetSelectedIdentifier(own);
        // Cleared first and rebuilt from the inputs below, so a mark from an earlier pack does not
        // linger.
        output->SetFlags(output->GetFlags() & ~ProceduralTexture::kFlagAlteredByInput);

        // Red, green, blue, alpha.
        SubstanceChannelDescription rgba[4];
        for (SubstanceChannelDescription& channel : rgba)
            channel.outputIdentifier = own;
        const int usage = output->GetUploadUsage();
        ProceduralTexture* alphaOutput = nullptr;
        // For usage 3 red, green and blue all read source channel 1 and alpha reads channel 0. The
        // float set to 1 differs as well: index 0 for the three colours, index 1 for alpha.
        if (usage == 3)
        {
            for (int i = 0; i < 3; ++i)
            {
                rgba[i].sourceChannel = 1;
                rgba[i].floats[0] = 1;
            }
            rgba[3].sourceChannel = 0;
            rgba[3].floats[1] = 1;
        }
        else if (usage == 4)
        {
            // Each channel reads its own source here; only green sets floats[0], the other three
            // set floats[1].
            const int sources[4] = {0, 1, 2, 3};
            for (int i = 0; i < 4; ++i)
            {
                rgba[i].sourceChannel = sources[i];
                rgba[i].floats[i == 1 ? 0 : 1] = 1;
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                rgba[i].sourceChannel = i;
            // Alpha normally comes from this output's channel 3, or from channel 0 for type 5. A
            // nonzero alpha source is an output type: the first other output of that type then
            // supplies alpha from its channel 0. If there is none, the choice made here stands.
            rgba[3].sourceChannel = output->GetType() == 5 ? 0 : 3;
            if (output->GetAlphaSource() != 0)
                for (ProceduralTexture* other : m_ResolvedTextures)
                    if (other && other != output && other->GetType() == output->GetAlphaSource())
                    {
                        alphaOutput = other;
                        rgba[3].outputIdentifier = other->GetSubstanceTextureUID();
                        rgba[3].sourceChannel = 0;
                        break;
                    }
        }
        const int flag = (usage == 3 || usage == 4) ? 1 : 0;
        for (SubstanceChannelDescription& channel : rgba)
            channel.flag = flag;
        SubstanceChannelDescription channels[4];
        // Format 5 wants alpha first, so the red, green, blue, alpha descriptions are rotated by
        // one: rgba[3] lands in slot 0 and rgba[0] in slot 1. Other formats keep the order.
        if (output->GetTextureFormat() == 5)
        {
            channels[0] = rgba[3];
            channels[1] = rgba[0];
            channels[2] = rgba[1];
            channels[3] = rgba[2];
        }
        else
            std::copy(rgba, rgba + 4, channels);

        // Only formats 12, 33 and 34 have a code of their own; the rest are requested with 0.
        int formatCode = 0;
        switch (output->GetTextureFormat())
        {
        case 12: formatCode = 17; break;
        case 33: formatCode = 7; break;
        case 34: formatCode = 11; break;
        default: break;
        }
        uint32_t copy = 0;
        if (kit->LinkerHandleCreateOutputCopy(handle, &copy, formatCode, 0, 2, channels) != 0)
            return false;
        output->SetSubstanceTextureUID(copy);

        const uint32_t graphID = output->GetGraphIdentifier();
        // An output that borrows its alpha also changes when the lending output does. If an input
        // alters output 7 and output 9 takes its alpha from 7, then 9 is added to the input's set
        // and flagged too.
        for (SubstanceInput& input : m_Inputs)
        {
            if (input.alteredTexturesUID.count(graphID))
                output->SetFlags(output->GetFlags() | ProceduralTexture::kFlagAlteredByInput);
            if (alphaOutput && input.alteredTexturesUID.count(alphaOutput->GetGraphIdentifier()))
            {
                input.alteredTexturesUID.insert(graphID);
                output->SetFlags(output->GetFlags() | ProceduralTexture::kFlagAlteredByInput);
            }
        }
    }
    return true;
}

// Works in phases: prepare each graph on one linker, select outputs, link or reuse the package's
// saved binary, start one engine handle, then match inputs and hand out the shared record. A
// material that fails by itself is marked broken and left out while the others go on; a failure in
// a shared step breaks the whole batch. The substance lock is held until return.
void ProceduralMaterial::PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    ISubstanceKit* kit = GetSubstanceKit();
    Mutex::AutoLock lock(GetSubstanceLock());
    // Empties g_LinkerMaterials on every way out, so no material pointer stays there after the
    // call. It is declared after the lock and is therefore destroyed while the lock is still held.
    struct CurrentMaterialSlot
    {
        ~CurrentMaterialSlot() { g_LinkerMaterials.clear(); }
    } slot;

    Linker linker(kit);
    // A null kit fails here too, so the kit calls below run only with one installed.
    if (!linker.Create(true))
    {
        Error("Failed to initialize substance linker", nullptr);
        for (ProceduralMaterial* material : materials)
            material->MarkBroken();
        return;
    }

    std::vector<ProceduralMaterial*> batch;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsBroken())
            continue;
        // Only this material is listed while its graph is prepared, so an identifier change
        // reported now cannot hit another material that uses the same graph identifiers.
        g_LinkerMaterials.assign(1, material);
        material->DropDeadOutputs();
        // ShuffleOutputs leaves copy identifiers in the UIDs, so each pack starts again from the
        // graph's own.
        for (ProceduralTexture* output : material->m_ResolvedTextures)
            if (output)
                output->SetSubstanceTextureUID(output->GetGraphIdentifier());

        // Testing the first input is enough, because the loop below either fills in all of them or
        // the material is marked broken. The lookup goes by internalIndex, which the end of a pack
        // replaces with the index in the batch's engine, so it has to happen before that.
        if (!material->m_Inputs.empty() && material->m_Inputs.front().internalIdentifier == 0)
        {
            // The inputs' graph identifiers come from an engine handle on the graph linked alone.
            bool ok = false;
            Linker temporary(kit);
            const void* data = nullptr;
            size_t size = 0;
            SubstanceEngineHandle* engine = nullptr;
            // This linker has no callback, so the trial link cannot change the UIDs set above.
            if (temporary.Create(false) && PushGraph(kit, temporary.handle, material->m_Package) &&
                kit->LinkerHandleLink(temporary.handle, &data, &size) == 0 &&
                kit->HandleInit(&engine, GetSubstanceProcessor() ? GetSubstanceProcessor()->GetEngineContext() : nullptr,
                                data, size, nullptr) == 0)
            {
                ok = true;
                SubstanceInputDescription description;
                for (SubstanceInput& input : material->m_Inputs)
                {
                    if (kit->HandleGetInputDescription(engine, input.internalIndex, &description) != 0)
                    {
                        ok = false;
                        break;
                    }
                    input.internalIdentifier = description.identifier;
                }
                // Released inside this block, before the destructor of temporary releases the
                // linker that produced the engine's data.
                kit->HandleRelease(engine);
            }
            if (!ok)
            {
                Error("Failed to initialize substance linker", material);
                material->MarkBroken();
                continue;
            }
        }
        // The default when the kit reports no change. It has to be set before the push, or it
        // would overwrite an identifier the callback had already delivered.
        for (SubstanceInput& input : material->m_Inputs)
            input.linkedIdentifier = input.internalIdentifier;

        SubstanceArchive* package = material->m_Package;
        const std::string& prototype = material->m_PrototypeName;
        // Materials with the same package and prototype name share one pushed graph, so only the
        // first pushes it. A null package also enters the branch: PushGraph refuses it and the
        // material is marked broken before the pointer is used.
        if (package == nullptr || !package->pushedNames.count(prototype))
        {
            if (!PushGraph(kit, linker.handle, package))
            {
                Error("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material);
                material->MarkBroken();
                continue;
            }
            package->pushed = true;
            package->pushedNames.insert(prototype);
        }
        if (!material->ShuffleOutputs(linker.handle))
        {
            Error("Failed to pack substance (ShuffleOutputs)", material);
            material->MarkBroken();
            continue;
        }
        // Size and seed are fixed in the linked binary at their current values, cut to whole
        // numbers. The kit is addressed by linked identifier, so this comes after the push.
        if (material->m_Flags & kFlagConstantSizeAndSeed)
            for (SubstanceInput& input : material->m_Inputs)
                if (IsSizeOrSeed(input.name))
                {
                    const int values[4] = {TruncateToInt(input.value.scalar[0]), TruncateToInt(input.value.scalar[1]),
                                           TruncateToInt(input.value.scalar[2]), TruncateToInt(input.value.scalar[3])};
                    kit->LinkerHandleSetConstantInput(linker.handle, input.linkedIdentifier, values);
                }
        batch.push_back(material);
    }
    g_LinkerMaterials.clear();

    // The marks describe this linker only and must be gone before the next pack, which would
    // otherwise skip its pushes. The full argument list is walked because a material dropped from
    // the batch may have marked its package already.
    auto clearPushed = [&materials]() {
        for (ProceduralMaterial* material : materials)
            if (material->m_Package)
            {
                material->m_Package->pushed = false;
                material->m_Package->pushedNames.clear();
            }
    };
    // Emptying the batch is what makes the later steps skip their work. The message is logged
    // once, against the first material, though each one is marked broken.
    auto breakBatch = [&batch](const char* message) {
        Error(message, batch.empty() ? nullptr : batch.front());
        for (ProceduralMaterial* material : batch)
            material->MarkBroken();
        batch.clear();
    };

    if (!batch.empty())
    {
        if (kit->LinkerHandleSelectOutputs(linker.handle, 2, 0) != 0)
            breakBatch("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        else
            for (size_t i = batch.size(); i-- > 0;)
            {
                // Going from the back keeps the unvisited indexes valid when a material is erased:
                // with three materials, erasing index 1 shifts only the old index 2, which is
                // already done, and index 0 comes next.
                ProceduralMaterial* material = batch[i];
                for (ProceduralTexture* output : material->m_ResolvedTextures)
                    if (output && kit->LinkerHandleSelectOutputs(linker.handle, 1, output->GetSelectedIdentifier()) != 0)
                    {
                        Error("Failed to pack substance (Substance_Linker_Select_Select)", material);
                        material->MarkBroken();
                        batch.erase(batch.begin() + (ptrdiff_t)i);
                        break;
                    }
            }
    }
    if (batch.empty())
    {
        clearPushed();
        return;
    }

    SubstanceLinkedData* record = AllocateLinkedDataRecord();
    if (record == nullptr)
    {
        breakBatch("Could not allocate memory for Substance data (PackSubstances)");
        clearPushed();
        return;
    }
    // Saved data is kept under one prototype name, so the package is used only when a single
    // material is left. Survivors count, not arguments: three materials of which two failed
    // qualify as well.
    ProceduralMaterial* single = batch.size() == 1 ? batch.front() : nullptr;
    const bool packageShared = single && (single->m_Flags & kFlagPackageOwnsLinkedData) && single->m_Package;
    if (packageShared && single->m_Package->HasLinkedData(single->m_PrototypeName))
    {
        // The record only borrows the package's buffer, so the package has to outlive the record
        // and the engine handle started on it.
        record->data = single->m_Package->GetLinkedData(single->m_PrototypeName, &record->size);
        record->ownsData = false;
    }
    else
    {
        const void* linked = nullptr;
        size_t size = 0;
        g_LinkerMaterials = batch;
        const int status = kit->LinkerHandleLink(linker.handle, &linked, &size);
        g_LinkerMaterials.clear();
        if (status != 0)
            breakBatch("Failed to pack substances (substanceLinkerHandleLink)");
        else
        {
            bool saved = false;
            if (packageShared)
            {
                // Saving makes a copy, so the pointer is read back to get the package's buffer
                // instead of the linker's. If saving fails, the material still links, with a
                // private copy made below.
                saved = single->m_Package->SaveLinkedData(single->m_PrototypeName, linked, size);
                if (saved)
                    record->data = single->m_Package->GetLinkedData(single->m_PrototypeName, &record->size);
                else
                    LogMessage(FormatString("Failed to save SBSBIN data for material %s", single->GetName()).c_str(), 0,
                               "", 0, kLogModeWarning, single->GetInstanceID(), 0);
            }
            if (!saved)
            {
                // The linker is released before the engine handle starts, so the handle needs a
                // buffer independent of it. Alignment and the one-byte minimum match
                // SaveLinkedData.
                record->data = QUARN_MALLOC_ALIGNED(kMemSubstance, size ? size : 1, 32);
                if (record->data == nullptr)
                    breakBatch("Could not allocate memory for Substance linked data");
                else
                {
                    if (size)
                        std::memcpy(record->data, linked, size);
                    record->size = size;
                    // Set only once the copy exists; after a failed allocation data is null and
                    // the cleanup at the end frees nothing.
                    record->ownsData = true;
                }
            }
        }
    }
    clearPushed();
    linker.Release();

    if (!batch.empty())
    {
        SubstanceProcessor* processor = GetSubstanceProcessor();
        if (kit->HandleInit(&record->engineHandle, processor ? processor->GetEngineContext() : nullptr, record->data,
                            record->size, nullptr) != 0)
        {
            // Cleared so that the cleanup at the end does not release a handle that failed to
            // start.
            record->engineHandle = nullptr;
            breakBatch("Failed to pack substances (substanceHandleInit)");
        }
    }
    for (ProceduralMaterial* material : batch)
    {
        bool missing = false;
        for (SubstanceInput& input : material->m_Inputs)
        {
            // From here on internalIndex is the position in the batch's engine. Size and seed may
            // keep kNoInputIndex when they were made constant; any other input without a match
            // breaks the material.
            input.internalIndex = FindEngineInput(kit, record->engineHandle, input.linkedIdentifier);
            if (input.internalIndex == kNoInputIndex &&
                !((material->m_Flags & kFlagConstantSizeAndSeed) && IsSizeOrSeed(input.name)))
                missing = true;
        }
        if (missing)
        {
            Error("Failed to pack substances (SubstanceInputDesc)", material);
            material->MarkBroken();
            continue;
        }
        // The previous record is given up only after all inputs matched, and before its pointer is
        // overwritten, so its reference is not lost. Each material that takes the new record adds
        // one reference.
        material->ReleaseLinkedData();
        material->m_LinkedData = record;
        ++record->referenceCount;
    }
    // No material took the record, because the batch broke or each one lacked an input. The engine
    // handle goes before the data it was started on, and a buffer belonging to the package is left
    // alone.
    if (record->referenceCount == 0)
    {
        if (record->engineHandle)
            kit->HandleRelease(record->engineHandle);
        if (record->ownsData)
            QUARN_FREE(kMemSubstance, record->data);
        FreeLinkedDataRecord(record);
    }
}
