#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/tests/GfxTestSupport.h"
#include "textures/Texture2D.h"

// A terrain test that owns a device (shaders only build with one, and textures upload) and the
// objects it keeps, deleted after each test, the last kept first.
class TerrainDeviceTest : public GLES20DeviceTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObject(*it);
        m_Objects.clear();
        GLES20DeviceTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    // A readable RGBA32 texture of one colour.
    Texture2D* Solid(int size, uint8_t r, uint8_t g, uint8_t b)
    {
        Texture2D* texture = Keep(CreateTexture2D());
        texture->Resize(size, size, kTexFormatRGBA32, false);
        uint8_t* pixels = texture->GetRawImageData();
        for (int i = 0; i < size * size; ++i)
        {
            pixels[4 * i] = r;
            pixels[4 * i + 1] = g;
            pixels[4 * i + 2] = b;
            pixels[4 * i + 3] = 255;
        }
        return texture;
    }

    std::vector<Object*> m_Objects;
};
