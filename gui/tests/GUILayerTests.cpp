/*
 * Checks draw order, hit testing, element rectangles and text layouts against a 480 x 320 window.
 * The fixture builds game objects and keeps them in a list for tear-down, while the recording
 * elements write their names into one shared log that shows what was drawn and in which order.
 * Membership changes of the element set are queued and take effect at a draw, so a hit test needs
 * a draw before it. The text tests build their own font, material and texture and take them down
 * themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/CallbackArray.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/material/Material.h"
#include "textures/Texture2D.h"
#include "gui/GUILayer.h"
#include "gui/GUIText.h"
#include "gui/GUITexture.h"
#include "gui/TextLayoutMesh.h"
#include "gui/tests/GUITestSupport.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "render/mesh/Mesh.h"
#include "text/fonts/Font.h"
#include "text/fuzz/TextFuzzSupport.h"
#include "text/layout/TextLayout.h"

namespace
{
// Holds the objects a test makes so that TearDown can destroy them. A test that destroys its
// objects itself must also empty m_Objects, because TearDown reads through the stored pointers.
class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is a static shared by every test in the process, so names left from an earlier
        // test would break the comparisons.
        RecordingElement::Log().clear();
        GetCameraManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            if (FindObjectInIDMap(go->GetInstanceID()) == go)
                DestroyObjectImmediate(go);
        m_Objects.clear();
        // Destroying the objects can leave removals queued. Applying them here keeps this test's
        // elements out of the next test's draws.
        GetGUIElementSet()->ApplyPendingChanges();
        RecordingElement::Log().clear();
    }

    // Gives the object a transform but does not activate it. MakeLayer and MakeElement do that
    // once their components are added, while the rectangle tests skip it and ask the element
    // directly.
    GameObject* MakeObject(const char* name, const Vector3f& position, int layer = 0)
    {
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        go->SetName(name);
        go->SetLayer(layer);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        go->QueryTransform()->SetPosition(position);
        m_Objects.push_back(go);
        return go;
    }
    // The cast is unchecked: T::kClassID has to be the ID under which T itself is registered.
    template <class T>
    T* Add(GameObject& go)
    {
        return static_cast<T*>(Quarn::AddComponentByClassID(go, T::kClassID, nullptr, nullptr, 0));
    }
    // A camera over the whole 480 × 320 window with a GUI layer.
    GUILayer* MakeLayer(uint32_t cullingMask)
    {
        GameObject* go = MakeObject("camera", Vector3f(0, 0, 0));
        Camera* camera = Add<Camera>(*go);
        camera->SetCullingMask(cullingMask);
        GUILayer* layer = Add<GUILayer>(*go);
        go->Activate();
        return layer;
    }
    // The local z serves as the depth key for drawing and hit testing. The default rectangle is
    // empty, so an element made without one can be drawn but not hit.
    RecordingElement* MakeElement(const char* name, float localZ, int layer = 0, Rectf rect = Rectf(0, 0, 0, 0))
    {
        GameObject* go = MakeObject(name, Vector3f(0.5f, 0.5f, localZ), layer);
        RecordingElement* element = Add<RecordingElement>(*go);
        element->rect = rect;
        go->Activate();
        return element;
    }

    std::vector<GameObject*> m_Objects;
};

// Lets an expected log be written as a braced list. The EXPECT_EQ calls put it in parentheses
// because the macro would otherwise split it at its commas.
typedef std::vector<std::string> Names;
}

// The last request queued for an ID wins: 5 is added then removed and stays out, 6 is removed then
// added and is in. Adding -3 twice leaves one entry, and applying empties the queue.
TEST(GUIElementSet, QueueOrderDecidesMembership)
{
    GUIElementSet set;
    set.Queue(true, 5);
    set.Queue(false, 5);
    set.Queue(false, 6);
    set.Queue(true, 6);
    set.Queue(true, -3);
    set.Queue(true, -3);
    set.ApplyPendingChanges();
    EXPECT_EQ(set.GetElements(), (std::set<int32_t>{-3, 6}));
    EXPECT_TRUE(set.GetPending().empty());
}

// The elements are made out of order, with z 3, -1 and 2, so the expected order can come from
// sorting alone. The mask clears bit 5, which drops the element on layer 5 although its z of 0
// would place it second.
TEST_F(GUILayerTest, DrawsInAscendingLocalZFilteredByTheCullingMask)
{
    GUILayer* layer = MakeLayer(~(1u << 5));
    MakeElement("far", 3);
    MakeElement("near", -1);
    MakeElement("middle", 2);
    MakeElement("masked", 0, 5);
    layer->DrawElements();
    EXPECT_EQ(RecordingElement::Log(), (Names{"near", "middle", "far"}));

    // A disabled element leaves at the next draw; the GUI layer itself draws only when enabled.
    RecordingElement::Log().clear();
    // Index 0 is the camera's object and index 1 is "far", so index 2 is "near". Adding an object
    // before these would shift the index.
    static_cast<RecordingElement*>(FindComponentWithExactClassID(*m_Objects[2], RecordingElement::kClassID))
        ->SetEnabled(false);
    layer->DrawElements();
    EXPECT_EQ(RecordingElement::Log(), (Names{"middle", "far"}));
}

// Here the draw is reached through the camera's rendering instead of a direct DrawElements call.
// The log is not cleared between the two renders, so a single "label" at the end proves that the
// disabled layer drew nothing.
TEST_F(GUILayerTest, CameraRenderDrawsItsEnabledGUILayerOnly)
{
    GUILayer* layer = MakeLayer(~0u);
    MakeElement("label", 0);
    GetCameraManager().RenderCameras();
    GetRendererScene().ClearFrameList();
    EXPECT_EQ(RecordingElement::Log(), (Names{"label"}));
    layer->SetEnabled(false);
    GetCameraManager().RenderCameras();
    GetRendererScene().ClearFrameList();
    EXPECT_EQ(RecordingElement::Log(), (Names{"label"}));
}

TEST_F(GUILayerTest, HitTestTakesTheFrontmostAndNeverLayerTwo)
{
    GUILayer* layer = MakeLayer(~0u);
    const Rectf all(0, 0, 480, 320);
    RecordingElement* back = MakeElement("back", 1, 0, all);
    RecordingElement* first = MakeElement("first", 4, 0, Rectf(0, 0, 100, 100));
    RecordingElement* second = MakeElement("second", 4, 0, Rectf(0, 0, 100, 100));
    // With z 9 and the full window as its rectangle this element would win every hit below if
    // layer 2 were not left out.
    MakeElement("ignored", 9, 2, all);
    // Not yet drawn: the queue is applied only by a draw.
    EXPECT_EQ(layer->HitTest(Vector2f(50, 50)), nullptr);
    layer->DrawElements();
    EXPECT_EQ(RecordingElement::Log().size(), 4u) << "layer 2 is drawn";

    // Both elements have z 4 and the same rectangle. The test compares their IDs instead of
    // assuming that the one made first has the smaller.
    RecordingElement* smaller = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    EXPECT_EQ(layer->HitTest(Vector2f(50, 50)), smaller) << "equal z: the smaller instance ID";
    EXPECT_EQ(layer->HitTest(Vector2f(0, 0)), smaller) << "viewport 0.0 is inside";
    // Outside the two 100 x 100 rectangles, so the full-window element with the lower z of 1 is
    // found.
    EXPECT_EQ(layer->HitTest(Vector2f(200, 200)), back);
    // 480 / 480 gives viewport 1.0, which is already outside although "back" spans the full width.
    // The next line checks the same for the height, 320 / 320.
    EXPECT_EQ(layer->HitTest(Vector2f(480, 100)), nullptr) << "viewport 1.0 is outside";
    EXPECT_EQ(layer->HitTest(Vector2f(100, 320)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector2f(100, 100)), back) << "the rectangle's far edges are outside it";
}

TEST_F(GUILayerTest, GUITextureRectangleFromPositionScaleAndInset)
{
    GameObject* go = MakeObject("texture", Vector3f(0.5f, 0.5f, 0));
    // With a zero scale the size comes from the pixel inset alone.
    go->QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
    GUITexture* texture = Add<GUITexture>(*go);
    texture->m_PixelInset = Rectf(-32, -32, 64, 64);
    const Rectf r = texture->RectOnCamera(Rectf(0, 0, 480, 320));
    // The position gives pixel (0.5 * 480, 0.5 * 320) = (240, 160). Adding the inset's corner of
    // -32 gives (208, 128), and the inset's own size stays 64 x 64.
    EXPECT_FLOAT_EQ(r.x, 208);
    EXPECT_FLOAT_EQ(r.y, 128);
    EXPECT_FLOAT_EQ(r.width, 64);
    EXPECT_FLOAT_EQ(r.height, 64);
    // Halves go up, not away from zero: 10.5 becomes 11 and -0.5 becomes 0, not -1.
    EXPECT_EQ(GUIPixelEdge(10.5f), 11);
    EXPECT_EQ(GUIPixelEdge(-0.5f), 0);
    // A new texture element is (0.5, 0.5, 0.5, 0.5), no texture, no borders.
    EXPECT_FLOAT_EQ(texture->GetColor().a, 0.5f);
    EXPECT_EQ(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->m_LeftBorder + texture->m_BottomBorder, 0);
}

TEST(DrawGUITexture, NullTextureLogsAndDrawsNothing)
{
    // The capture must exist before the call, or the message would not be counted.
    ConsoleCapture console;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, PackedColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(console.CountMessage("DrawGUITexture: texture is null"), 1);
}

// The built-in font's set-up (DejaVu Sans 16 px, ascent 15, line spacing 19) with a material.
TEST_F(GUILayerTest, GUITextRectangleOfHelloAnchoredInTheMiddle)
{
    std::ifstream in(QUARN_DEJAVU_SANS, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D* glyphs = CreateTexture2D();
    Material* material = Material::CreateMaterial(nullptr, 0);
    Font* font = MakeDynamicFont((const uint8_t*)data.data(), data.size(), glyphs);
    // The text gets no material of its own, so this is the one its layout must resolve to, as
    // checked further down.
    font->m_DefaultMaterial = material;

    GameObject* go = MakeObject("hello", Vector3f(0.5f, 0.25f, 0));
    GUIText* text = Add<GUIText>(*go);
    text->SetText("Hello");
    text->m_Anchor = 4;
    text->m_Font = font;
    const Rectf r = text->RectOnCamera(Rectf(0, 0, 480, 320));
    // The anchor point is pixel (240, 80). Anchor 4 centres the 40 x 19 block on it: 240 - 20 =
    // 220, and 80 - 9.5 = 70.5, which ends up on the whole pixel 71.
    EXPECT_EQ(r.x, 220);
    EXPECT_EQ(r.y, 71);
    EXPECT_EQ(r.width, 40);
    EXPECT_EQ(r.height, 19);
    // A pixel offset of 0.4 rounds away; 0.6 moves one pixel.
    text->m_PixelOffset = Vector2f(0.4f, 0.4f);
    EXPECT_EQ(text->RectOnCamera(Rectf(0, 0, 480, 320)).x, 220);
    text->m_PixelOffset = Vector2f(0.6f, 0.6f);
    EXPECT_EQ(text->RectOnCamera(Rectf(0, 0, 480, 320)).x, 221);
    // The layout written into a mesh: one quad slot per character and one for the end.
    Font* resolved = nullptr;
    Material* resolvedMaterial = nullptr;
    TextLayout* layout = text->GetLayout(resolved, resolvedMaterial);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(resolvedMaterial, material) << "the font's default material";
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    WriteTextLayoutToMesh(*layout, *mesh);
    // Five characters and the end slot make six quads of four vertices, hence 24.
    EXPECT_EQ(mesh->GetVertexCount(), 24);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    std::vector<UInt32> triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ(triangles.size(), layout->indices[0].size());
    DeleteObject(mesh);
    // A finished level load flushes the cached layouts.
    ASSERT_GT(TextLayoutCache::CachedCount(), 0);
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Invoke();
    EXPECT_EQ(TextLayoutCache::CachedCount(), 0);
    // An empty text has no rectangle.
    text->SetText(nullptr);
    EXPECT_EQ(text->RectOnCamera(Rectf(0, 0, 480, 320)).width, 0);

    // The cached layouts and the text element go before the font, material and texture they were
    // built from. The list is emptied by hand because its one object is already destroyed.
    FlushTextLayouts();
    TextLayoutCache::PurgeUnused();
    DestroyObjectImmediate(go);
    m_Objects.clear();
    DeleteObject(font);
    DeleteObject(material);
    DeleteObject(glyphs);
}

// The hit rectangle is where the glyphs are drawn whatever the line alignment: the anchor alone
// places the block. "Hello" (40 x 19 pixels) at viewport (0.5, 0.25), pixel (240, 80), y up.
TEST_F(GUILayerTest, GUITextRectangleFollowsTheAnchorForEveryAlignment)
{
    // The set-up matches the previous test, so "Hello" again measures 40 x 19 pixels.
    std::ifstream in(QUARN_DEJAVU_SANS, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D* glyphs = CreateTexture2D();
    Material* material = Material::CreateMaterial(nullptr, 0);
    Font* font = MakeDynamicFont((const uint8_t*)data.data(), data.size(), glyphs);
    font->m_DefaultMaterial = material;
    GameObject* go = MakeObject("hello", Vector3f(0.5f, 0.25f, 0));
    GUIText* text = Add<GUIText>(*go);
    text->SetText("Hello");
    text->m_Font = font;

    // With anchor 0 the block hangs below the point, so y is 80 - 19 = 61 and x stays 240. With
    // anchor 8 it ends at the point, so x is 240 - 40 = 200 and y stays 80. The three alignments
    // of an anchor must agree.
    const struct
    {
        int anchor, alignment;
        float x, y;
    } cases[] = {
        {0, 0, 240, 61}, {0, 1, 240, 61}, {0, 2, 240, 61},  // upper left at the point
        {8, 0, 200, 80}, {8, 1, 200, 80}, {8, 2, 200, 80},  // lower right at the point
    };
    for (const auto& c : cases)
    {
        text->m_Anchor = c.anchor;
        text->m_Alignment = c.alignment;
        const Rectf r = text->RectOnCamera(Rectf(0, 0, 480, 320));
        EXPECT_EQ(r.x, c.x) << "anchor " << c.anchor << ", alignment " << c.alignment;
        EXPECT_EQ(r.y, c.y) << "anchor " << c.anchor << ", alignment " << c.alignment;
        EXPECT_EQ(r.width, 40) << "anchor " << c.anchor << ", alignment " << c.alignment;
        EXPECT_EQ(r.height, 19) << "anchor " << c.anchor << ", alignment " << c.alignment;
    }
    // Scaled (not pixel-correct) text: the same rectangle for every alignment of an anchor.
    text->m_PixelCorrect = false;
    go->QueryTransform()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
    for (int anchor : {0, 8})
    {
        // No pixel values are fixed for scaled text. Alignment 0 supplies the reference rectangle,
        // and alignments 1 and 2 are compared with it.
        text->m_Anchor = anchor;
        text->m_Alignment = 0;
        const Rectf left = text->RectOnCamera(Rectf(0, 0, 480, 320));
        // If the reference were empty, the comparisons below could pass without any text being
        // laid out.
        EXPECT_GT(left.width, 0);
        for (int alignment : {1, 2})
        {
            text->m_Alignment = alignment;
            const Rectf r = text->RectOnCamera(Rectf(0, 0, 480, 320));
            EXPECT_NEAR(r.x, left.x, 0.01f) << "anchor " << anchor << ", alignment " << alignment;
            EXPECT_NEAR(r.y, left.y, 0.01f) << "anchor " << anchor << ", alignment " << alignment;
            EXPECT_NEAR(r.width, left.width, 0.01f) << "anchor " << anchor << ", alignment " << alignment;
        }
    }

    // Same order as in the previous test: layouts, then the element, then the resources it points
    // to.
    FlushTextLayouts();
    TextLayoutCache::PurgeUnused();
    DestroyObjectImmediate(go);
    m_Objects.clear();
    DeleteObject(font);
    DeleteObject(material);
    DeleteObject(glyphs);
}

// Without built-in resources: the missing font is reported once, and the element keeps its own
// material (the scripts' instance of it).
TEST_F(GUILayerTest, MissingBuiltinFontIsReportedOnceAndKeepsTheOwnMaterial)
{
    // Drops the remembered default font so that the message count below does not depend on which
    // tests ran earlier.
    ForgetGUITextDefaultFont();
    GameObject* go = MakeObject("label", Vector3f(0.5f, 0.5f, 0));
    GUIText* text = Add<GUIText>(*go);
    text->SetText("Hi");
    Material* own = Material::CreateMaterial(nullptr, 0);
    text->SetMaterial(own);
    // Two material queries, a rectangle query and a draw follow, and together they may log the
    // missing font once.
    ConsoleCapture console;
    EXPECT_EQ(text->GetMaterial(), own);
    EXPECT_EQ(text->GetMaterial(), own);
    EXPECT_EQ(text->RectOnCamera(Rectf(0, 0, 480, 320)).width, 0) << "no font: nothing";
    text->DrawOnCamera(Rectf(0, 0, 480, 320));
    EXPECT_EQ(console.CountMessage("Couldn't load default font!"), 1);
    DeleteObject(own);
}
