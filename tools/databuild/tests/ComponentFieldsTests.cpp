#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/databuild/ComponentFields.h"

namespace
{
const ComponentFields* FindClass(const std::vector<ComponentFields>& classes, const std::string& name)
{
    for (const ComponentFields& entry : classes)
        if (entry.className == name)
            return &entry;
    return nullptr;
}

const ComponentField* FindField(const ComponentFields& entry, const std::string& name)
{
    for (const ComponentField& field : entry.fields)
        if (field.name == name)
            return &field;
    return nullptr;
}
}

// The fields a scene source gives, with what their values are, as the builder's type-tree walk
// takes them: leaves, check boxes as bools, small structures with their parts, lists, references.
TEST(ComponentFields, ListsTheFieldsAScenePassesWithTheirKinds)
{
    const std::vector<ComponentFields> classes = ListComponentFields();
    struct Case
    {
        const char* className;
        const char* field;
        const char* kind;
    };
    const Case cases[] = {
        {"Transform", "m_LocalPosition", "Vector3f {x, y, z}"},
        {"Transform", "m_LocalRotation", "Quaternionf {x, y, z, w}"},
        {"Camera", "orthographic size", "float"},
        {"Camera", "m_BackGroundColor", "ColorRGBA {r, g, b, a}"},
        {"Camera", "m_Enabled", "bool"},
        {"MeshRenderer", "m_Materials", "list of reference to Material"},
        {"AudioSource", "m_audioClip", "reference to AudioClip"},
        {"Rigidbody2D", "m_Mass", "float"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + "." + c.field);
        const ComponentFields* entry = FindClass(classes, c.className);
        ASSERT_NE(entry, nullptr);
        const ComponentField* field = FindField(*entry, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->kind, c.kind);
    }
}

// What the builder fills itself is not offered, nor are classes that cannot be made; the list is
// in name order, so the reference made from it does not move between runs.
TEST(ComponentFields, LeavesOutWhatTheBuilderFillsAndIsSorted)
{
    const std::vector<ComponentFields> classes = ListComponentFields();
    ASSERT_FALSE(classes.empty());
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end(), [](const ComponentFields& a, const ComponentFields& b) {
        return a.className < b.className;
    }));
    EXPECT_EQ(FindClass(classes, "Behaviour"), nullptr);   // abstract
    EXPECT_EQ(FindClass(classes, "Collider2D"), nullptr);  // abstract
    EXPECT_EQ(FindClass(classes, "GameObject"), nullptr);  // not a component
    const char* const filled[][2] = {
        {"Transform", "m_GameObject"}, {"Transform", "m_Father"}, {"Transform", "m_Children"},
        {"MonoBehaviour", "m_Script"}, {"Camera", "m_GameObject"},
    };
    for (const auto& f : filled)
    {
        SCOPED_TRACE(std::string(f[0]) + "." + f[1]);
        const ComponentFields* entry = FindClass(classes, f[0]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(FindField(*entry, f[1]), nullptr);
    }
    const ComponentFields* behaviour = FindClass(classes, "MonoBehaviour");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_NE(FindField(*behaviour, "m_Enabled"), nullptr);
}

TEST(ComponentFields, FormatsOneClassLineThenItsFields)
{
    const std::vector<ComponentFields> classes = {
        {"Alpha", {{"m_A", "float"}, {"orthographic size", "float"}}},
        {"Beta", {}},
    };
    EXPECT_EQ(FormatComponentFields(classes), "Alpha\n\tm_A\tfloat\n\torthographic size\tfloat\nBeta\n");
}
