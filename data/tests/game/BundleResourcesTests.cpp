// The shipped bundle's built-in resources ("quarn default resources", written by the data builder
// into every bundle) read back by the engine's own readers: the cube as render reads it, the
// built-in font as text reads it. The engine runtime starts once for the process, on a headless GL
// context with the OpenGL ES 2.0 device, every class registered and initialised.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/SerializedFile.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "render/mesh/Mesh.h"
#include "text/fonts/Font.h"
#include "text/fonts/SystemFonts.h"
#include "textures/Texture2D.h"

namespace
{
HeadlessGLContext g_Context;
GfxDeviceGLES20* g_Device = nullptr;

class BundleTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        // No machine fonts: the built-in font's face comes from its own data.
        SetSystemFontFolders({});
        EngineRuntimeOptions options;
        options.initializeClasses = true;
        StartEngineRuntime(options);
        g_Device = InstallTestGLDevice();
    }
    void TearDown() override
    {
        DestroyTestGLDevice(g_Device);
        StopEngineRuntime();
        g_Context.Destroy();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new BundleTestEnvironment());

struct ObjectDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};

const char* const kBuiltinResources = QUARN_BUNDLE_DATA_DIR "/quarn default resources";

// The object of the built-in resources with the given local ID, or null.
Object* ReadBuiltin(int32_t localID)
{
    std::unique_ptr<SerializedFile> file(new SerializedFile());
    if (!file->InitializeRead(kBuiltinResources, ResourceImageGroup(), kSerializedFileCacheBlockSize, 2, 0))
        return nullptr;
    Object* object = nullptr;
    file->ReadObject(localID, 0, kCreateObjectDefault, false, object);
    return object;
}

std::vector<char> ReadFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// The data builder's "Cube.fbx" (local ID 10202) reads back as the engine's cube.
TEST(MeshTest, TheBundlesCubeHas24VerticesAnd36Indices)
{
    struct stat info;
    ASSERT_EQ(0, stat(kBuiltinResources, &info)) << kBuiltinResources << " is built with the bundle";
    Object* object = ReadBuiltin(10202);
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(Mesh::kClassID, object->GetClassID());
    std::unique_ptr<Mesh, ObjectDeleter> cube(static_cast<Mesh*>(object));
    EXPECT_STREQ("Cube.fbx", cube->GetName());
    EXPECT_EQ(24, cube->GetVertexCount());
    ASSERT_EQ(1, cube->GetSubMeshCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);
    EXPECT_EQ(kPrimitiveTriangles, cube->GetSubMesh(0).topology);
}

// The data builder's "Arial.ttf" (local ID 10102): a dynamic 16 px font over DejaVu Sans that lays
// out the built-in advances once it has a texture.
TEST(FontAsset, TheBundlesBuiltinFont)
{
    Object* object = ReadBuiltin(10102);
    ASSERT_NE(object, nullptr) << kBuiltinResources;
    ASSERT_EQ(object->GetClassID(), Font::kClassID);
    std::unique_ptr<Font, ObjectDeleter> font(static_cast<Font*>(object));
    EXPECT_STREQ(font->GetName(), "Arial.ttf");
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontSize, 16);
    EXPECT_EQ(font->m_Ascent, 15);
    EXPECT_EQ(font->m_LineSpacing, 19);
    EXPECT_EQ(font->m_CharacterSpacing, 1);
    EXPECT_EQ(font->m_CharacterPadding, 0);
    ASSERT_EQ(font->m_FontNames.size(), 1u);
    EXPECT_EQ(font->m_FontNames[0], "Arial");
    EXPECT_EQ(font->m_FontData.size(), ReadFileBytes(QUARN_DEJAVU_SANS).size());

    std::unique_ptr<Texture2D, ObjectDeleter> texture(CreateTexture2D());
    font->m_Texture = texture.get();
    font->OnAfterLoad(kDefaultAwakeFromLoad);
    const std::u16string text = u"Hello, World";
    ASSERT_TRUE(font->EnsureGlyphsForText((const uint16_t*)text.data(), (int)text.size(), 0, 0));
    EXPECT_EQ(font->GetAdvance('H', 0, 0), 12);
    EXPECT_EQ(font->GetAdvance('W', 0, 0), 16);
}
