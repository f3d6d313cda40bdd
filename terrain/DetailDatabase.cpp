// The detail database's prototypes and texture atlas, and the checks that keep the patch grid
// inside what the file really holds.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "textures/Texture2D.h"
#include "textures/TextureAtlas.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"
#include "terrain/DetailPatchMesh.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainLog.h"

namespace
{
constexpr int kDetailHideFlags = 13;
constexpr int kAtlasMaximumSize = 2048;
constexpr int kAtlasPadding = 0;
constexpr int kAtlasWrapClamp = 1;
constexpr int kAtlasFormat = 5;  // four bytes alpha, red, green, blue

// A null object gives an empty name, so the warning texts can be put together without a check.
const char* NameOf(const GameObject* object)
{
    return object != nullptr ? object->GetName() : "";
}

// With no vertices left, the patch build skips the prototype in every render mode. The normals may
// stay, as they are read only by vertex index.
void ClearGeometry(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The geometry of a mesh prototype, or false with the reason (the text the warning logs).
bool BuildMeshPrototype(DetailPrototype& prototype, GameObject& object, Texture2D*& texture, std::string& reason)
{
    const std::string name = NameOf(&object);
    Renderer* renderer = static_cast<Renderer*>(FindComponentOfClass(object, Renderer::kClassID));
    // The failure returns use the comma operator: the reason is assigned first, then false is
    // returned.
    if (renderer == nullptr)
        return reason = "Missing renderer " + name, false;
    // Only material 0 is read below, and its main texture is the one that goes into the atlas for
    // the whole mesh.
    if (renderer->GetMaterialCount() != 1)
        return reason = name + " must have exactly one material.", false;
    Material* material = renderer->GetMaterial(0).Dereference();
    if (material == nullptr)
        return reason = "Missing material " + name, false;
    MeshFilter* filter = static_cast<MeshFilter*>(FindComponentOfClass(object, MeshFilter::kClassID));
    if (filter == nullptr)
        return reason = "Missing mesh filter " + name, false;
    Mesh* mesh = filter->GetSharedMesh().Dereference();
    if (mesh == nullptr)
        return reason = "Missing mesh " + name, false;

    const int count = mesh->GetVertexCount();
    const UInt32 channels = mesh->GetAvailableChannels();
    if (count <= 0 || (channels & (1u << kVertexChannelPosition)) == 0)
        return reason = "No vertices available " + name, false;
    // From here on the prototype is being overwritten, and the checks for coordinates and
    // triangles can still fail. The caller must then clear the half-filled arrays, as
    // RefreshPrototypes does.
    prototype.vertices.resize((size_t)count);
    mesh->GetVertices(prototype.vertices.data());
    // White is the neutral default: the patch build computes ((tint + 1) * colour) >> 8, so a tint
    // of 100 gives (101 * 255) >> 8 = 100 and stays as it is.
    prototype.colors.assign((size_t)count, PackedColorRGBA(255, 255, 255, 255));
    if ((channels & (1u << kVertexChannelColor)) != 0)
        mesh->GetColors32(prototype.colors.data());
    // Up is the default, and it remains when the mesh has no normals or stores them in anything
    // but three or more floats, because the loop below reads raw Vector3f values.
    prototype.normals.assign((size_t)count, Vector3f(0.0f, 1.0f, 0.0f));
    const VertexData& data = mesh->GetVertexData();
    const ChannelInfo& normalChannel = data.channels[kVertexChannelNormal];
    if ((channels & (1u << kVertexChannelNormal)) != 0 && normalChannel.format == kChannelFormatFloat &&
        normalChannel.dimension >= 3)
    {
        const StridedPointer normals = data.GetChannel(kVertexChannelNormal);
        for (int i = 0; i < count; ++i)
            prototype.normals[(size_t)i] = normals.At<Vector3f>((size_t)i);
    }
    if ((channels & (1u << kVertexChannelUV)) == 0)
        return reason = "No uvs available " + name, false;
    // These are the mesh's own coordinates. RemapTextureCoordinates later changes them in place,
    // so they have to be fetched afresh before each remap.
    prototype.uvs.resize((size_t)count);
    mesh->GetUV(0, prototype.uvs.data());
    std::vector<UInt32> triangles;
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return reason = "No triangles available " + name, false;
    prototype.triangles.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        prototype.triangles[i] = (uint16_t)triangles[i];

    static const FastPropertyName mainTex("_MainTex");
    Object* candidate = material->GetTexture(mainTex);
    // The class is checked before the cast. A material with no texture, or with one of another
    // kind, leaves the caller's null entry, and the prototype still counts as built.
    if (candidate != nullptr && IsDerivedFrom(candidate->GetClassID(), Texture2D::kClassID))
        texture = static_cast<Texture2D*>(candidate);
    return true;
}

// The unit quad standing in the x-y plane: grey, transparent bottom corners and white top ones.
void BuildQuadPrototype(DetailPrototype& prototype)
{
    // The origin is the middle of the bottom edge, so the quad stands on the ground. The corner
    // order (bottom left, top left, top right, bottom right) must match the tangent corners that
    // the patch build writes for billboards.
    prototype.vertices = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                          Vector3f(0.5f, 0.0f, 0.0f)};
    const PackedColorRGBA bottom(0xA0, 0xA0, 0xA0, 0x00), top(0xFF, 0xFF, 0xFF, 0xFF);
    prototype.colors = {bottom, top, top, bottom};
    prototype.uvs = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// The atlas has a single colour space for all its sources: one texture with a non-zero setting
// decides it, and null entries are passed over.
int AtlasColorSpace(const std::vector<Texture2D*>& textures)
{
    for (Texture2D* texture : textures)
        if (texture != nullptr && texture->GetSourceColorSpace() != 0)
            return 1;
    return 0;
}
}  // namespace

DetailDatabase::~DetailDatabase()
{
    if (m_Atlas != nullptr)
    {
        // A preloaded atlas that never reached the main thread is not in the object map.
        if (m_Atlas->GetInstanceID() == 0)
            DeleteObjectMemoryOnly(m_Atlas);
        else
            DeleteObject(m_Atlas);
    }
    m_Atlas = nullptr;
}

void DetailDatabase::RefreshIfDirty()
{
    if (m_Dirty)
        UpdateAtlas();
}

// Rebuilds the geometry of every prototype and puts its texture at the same index, null where
// there is none. The packer's rectangles are matched to prototypes by that index, so failed
// prototypes keep their slot.
void DetailDatabase::RefreshPrototypes(std::vector<Texture2D*>& textures)
{
    textures.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        GameObject* object = prototype.prototype.Dereference();
        std::string reason;
        bool built = false;
        // A mesh prototype whose object does not resolve falls through to the last branch, as does
        // a texture prototype without its texture.
        if (prototype.usePrototypeMesh != 0 && object != nullptr)
            built = BuildMeshPrototype(prototype, *object, textures[i], reason);
        else if (prototype.usePrototypeMesh == 0 && prototype.prototypeTexture.Dereference() != nullptr)
        {
            BuildQuadPrototype(prototype);
            textures[i] = prototype.prototypeTexture.Dereference();
            built = true;
        }
        else
            reason = object != nullptr ? std::string("Missing prototype ") + NameOf(object) : "Missing prototype";
        if (built)
            continue;
        ClearGeometry(prototype);
        textures[i] = nullptr;
        // The warning is tied to the prototype's object if there is one, otherwise to the owner.
        const Object* context = object != nullptr ? static_cast<const Object*>(object) : m_Owner;
        // The reason contains object names, so it is passed as an argument: a percent sign in a
        // name must not be read as a format.
        TerrainLog(kLogModeWarning, context, "%s", reason.c_str());
    }
}

// Takes over an atlas packed by PreloadAtlas if one is waiting, otherwise packs one here, creating
// the texture on first use. Both ways end by moving the prototypes' coordinates into their
// rectangles.
void DetailDatabase::UpdateAtlas()
{
    std::vector<Texture2D*> textures;
    // Must come before any remap, because it restores the original coordinates. With a rectangle
    // at 0.5 of width 0.5, a coordinate of 0 maps to 0.5, and a second remap without the refresh
    // would move it to 0.75.
    RefreshPrototypes(textures);
    ReportBadPatches();

    // Instance ID 0 marks the preloaded atlas. Registering it gives it an ID, so this branch is
    // taken once and later updates repack the texture below.
    if (m_Atlas != nullptr && m_Atlas->GetInstanceID() == 0)
    {
        // Packed on the loading thread: register it and upload it here.
        Object::AllocateInstanceIDAndRegister(m_Atlas);
        m_Atlas->SetHideFlags(kDetailHideFlags);
        m_Atlas->SetWrapMode(kAtlasWrapClamp);
        RemapTextureCoordinates(m_PreloadAtlasRects);
        m_Atlas->OnAfterLoad(kDefaultAwakeFromLoad);
        m_Dirty = false;
        return;
    }
    if (m_Atlas == nullptr)
    {
        m_Atlas = CreateTexture2D(kMemTerrain);
        // The dirty flag stays set on this return, so the next RefreshIfDirty tries again.
        if (m_Atlas == nullptr)
            return;
        m_Atlas->SetHideFlags(kDetailHideFlags);
        m_Atlas->InitTexture(2, 2, kAtlasFormat, Texture2D::kMipmapMask, 1);
        m_Atlas->SetWrapMode(kAtlasWrapClamp);
    }
    m_Atlas->SetSourceColorSpaceQuiet(AtlasColorSpace(textures));
    std::vector<Rectf> rects(textures.size());
    if (PackTextureAtlas(*m_Atlas, kAtlasMaximumSize, (int)textures.size(), textures.data(), rects.data(),
                         kAtlasPadding, true, false))
        RemapTextureCoordinates(rects);
    else
        // The packer writes no rectangles then: the prototypes keep their own coordinates, which
        // sample the atlas as a whole rather than collapsing onto its corner.
        TerrainLog(kLogModeWarning, m_Owner,
                   "The detail textures of terrain '%s' could not be packed into an atlas; the details keep their own "
                   "texture coordinates.",
                   m_Owner != nullptr ? m_Owner->GetName() : "");
    // Cleared after a failed packing too, so the warning is not repeated at every refresh.
    m_Dirty = false;
}

// Maps coordinates from 0..1 into each prototype's rectangle: with x = 0.5 and width = 0.25, u = 1
// becomes 0.75. The change is in place, so it may run only once per refresh of the prototypes.
void DetailDatabase::RemapTextureCoordinates(const std::vector<Rectf>& rects)
{
    // The preloaded rectangles come from a separate texture list, whose length may differ from the
    // prototypes'; whatever has no partner is left alone.
    const size_t count = std::min(rects.size(), m_DetailPrototypes.size());
    for (size_t i = 0; i < count; ++i)
    {
        const Rectf& r = rects[i];
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(r.x + r.width * uv.x, r.y + r.height * uv.y);
    }
}

// Packs the atlas ahead of time on the loading thread and leaves it unregistered for UpdateAtlas
// to finish. Every early return leaves m_Atlas null, which makes UpdateAtlas build it from the
// prototypes instead.
void DetailDatabase::PreloadAtlas()
{
    if (m_PreloadTextureAtlasData.empty() || m_Atlas != nullptr)
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        Object* object = ResolveInstanceIDThreadSafe(entry.GetInstanceID());
        // One unusable entry gives up the whole preload: skipping it would shift the later
        // rectangles onto the wrong prototypes.
        if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture2D::kClassID))
            return;
        textures.push_back(static_cast<Texture2D*>(object));
    }
    const ClassRecord* record = FindObjectClass(Texture2D::kClassID);
    if (record == nullptr || record->factory == nullptr)
        return;
    // The class's factory is called directly with the off-main-thread mode, so the texture has no
    // instance ID until UpdateAtlas registers it.
    Texture2D* atlas = static_cast<Texture2D*>(record->factory(kMemTerrain, kCreateObjectFromNonMainThread));
    if (atlas == nullptr)
        return;
    atlas->ResetDefaults();
    atlas->OnAfterLoadThreaded();
    std::vector<Rectf> rects(textures.size());
    atlas->SetSourceColorSpaceQuiet(AtlasColorSpace(textures));
    if (!PackTextureAtlas(*atlas, kAtlasMaximumSize, (int)textures.size(), textures.data(), rects.data(),
                          kAtlasPadding, false, false))
    {
        // Nothing usable was packed: the main thread builds the atlas from the prototypes.
        DeleteObjectMemoryOnly(atlas);
        return;
    }
    // Rectangles and atlas are stored together and only after a successful packing, so an
    // unregistered atlas has its matching rectangles.
    m_PreloadAtlasRects = std::move(rects);
    m_Atlas = atlas;
}

bool DetailDatabase::HasPatchGrid() const
{
    // The product is taken in 64 bits: 65536 patches a side need 2^32, which 32 bits cannot hold,
    // and a wrapped result could match a much shorter list.
    return m_PatchCount > 0 && (long long)m_Patches.size() == (long long)m_PatchCount * m_PatchCount;
}

bool DetailDatabase::IsPatchUsable(const DetailPatch& patch) const
{
    // The patch build indexes object counts and prototypes straight from the patch and relies on
    // this check. It uses the current sample size and prototype count, so a change to either can
    // alter the answer.
    return DetailPatchShape(m_PatchSamples, m_DetailPrototypes.size()).Usable(patch);
}

bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    // Positions off the grid count as empty, and the grid check comes first because it guarantees
    // that the index below lies inside m_Patches.
    if (!HasPatchGrid() || x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return true;
    return !IsPatchUsable(m_Patches[(size_t)x + (size_t)y * (size_t)m_PatchCount]);
}

void DetailDatabase::ReportBadPatches() const
{
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : "";
    // No patches expected and none stored is a terrain without details, which is not an error.
    if (m_PatchCount == 0 && m_Patches.empty())
        return;
    if (!HasPatchGrid())
    {
        TerrainLog(kLogModeError, m_Owner,
                   "Terrain '%s' has %d detail patches where %d patches a side need %lld; its details are not drawn.",
                   name, (int)m_Patches.size(), m_PatchCount, (long long)m_PatchCount * m_PatchCount);
        return;
    }
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        // A patch without object counts is ordinary empty ground; only one that holds counts in
        // the wrong shape is reported.
        if (patch.numberOfObjects.empty() || IsPatchUsable(patch))
            continue;
        // Turns the list index back into the position used by IsPatchEmpty: with 4 patches a side,
        // index 6 is x = 6 % 4 = 2, y = 6 / 4 = 1.
        TerrainLog(kLogModeError, m_Owner,
                   "Detail patch (%d, %d) of terrain '%s' holds %d object counts for %d layers of %d samples a side "
                   "over %d prototypes; it is left empty.",
                   (int)(i % (size_t)m_PatchCount), (int)(i / (size_t)m_PatchCount), name,
                   (int)patch.numberOfObjects.size(), (int)patch.layerIndices.size(), m_PatchSamples,
                   (int)m_DetailPrototypes.size());
    }
}
