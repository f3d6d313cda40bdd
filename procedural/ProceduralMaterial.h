#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/PPtr.h"
#include "gfx/material/Material.h"
#include "procedural/ProceduralTexture.h"
#include "procedural/SubstanceCommon.h"

class Texture2D;
class SubstanceArchive;
struct SubstanceLinkerHandle;

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    static constexpr size_t kMinByteSize = 8;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    static constexpr size_t kMinByteSize = 24;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

// One named input of a procedural graph with its value, engine type, range and the outputs it
// changes.
struct SubstanceInput
{
    enum Type
    {
        kTypeEnum = 7,
        kTypeImage = 8,
    };
    enum Flags
    {
        kFlagChanged = 1 << 1,
        kFlagNotSent = 1 << 2,
        kFlagMustSend = 1 << 3,
        kFlagClamp = 1 << 4,
    };

    std::string name;
    std::string label;
    std::string group;
    int32_t type = 0;
    SubstanceValue value;
    int32_t internalType = 0;  // 0-3 one to four floats, 4 and 8-10 one to four integers, 5 image
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0;  // not stored
    float minimum = 0, maximum = 0, step = 0;
    uint32_t flags = 0;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    // Rounds integer types, clamps to the range with flag bit 4 and keeps enumerations to their
    // items (else the first item); the values stay floats.
    void ClampValue(float v[4]) const;
    // Components of the engine type: 1-4 for types 0-3, 4 and 8-10; 0 for the others.
    int ComponentCount() const;

    static const char* GetTypeString() { return "SubstanceInput"; }
    static constexpr size_t kMinByteSize = 4 * 3 + 4 + 24 + 4 * 3 + 4 * 3 + 4 + 4 + 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
    }
};

struct Hash128Bytes
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                               "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

// A material whose textures a linked procedural graph generates. It keeps the graph's input
// values, clamps them by their ranges and types, links through the kit (PackSubstances) and has
// the processor generate its outputs. Not in the class registry: nothing loads or creates one in
// this program except code that makes it directly.
class ProceduralMaterial : public Material
{
public:
    static constexpr int kClassID = 185;
    typedef Material Super;

    enum Flags
    {
        kFlagReadCleared = 1 << 0,
        kFlagAnimated = 1 << 2,
        kFlagRecreateOutputs = 1 << 3,
        kFlagConstantSizeAndSeed = 1 << 5,
        kFlagGenerateOnPlay = 1 << 6,
        kFlagPackageOwnsLinkedData = 1 << 7,
        kFlagBroken = 1 << 11,
        kFlagKeepReadable = 1 << 12,
    };
    enum LoadingBehavior
    {
        kLoadNothing = 0,
        kLoadThreaded = 1,
        kLoadOnAfterLoad = 2,
        kLoadBaked = 3,
    };

    // An image input's texture and the buffers the worker fills with its pixels.
    struct ImageInput
    {
        Texture2D* texture = nullptr;
        void* buffers[3] = {nullptr, nullptr, nullptr};
    };

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    static ProceduralMaterial* Create(AwakeFromLoadMode mode, MemoryLabel label = kMemBaseObject);
    // A copy sharing package, prototype, sizes, outputs, rate, inputs and loading behaviour; it
    // makes its own outputs at its first rebuild.
    ProceduralMaterial* Clone();

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;
    QUARN_DECLARE_SERIALIZE(ProceduralMaterial)

    void ResolveReferences(bool threaded);
    void RegenerateOutputs();
    void RequestRegeneration();
    static void RefreshAllMaterials(bool unload, bool load);

    void SetInputVector(const std::string& name, const float v[4]);
    void ApplyInput(const std::string& name, const SubstanceInputValue& value);
    void UpdateTime(float time);

    void ReleaseLinkedData();
    bool IsLinked() const { return m_LinkedData != nullptr && m_LinkedData->engineHandle != nullptr; }
    // Links the materials' graphs into one binary and starts an engine handle on it; every failure
    // marks the materials it concerns broken and logs.
    static void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
    // The shuffled output copies of every resolved output; false when the kit refused one.
    bool ShuffleOutputs(SubstanceLinkerHandle* handle);
    // Identifier changes reported by the linker while this material is being linked.
    void LinkerCallback(unsigned kind, uint32_t oldIdentifier, uint32_t newIdentifier);
    // Drops a destroyed output from the resolved outputs.
    void ForgetTexture(ProceduralTexture* texture);
    // Clears resolved outputs that were destroyed since they were resolved.
    void DropDeadOutputs();

    // ----- Fields
    UInt32 GetFlags() const { return m_Flags; }
    void SetFlags(UInt32 flags) { m_Flags = flags; }
    bool IsBroken() const { return (m_Flags & kFlagBroken) != 0; }
    SInt32 GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(SInt32 behavior) { m_LoadingBehavior = behavior; }
    SInt32 GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(SInt32 rate) { m_AnimationUpdateRate = rate; }
    float GetLastTime() const { return m_LastTime; }
    int32_t GetGenerationNumber() const { return m_Generation; }
    // The prototype name; the object's name when empty.
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    SubstanceInput* FindInput(const std::string& name);
    std::vector<ProceduralPPtr<186>>& GetTextureReferences() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_ResolvedTextures; }
    void SetPackageReference(int32_t instanceID) { m_SubstancePackage.instanceID = instanceID; }
    SubstanceArchive* GetPackage() const { return m_Package; }
    SubstanceLinkedData* GetLinkedData() const { return m_LinkedData; }
    const std::vector<ImageInput>& GetImageInputs() const { return m_ImageInputs; }

private:
    void MarkBroken() { m_Flags |= kFlagBroken; }
    void FreeImageInputs();

    ProceduralPPtr<184> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    SubstanceLinkedData* m_LinkedData = nullptr;
    std::string m_PrototypeName;
    SInt32 m_Width = 9;
    SInt32 m_Height = 9;
    std::vector<ProceduralPPtr<186>> m_Textures;
    std::vector<ProceduralTexture*> m_ResolvedTextures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128Bytes m_Hash;
    std::vector<ImageInput> m_ImageInputs;
    SInt32 m_AnimationUpdateRate = 42;
    float m_LastTime = 0;
    UInt32 m_Flags = 0;
    SInt32 m_LoadingBehavior = kLoadThreaded;
    int32_t m_Generation = 0;
};
