/*
 * Checks the three custom renderer bindings: blend-shape weights (type 20), material slots (21)
 * and material properties (22). An attribute string is first turned into a custom type and a
 * 32-bit number; binding to a renderer then resolves that number to an index or packed value,
 * which the target carries in its pointer field. Reads and writes go through the binding with that
 * target. Registration is global, so the fixture renews it before each test, and it destroys the
 * objects and meshes the tests made.
 */
#include <cstring>
#include <string>
#include <vector>

#include "animation/GenericAnimationBindingCache.h"
#include "animation/RendererAnimationBindings.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/ClassIDs.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Crc32.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/FastPropertyName.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "render/renderers/MeshRenderer.h"

namespace
{
uint32_t Crc(const char* text) { return ComputeCrc32(text, std::strlen(text)); }

class RendererBindingTest : public ClipTest
{
protected:
    void SetUp() override
    {
        // Another test may have put its own binding under one of these types: take them back.
        UnregisterRendererAnimationBindings();
        RegisterRendererAnimationBindings();
    }
    void TearDown() override
    {
        // Game objects go before the meshes, since a renderer among them may still refer to one.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        ClipTest::TearDown();
    }
    GameObject& Make(const char* name, const std::vector<const char*>& components)
    {
        m_Objects.push_back(CreateGameObjectWithComponents(name, components));
        return *m_Objects.back();
    }
    GenericAnimationBindingCache& Cache() { return *GetGenericAnimationBindingCache(); }

    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};
}  // namespace

// Which attributes each renderer binding takes, on which class, and the attribute value it keeps.
TEST_F(RendererBindingTest, AttributesBindByTheirPrefixes)
{
    struct Case
    {
        int classID;
        const char* attribute;
        bool reference;
        int customType;  // 0: not bound
        // For material properties the low 28 bits hold the name's CRC, bits 28 and 29 the
        // component, bit 30 marks a colour and bit 31 a plain float. So the top four bits are 7
        // for "_Color.a" (4 + 3), 1 for "_Offset.y" and 8 for "_Glossiness". Blend shapes keep the
        // full CRC and material slots the index.
        uint32_t value;
    };
    // The top four bits of the CRC are cut off to make room for the flags.
    const uint32_t color = Crc("_Color") & 0x0FFFFFFFu;
    // Each refused row differs from an accepted one in a single point: an unknown or overlong
    // component, the wrong kind of curve, the letter case of the prefix, the class, or an index
    // that is negative or not a number.
    const Case cases[] = {
        {kMeshRendererClassID, "material._Color.a", false, 22, 1u << 30 | 3u << 28 | color},
        {kMeshRendererClassID, "material._Color.r", false, 22, 1u << 30 | color},
        {kMeshRendererClassID, "material._Offset.y", false, 22, 1u << 28 | (Crc("_Offset") & 0x0FFFFFFFu)},
        {kMeshRendererClassID, "material._Glossiness", false, 22, 0x80000000u | (Crc("_Glossiness") & 0x0FFFFFFFu)},
        {kMeshRendererClassID, "material._Color.q", false, 0, 0},
        {kMeshRendererClassID, "material._Color.ab", false, 0, 0},
        {kMeshRendererClassID, "material._Color.r", true, 0, 0},
        {kSkinnedMeshRendererClassID, "blendShape.Bulge", false, 20, Crc("Bulge")},
        {kSkinnedMeshRendererClassID, "blendshape.Bulge", false, 0, 0},
        {kSkinnedMeshRendererClassID, "blendShape.Bulge", true, 0, 0},
        {kMeshRendererClassID, "blendShape.Bulge", false, 0, 0},
        {kMeshRendererClassID, "m_Materials.Array.data[2]", true, 21, 2},
        {kMeshRendererClassID, "m_Materials.Array.data[2]", false, 0, 0},
        {kMeshRendererClassID, "m_Materials.Array.data[-1]", true, 0, 0},
        {kMeshRendererClassID, "m_Materials.Array.data[-3]", true, 0, 0},
        {kMeshRendererClassID, "m_Materials.Array.data[x]", true, 0, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        binding.classID = (uint16_t)c.classID;
        const bool bound = Cache().CustomBindingFromAttribute(c.classID, c.attribute, c.reference, binding);
        EXPECT_EQ(c.customType != 0, bound) << c.attribute << (c.reference ? " (reference)" : "");
        if (!bound)
            continue;
        EXPECT_EQ(c.customType, binding.customType) << c.attribute;
        EXPECT_EQ(c.value, binding.attribute) << c.attribute;
    }
}

// Property values go to the renderer's own block: a colour component of a material's property, a
// vector component not held yet (a 4-column entry of zeros around it), a float into that vector
// entry refused with the device's error; reads fall back to the materials; slots beyond the list
// are ignored.
TEST_F(RendererBindingTest, MaterialValuesLiveInThePropertyBlock)
{
    GameObject& go = Make("quad", {"Transform", "MeshRenderer"});
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(FindComponentOfClass(go, kMeshRendererClassID));
    // Slots 0 and 1 exist from here on, so 2 is the first one beyond the list.
    renderer.SetMaterialCount(2);
    FastPropertyName offset("_SkinTestOffset");
    IAnimationBinding* material = GetRendererAnimationBinding(22);
    auto bind = [&](const char* attribute) {
        GenericBinding binding;
        EXPECT_TRUE(Cache().CustomBindingFromAttribute(kMeshRendererClassID, attribute, false, binding)) << attribute;
        // The binding is called directly and not through the cache, so kind, binding and object
        // are filled in by hand, and Bind has only the pointer field left to supply.
        BoundTarget target{nullptr, 22, material, &renderer};
        EXPECT_EQ(kBindValueFloat, material->Bind(renderer, binding, target)) << attribute;
        return target;
    };
    const BoundTarget y = bind("material._SkinTestOffset.y");
    // Nothing holds the property yet, so the read gives 0.
    EXPECT_EQ(0.0f, material->ReadFloat(y));
    material->WriteFloat(y, 0.25f);
    // The entry is looked up as one row of four columns; y is column 1, and x in column 0 must
    // have stayed 0.
    const float* stored = renderer.GetCustomProperties()->FindProperty(offset, 1, 4);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(0.0f, stored[0]);
    EXPECT_EQ(0.25f, stored[1]);
    EXPECT_EQ(0.25f, material->ReadFloat(y));
    // The hash tells a filled property block from none, so it must no longer be 0 after the write.
    EXPECT_NE(0u, renderer.GetPropertyBlockHash());

    // A float curve on the name of the vector entry.
    BoundTarget f{(void*)(uintptr_t)(0x80000000u | (uint32_t)offset.index), 22, material, &renderer};
    {
        // This target carries the property's index, not its CRC, with bit 31 set to mark a plain
        // float. The name already has four columns, so the one-column write is refused.
        ConsoleCapture log;
        material->WriteFloat(f, 9.0f);
        EXPECT_EQ(1u, log.CountContaining("The material property is different from already stored property."));
    }
    // The refused 9 must not have replaced the stored y.
    EXPECT_EQ(0.25f, renderer.GetCustomProperties()->FindProperty(offset, 1, 4)[1]);

    IAnimationBinding* slots = GetRendererAnimationBinding(21);
    // The pointer field holds the slot number itself and must never be dereferenced. With two
    // slots, 2 is out of range: the write is dropped and the read gives 0.
    BoundTarget slot{(void*)(uintptr_t)2, 21, slots, &renderer};
    slots->WriteReference(slot, 1234);
    EXPECT_EQ(0, slots->ReadReference(slot));
    // Slot 1 is the last valid one. The binding deals in ids, so 1234 reads back although this
    // test makes no object for it.
    slot.targetPtr = (void*)(uintptr_t)1;
    slots->WriteReference(slot, 1234);
    EXPECT_EQ(1234, slots->ReadReference(slot));
}

// Blend-shape curves resolve to the channel with that name hash on the renderer's mesh, read and
// write the weights, and map to and from the serialized weight paths.
TEST_F(RendererBindingTest, BlendShapeCurvesFindTheirChannel)
{
    GameObject& go = Make("skin", {"Transform", "SkinnedMeshRenderer"});
    auto& renderer = *static_cast<SkinnedMeshRenderer*>(FindComponentOfClass(go, kSkinnedMeshRendererClassID));
    IAnimationBinding* shapes = GetRendererAnimationBinding(20);
    GenericBinding binding;
    ASSERT_TRUE(Cache().CustomBindingFromAttribute(kSkinnedMeshRendererClassID, "blendShape.Bulge", false, binding));
    BoundTarget target{nullptr, 20, shapes, &renderer};
    // Without a mesh there are no channels to search, so binding fails even though the attribute
    // itself was accepted.
    EXPECT_EQ(-1, shapes->Bind(renderer, binding, target));

    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Recorded at once, so that teardown deletes the mesh even when a later assertion ends the
    // test.
    m_Meshes.push_back(mesh);
    const Vector3f v[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(v, 3);
    for (const char* name : {"Smile", "Bulge", "Frown"})
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        // Channels are found by this hash, so it has to be the same CRC that the attribute parser
        // puts into the binding.
        channel.nameHash = Crc(name);
        mesh->GetBlendShapes().channels.push_back(channel);
    }
    renderer.SetMesh(mesh);
    ASSERT_EQ(kBindValueFloat, shapes->Bind(renderer, binding, target));
    // "Bulge" is the second channel, so the target now carries index 1 in place of the name's
    // hash.
    EXPECT_EQ(1u, (uint32_t)(uintptr_t)target.targetPtr);
    shapes->WriteFloat(target, 75.0f);
    EXPECT_EQ(75.0f, renderer.GetBlendShapeWeight(1));
    EXPECT_EQ(75.0f, shapes->ReadFloat(target));
    // Going from a serialized path to an attribute looks the index up in the mesh: 2 is "Frown".
    // Index 3 is past the three channels and a material path is not a weight, so both give an
    // empty string.
    EXPECT_EQ("blendShape.Frown", shapes->PropertyPathToAttribute(renderer, "m_BlendShapeWeights.Array.data[2]"));
    EXPECT_EQ("", shapes->PropertyPathToAttribute(renderer, "m_BlendShapeWeights.Array.data[3]"));
    EXPECT_EQ("", shapes->PropertyPathToAttribute(renderer, "m_Materials.Array.data[0]"));
    target.targetPtr = (void*)(uintptr_t)12;
    // The other direction only formats the index and doesn't check it against the mesh, so 12
    // still yields a path.
    EXPECT_EQ("m_BlendShapeWeights.Array.data[12]", shapes->AttributeToPropertyPath(renderer, target));
    {
        ConsoleCapture log;
        // Writing does check the range: index 12 with three channels logs one error, and reading
        // it gives 0.
        shapes->WriteFloat(target, 1.0f);
        EXPECT_EQ(1u, log.CountContaining("Array index (12) is out of bounds (size=3)"));
        EXPECT_EQ(0.0f, shapes->ReadFloat(target));
    }
}
