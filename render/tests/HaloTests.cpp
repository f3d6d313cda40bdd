// The halo records and the vertices they write (no device needed).
#include <gtest/gtest.h>

#include "core/Object.h"
#include "render/halo/HaloManager.h"

namespace
{
Halo MakeHalo(const Vector3f& position, float size, int layers = 1)
{
    Halo halo;
    halo.position = position;
    halo.size = size;
    halo.layers = layers;
    for (int i = 0; i < 4; ++i)
        halo.colour[i] = 200;
    return halo;
}

Matrix4x4f LookingAlongPlusZ()
{
    // Camera at the origin looking along +z: camera space looks down -z.
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    return view;
}
}  // namespace

TEST(Halos, HandlesFollowTheLastRecordAndDeletingKeepsTheOthers)
{
    HaloManager* halos =
        static_cast<HaloManager*>(CreateObjectOfClass(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, halos);
    EXPECT_EQ(1, halos->AddHalo());
    EXPECT_EQ(2, halos->AddHalo());
    EXPECT_EQ(3, halos->AddHalo());
    halos->DeleteHalo(2);
    ASSERT_EQ(2u, halos->GetHalos().size());
    EXPECT_EQ(1, halos->GetHalos()[0].handle);
    EXPECT_EQ(3, halos->GetHalos()[1].handle);
    EXPECT_EQ(4, halos->AddHalo());
    halos->DeleteHalo(99);
    EXPECT_EQ(3u, halos->GetHalos().size());
    const Halo& fresh = halos->GetHalos().back();
    EXPECT_EQ(1.0f, fresh.size);
    EXPECT_EQ(1, fresh.layers);
    EXPECT_EQ(255, fresh.colour[3]);
    const uint8_t colour[4] = {1, 2, 3, 4};
    halos->UpdateHalo(3, Vector3f(1, 2, 3), colour, 5.0f, 8);
    EXPECT_EQ(5.0f, halos->GetHalos()[1].size);
    EXPECT_EQ(8, halos->GetHalos()[1].layers);
    DeleteObject(halos);
    // Handles restart at 1 on an empty list.
    HaloManager* again =
        static_cast<HaloManager*>(CreateObjectOfClass(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(1, again->AddHalo());
    again->DeleteHalo(1);
    EXPECT_EQ(1, again->AddHalo());
    DeleteObject(again);
}

TEST(Halos, VerticesDepthFadeLayersSizeAndTheCap)
{
    const Matrix4x4f view = LookingAlongPlusZ();
    std::vector<HaloVertex> out(25 * HaloManager::kVerticesPerHalo);
    struct Case
    {
        const char* what;
        float z;
        float size;
        int layers;
        int drawn;
        int colour;
    };
    // Colour at depth -1.5 s: w = floor(-255 x -1.5 - 255 + 0.5) = 127, 200 x 128 >> 8 = 100.
    for (Case c : {Case{"far", 10, 1, 1, 1, 200}, Case{"at 2s", 2, 1, 1, 1, 200}, Case{"between", 1.5f, 1, 1, 1, 100},
                   Case{"too near", 0.9f, 1, 1, 0, 0}, Case{"behind", -3, 1, 1, 0, 0},
                   Case{"other layer", 10, 1, 4, 0, 0}, Case{"no size", 10, 0, 1, 0, 0},
                   Case{"negative size", 10, -1, 1, 0, 0}})
    {
        const Halo halo = MakeHalo(Vector3f(0, 0, c.z), c.size, c.layers);
        const int drawn = WriteHaloVertices(&halo, 1, view, 1u | 2u, out.data(), HaloManager::kMaxHalos);
        EXPECT_EQ(c.drawn, drawn) << c.what;
        if (drawn == 1)
        {
            EXPECT_EQ(c.colour, out[0].colour[0]) << c.what;
            // C, C, then rim/centre pairs, C: the centre lies a third of the size nearer.
            EXPECT_NEAR(-c.z + 0.333f * c.size, out[0].z, 1e-5f) << c.what;
            EXPECT_EQ(out[0].x, out[20].x);
            EXPECT_NEAR(-c.size, out[2].x, 1e-6f) << c.what;  // the left rim vertex
            EXPECT_EQ(0.0f, out[2].u);
            EXPECT_EQ(0.5f, out[2].v);
            EXPECT_EQ(out[2].x, out[18].x);  // the strip closes on the left vertex again
        }
    }
    // Of 3,121 halos only 3,120 are written.
    std::vector<Halo> many(3121, MakeHalo(Vector3f(0, 0, 10), 1));
    std::vector<HaloVertex> all(3121 * HaloManager::kVerticesPerHalo);
    EXPECT_EQ(3120, WriteHaloVertices(many.data(), 3121, view, 1, all.data(), HaloManager::kMaxHalos));
}
