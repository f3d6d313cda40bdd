// Reads arbitrary bytes as the 2D settings (gravity, layer matrix), a polygon collider's paths and
// an edge collider's points, builds their fixtures on a body or the ground body on layers the bytes
// choose, and steps the world: every shape that reaches Box2D must be one it accepts, and the
// step must stay finite. Everything made per input is destroyed again.
//
// Bytes: flags (1), then three sections, each a little-endian uint32 length and that many bytes:
// the settings' serialized fields, the paths (int32 path count, per path an int32 point count and
// the points), the edge points (int32 count and the points); then up to 16 bytes of scale.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <box2d/box2d.h>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/GameManager.h"
#include "core/Object.h"
#include "core/Transform.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "foundation/tests/ConsoleCapture.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"
#include "player/GameObjectUtility.h"

namespace
{
// Runs the read over the bytes; false when the cursor ran out or failed.
template <class Read>
bool ReadSection(const std::vector<uint8_t>& bytes, Read read)
{
    const size_t blockSize = std::max<size_t>(256, (bytes.size() + 255) & ~size_t(255));
    std::vector<uint8_t> block(blockSize, 0);
    if (!bytes.empty())
        std::memcpy(block.data(), bytes.data(), bytes.size());
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks reader(blocks, bytes.size(), blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    read(transfer);
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    return !error;
}

std::vector<uint8_t> TakeSection(const uint8_t*& data, size_t& size)
{
    uint32_t length = 0;
    if (size >= 4)
    {
        std::memcpy(&length, data, 4);
        data += 4;
        size -= 4;
    }
    else
        size = 0;
    length = (uint32_t)std::min<size_t>(length, size);
    std::vector<uint8_t> section(data, data + length);
    data += length;
    size -= length;
    return section;
}

struct EdgePoints
{
    std::vector<Vector2f> points;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(points, "m_Points");
    }
};

void CheckFixtures(const Collider2D& collider)
{
    for (b2Fixture* fixture : collider.GetFixtures())
    {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_polygon)
        {
            const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
            if (polygon->m_count < 3 || polygon->m_count > b2_maxPolygonVertices)
                __builtin_trap();
            b2MassData mass;
            polygon->ComputeMass(&mass, 1);
            if (!(mass.mass > 0) || !std::isfinite(mass.mass))
                __builtin_trap();
        }
    }
}

Quarn::GameObject* Make(const char* name, const std::vector<const char*>& components, int layer, const Vector3f& scale)
{
    Quarn::GameObject* gameObject = CreateGameObjectWithComponentsAndFlags(name, false, 0, components);
    gameObject->SetLayer(layer);
    gameObject->QueryTransform()->SetLocalScale(scale);
    gameObject->Activate();
    return gameObject;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    ConsoleCapture quiet;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    const std::vector<uint8_t> settingsBytes = TakeSection(data, size);
    const std::vector<uint8_t> pathBytes = TakeSection(data, size);
    const std::vector<uint8_t> edgeBytes = TakeSection(data, size);
    float scale[4] = {1, 1, 1, 1};
    std::memcpy(scale, data, std::min<size_t>(size, sizeof scale));
    for (float& s : scale)
        if (!std::isfinite(s) || std::fabs(s) > 1e4f)
            s = 1;

    Physics2DSettings* settings =
        static_cast<Physics2DSettings*>(CreateObjectOfClass(Physics2DSettings::kClassID, 0, kMemPhysics, kCreateObjectDefault));
    settings->ResetDefaults();
    ReadSection(settingsBytes, [&](BinaryReadTransfer& transfer) { settings->SerializeRead(transfer); });
    settings->SetDefaultMaterial(nullptr);
    settings->CheckConsistency();
    if (settings->GetVelocityIterations() > 20 || settings->GetPositionIterations() > 20)
        settings->ResetDefaults();
    Vector2f gravity = settings->GetGravity();
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || std::fabs(gravity.x) > 1e4f || std::fabs(gravity.y) > 1e4f)
        gravity = Vector2f(0, -9.81f);
    SetManagerAt(kPhysics2DSettingsManager, settings);
    settings->OnAfterLoad(kDefaultAwakeFromLoad);
    settings->SetGravity(gravity);

    PolygonPaths2D paths;
    ReadSection(pathBytes, [&](BinaryReadTransfer& transfer) { paths.Transfer(transfer); });
    EdgePoints edge;
    ReadSection(edgeBytes, [&](BinaryReadTransfer& transfer) { edge.Transfer(transfer); });

    std::vector<const char*> polygonComponents = {"Transform", "PolygonCollider2D"};
    if (flags & 1)
        polygonComponents.push_back("Rigidbody2D");
    Quarn::GameObject* polygonObject = Make("Polygon", polygonComponents, (flags >> 1) & 31, Vector3f(scale[0], scale[1], 1));
    Quarn::GameObject* edgeObject = Make("Edge", {"Transform", "EdgeCollider2D"}, (flags >> 3) & 31, Vector3f(scale[2], scale[3], 1));
    PolygonCollider2D* polygon = static_cast<PolygonCollider2D*>(Quarn::FindComponentOfClass(*polygonObject, kPolygonCollider2DClassID));
    EdgeCollider2D* edgeCollider = static_cast<EdgeCollider2D*>(Quarn::FindComponentOfClass(*edgeObject, kEdgeCollider2DClassID));
    polygon->SetIsTrigger(flags & 0x80);
    polygon->GetPolygonForEdit() = paths;
    polygon->Create();
    edgeCollider->SetPoints(edge.points.data(), edge.points.size());
    CheckFixtures(*polygon);
    CheckFixtures(*edgeCollider);
    for (int i = 0; i < 3; ++i)
        GetPhysics2DManager()->FixedUpdate();

    DestroyObjectImmediate(edgeObject);
    DestroyObjectImmediate(polygonObject);
    SetManagerAt(kPhysics2DSettingsManager, nullptr);
    DestroyObjectImmediate(settings);
    if (GetPhysics2DGroundBody()->GetFixtureList() != nullptr || GetPhysics2DWorld()->GetBodyCount() != 1)
        __builtin_trap();
    return 0;
}
