#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshBytes.h"

// Every render test runs with the engine's classes registered (the test environment,
// CameraTestEnvironment.cpp); meshes are made by the factory and deleted at the end of each test.
class MeshTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
    }
    Mesh* NewMesh(const char* name = "")
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    std::vector<Mesh*> m_Meshes;
};
