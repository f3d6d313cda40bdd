#include "tools/databuild/AtlasSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "foundation/math/Rect.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "textures/TextureAtlas.h"
#include "tools/databuild/ImageSource.h"
#include "tools/databuild/SourceValues.h"

namespace
{
// The kit's texture coordinates are inset (u) or widened (v) by this many pixels.
constexpr double kTexelInset = 0.001;

Texture2D* NewTexture()
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture != nullptr)
        texture->ResetDefaults();
    return texture;
}

// A copy of a one-level ARGB32 texture in RGBA32 (null when it cannot be made).
Texture2D* StoreAsRGBA32(const Texture2D& argb)
{
    Texture2D* rgba = NewTexture();
    const int W = argb.PixelDataWidth(), H = argb.PixelDataHeight();
    if (rgba == nullptr || !rgba->InitTexture(W, H, kTexFormatRGBA32, 0, 1) || rgba->GetRawImageData() == nullptr)
    {
        if (rgba != nullptr)
            DeleteObject(rgba);
        return nullptr;
    }
    const UInt8* from = argb.GetRawImageData();
    UInt8* to = rgba->GetRawImageData();
    for (size_t i = 0, n = (size_t)W * (size_t)H; i < n; ++i, from += 4, to += 4)
    {
        to[0] = from[1];
        to[1] = from[2];
        to[2] = from[3];
        to[3] = from[0];
    }
    return rgba;
}

// Numbers are written as text, so the builder's field merge reads them back exactly.
YAML::Node Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return YAML::Node(std::string(text));
}

YAML::Node Numbers(std::initializer_list<double> values)
{
    YAML::Node list(YAML::NodeType::Sequence);
    for (double value : values)
        list.push_back(Number(value));
    return list;
}

// An image's collider kind, as `collider` names it.
enum ImageCollider
{
    kColliderUnset = -1,
    kColliderNone = 0,
    kColliderBox = 1,
    kColliderOutline = 2,
};
// The kit's SkColliderKind and SkPhysicsKind values.
constexpr int kKitNoCollider = 1, kKitBox = 2, kKitMesh = 3;
constexpr int kKitWorld3D = 0, kKitWorld2D = 1;

struct AtlasImage
{
    std::string name;
    GeneratedImage picture;
    float anchor[2];
    YAML::Node node;
    int collider = kColliderUnset;
    // In image pixels from the top-left corner: the box's left, top, width and height, or the
    // outlines' points.
    double box[4] = {0, 0, 0, 0};
    std::vector<std::vector<std::pair<double, double>>> outlines;
};

// A pixel counts as opaque for a fitted collider from half coverage up.
bool Opaque(const GeneratedImage& picture, int x, int y)
{
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.At(x, y)[3] >= 0.5f;
}

// The smallest box holding the opaque pixels; false when there are none.
bool FitBox(const GeneratedImage& picture, double* box)
{
    int minX = picture.width, minY = picture.height, maxX = -1, maxY = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Opaque(picture, x, y))
            {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return false;
    box[0] = minX, box[1] = minY, box[2] = maxX + 1 - minX, box[3] = maxY + 1 - minY;
    return true;
}

// The closed outlines along the edges of the opaque pixels (pixel corners, from the top-left),
// each without the points inside a straight run; empty when no pixel is opaque. Every side of an
// opaque pixel facing a clear one (or the picture's edge) is a step, walked clockwise on screen,
// and the steps are joined end to start (at a corner two regions share, the first step found).
std::vector<std::vector<std::pair<double, double>>> TraceOutlines(const GeneratedImage& picture)
{
    using Corner = std::pair<int, int>;
    std::multimap<Corner, Corner> steps;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            if (!Opaque(picture, x, y))
                continue;
            if (!Opaque(picture, x, y - 1))
                steps.emplace(Corner{x, y}, Corner{x + 1, y});
            if (!Opaque(picture, x + 1, y))
                steps.emplace(Corner{x + 1, y}, Corner{x + 1, y + 1});
            if (!Opaque(picture, x, y + 1))
                steps.emplace(Corner{x + 1, y + 1}, Corner{x, y + 1});
            if (!Opaque(picture, x - 1, y))
                steps.emplace(Corner{x, y + 1}, Corner{x, y});
        }
    std::vector<std::vector<std::pair<double, double>>> outlines;
    while (!steps.empty())
    {
        std::vector<Corner> loop;
        auto step = steps.begin();
        const Corner start = step->first;
        Corner at = start;
        while (step != steps.end())
        {
            loop.push_back(at);
            at = step->second;
            steps.erase(step);
            if (at == start)
                break;
            step = steps.find(at);
        }
        // Only the corners where the outline turns.
        std::vector<std::pair<double, double>> points;
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i)
        {
            const Corner& a = loop[(i + n - 1) % n];
            const Corner& b = loop[i];
            const Corner& c = loop[(i + 1) % n];
            if ((b.first - a.first) * (c.second - b.second) != (b.second - a.second) * (c.first - b.first))
                points.emplace_back(b.first, b.second);
        }
        if (points.size() >= 3)
            outlines.push_back(std::move(points));
    }
    return outlines;
}

// The image's `collider`, `colliderBox` and `colliderPoints`, its box or outlines fitted to the
// opaque pixels when not given. False with the error set.
bool ReadImageCollider(const YAML::Node& image, bool physics3D, SourceValues& values, AtlasImage& made)
{
    const YAML::Node kind = image["collider"], boxNode = image["colliderBox"], pointsNode = image["colliderPoints"];
    if (!kind.IsDefined())
    {
        if (boxNode.IsDefined())
            return values.Fail(boxNode, "colliderBox: only an image with \"collider: box\" has a box");
        if (pointsNode.IsDefined())
            return values.Fail(pointsNode, "colliderPoints: only an image with \"collider: outline\" has points");
        return true;
    }
    if (!values.Choice(kind, "collider", {"none", "box", "outline"}, made.collider))
        return false;
    if (boxNode.IsDefined() && made.collider != kColliderBox)
        return values.Fail(boxNode, "colliderBox: only an image with \"collider: box\" has a box");
    if (pointsNode.IsDefined() && made.collider != kColliderOutline)
        return values.Fail(pointsNode, "colliderPoints: only an image with \"collider: outline\" has points");
    if (made.collider == kColliderOutline && physics3D)
        return values.Fail(kind, "collider: an outline is a 2D collider; an atlas of \"physics: 3d\" takes \"box\"");
    if (made.collider == kColliderBox)
    {
        if (boxNode.IsDefined())
        {
            float box[4] = {0, 0, 0, 0};
            if (!values.Numbers(boxNode, "colliderBox", 4, box))
                return false;
            if (!(box[2] > 0 && box[3] > 0))
                return values.Fail(boxNode, "colliderBox: expected [left, top, width, height] in pixels, with a width "
                                            "and a height above 0");
            for (int i = 0; i < 4; ++i)
                made.box[i] = box[i];
        }
        else if (!FitBox(made.picture, made.box))
            return values.Fail(kind, "collider: the image \"" + made.name +
                                         "\" has no opaque pixel to fit a box to; give \"colliderBox: [left, top, "
                                         "width, height]\"");
    }
    if (made.collider == kColliderOutline)
    {
        if (pointsNode.IsDefined())
        {
            if (!pointsNode.IsSequence() || pointsNode.size() < 3)
                return values.Fail(pointsNode, "colliderPoints: expected three or more [x, y] points in pixels");
            std::vector<std::pair<double, double>> points;
            for (const YAML::Node& point : pointsNode)
            {
                float xy[2] = {0, 0};
                if (!values.Numbers(point, "colliderPoints", 2, xy))
                    return false;
                points.emplace_back(xy[0], xy[1]);
            }
            made.outlines.push_back(std::move(points));
        }
        else
        {
            made.outlines = TraceOutlines(made.picture);
            if (made.outlines.empty())
                return values.Fail(kind, "collider: the image \"" + made.name +
                                             "\" has no opaque pixel to trace an outline along; give \"colliderPoints\"");
        }
    }
    return true;
}

// The definition's collider fields: the atlas's physics world, the kind, a box's centre and
// half-size or the outlines, in local units (a pixel (x, y) from the image's top-left corner is
// at ((x - anchor x) * s, (anchor y - y) * s)). A 3D box is as deep as its smaller side.
void AddCollider(YAML::Node& definition, const AtlasImage& image, bool physics3D, double s)
{
    definition["physicsKind"] = physics3D ? kKitWorld3D : kKitWorld2D;
    const double ax = image.anchor[0], ay = image.anchor[1];
    switch (image.collider)
    {
        case kColliderUnset:
            break;
        case kColliderNone:
            definition["colliderKind"] = kKitNoCollider;
            break;
        case kColliderBox:
        {
            const double w = image.box[2] * s, h = image.box[3] * s;
            const double cx = (image.box[0] - ax) * s + w / 2, cy = (ay - image.box[1]) * s - h / 2;
            definition["colliderKind"] = kKitBox;
            YAML::Node points(YAML::NodeType::Sequence);
            points.push_back(Numbers({cx, cy, 0}));
            points.push_back(Numbers({w / 2, h / 2, physics3D ? std::min(w, h) / 2 : 0}));
            definition["colliderPoints"] = points;
            break;
        }
        case kColliderOutline:
        {
            definition["colliderKind"] = kKitMesh;
            YAML::Node paths(YAML::NodeType::Sequence);
            for (const auto& outline : image.outlines)
            {
                YAML::Node points(YAML::NodeType::Sequence);
                for (const auto& point : outline)
                    points.push_back(Numbers({(point.first - ax) * s, (ay - point.second) * s}));
                YAML::Node path(YAML::NodeType::Map);
                path["points"] = points;
                paths.push_back(path);
            }
            definition["polygonPaths"] = paths;
            break;
        }
    }
}

// The owner of the pictures' textures while they are packed.
struct PackInputs
{
    std::vector<Texture2D*> textures;
    ~PackInputs()
    {
        for (Texture2D* texture : textures)
            DeleteObject(texture);
    }
};

// Keeps the device limit the packer reads at the atlas's own maximum while it packs: the builder
// makes data for the target device, not for the one it runs on (it has none).
struct MaxTextureSizeScope
{
    int saved;
    explicit MaxTextureSizeScope(int size) : saved(gGraphicsCaps.maxTextureSize) { gGraphicsCaps.maxTextureSize = size; }
    ~MaxTextureSizeScope() { gGraphicsCaps.maxTextureSize = saved; }
};

// One sprite definition as the kit's run-time builder makes it for an untrimmed, unrotated region
// (x, y from the texture's top-left corner) with the anchor in pixels from the region's top-left.
YAML::Node Definition(const std::string& name, const std::string& materialID, double W, double H, double s, double x,
                      double y, double w, double h, const float* anchor)
{
    const double e = kTexelInset;
    const double uL = (x + e) / W, vB = 1.0 - (y + h + e) / H, uR = (x + w - e) / W, vT = 1.0 - (y - e) / H;
    const double ox = -anchor[0] * s, oy = anchor[1] * s;
    YAML::Node definition(YAML::NodeType::Map);
    definition["name"] = name;
    YAML::Node positions(YAML::NodeType::Sequence);
    positions.push_back(Numbers({ox, oy - h * s, 0}));
    positions.push_back(Numbers({ox + w * s, oy - h * s, 0}));
    positions.push_back(Numbers({ox, oy, 0}));
    positions.push_back(Numbers({ox + w * s, oy, 0}));
    definition["positions"] = positions;
    YAML::Node uvs(YAML::NodeType::Sequence);
    uvs.push_back(Numbers({uL, vB}));
    uvs.push_back(Numbers({uR, vB}));
    uvs.push_back(Numbers({uL, vT}));
    uvs.push_back(Numbers({uR, vT}));
    definition["uvs"] = uvs;
    YAML::Node indices(YAML::NodeType::Sequence);
    for (int index : {0, 3, 1, 2, 3, 0})
        indices.push_back(index);
    definition["indices"] = indices;
    const double minX = -anchor[0] * s, minY = (anchor[1] - h) * s, maxX = (w - anchor[0]) * s, maxY = anchor[1] * s;
    YAML::Node bounds(YAML::NodeType::Sequence);
    bounds.push_back(Numbers({(minX + maxX) / 2, (minY + maxY) / 2, 0}));
    bounds.push_back(Numbers({maxX - minX, maxY - minY, 0}));
    definition["bounds"] = bounds;
    definition["fullBounds"] = YAML::Clone(bounds);
    definition["material"] = materialID;
    definition["texelExtent"] = Numbers({s, s});
    definition["packedX"] = (int)x;
    definition["packedY"] = (int)y;
    definition["packedWidth"] = (int)w;
    definition["packedHeight"] = (int)h;
    return definition;
}

bool ExpandAtlas(const YAML::Node& node, const std::string& sourceFolder, YAML::Node& out, AtlasTextures& textures,
                 SourceValues& values)
{
    if (!values.OnlyKeys(node,
                         {"atlas", "maxSize", "padding", "filter", "readable", "pixelsPerMeter", "orthoSize", "targetHeight",
                          "shader", "physics", "images"},
                         "an atlas"))
        return false;
    const YAML::Node nameNode = node["atlas"];
    if (!nameNode.IsScalar() || nameNode.Scalar().empty())
        return values.Fail(nameNode, "atlas: expected the collection's name");
    const std::string name = nameNode.Scalar();
    int maxSize = 2048, padding = 2, filter = 1;
    bool readable = true;
    double pixelsPerMeter = 100, orthoSize = 0, targetHeight = 0;
    if (!values.Integer(node["maxSize"], "maxSize", 8, 4096, maxSize) ||
        !values.Integer(node["padding"], "padding", 0, 64, padding) ||
        !values.Choice(node["filter"], "filter", {"point", "bilinear", "trilinear"}, filter) ||
        !values.Boolean(node["readable"], "readable", readable) ||
        !values.Number(node["pixelsPerMeter"], "pixelsPerMeter", 1e-6, 1e9, pixelsPerMeter) ||
        !values.Number(node["orthoSize"], "orthoSize", 1e-6, 1e9, orthoSize) ||
        !values.Number(node["targetHeight"], "targetHeight", 1, 1e6, targetHeight))
        return false;
    int physics = 0;
    if (!values.Choice(node["physics"], "physics", {"2d", "3d"}, physics))
        return false;
    const bool physics3D = physics == 1;
    if (node["orthoSize"].IsDefined() != node["targetHeight"].IsDefined())
        return values.Fail(node, "atlas: \"orthoSize\" and \"targetHeight\" go together");
    if (node["orthoSize"].IsDefined() && node["pixelsPerMeter"].IsDefined())
        return values.Fail(node["pixelsPerMeter"], "pixelsPerMeter: the sizing is by pixels per meter or by camera, not both");
    if (!node["orthoSize"].IsDefined())
    {
        orthoSize = 0.5;
        targetHeight = pixelsPerMeter;
    }
    const double pixelScale = 2.0 * orthoSize / targetHeight;

    const YAML::Node list = node["images"];
    if (!list.IsDefined() || !list.IsSequence() || list.size() == 0)
        return values.Fail(list.IsDefined() ? list : node, "images: expected a list of images");
    std::vector<AtlasImage> images;
    std::set<std::string> names;
    for (const YAML::Node& image : list)
    {
        if (!values.OnlyKeys(image, {"name", "size", "anchor", "layers", "collider", "colliderBox", "colliderPoints"},
                             "an atlas image"))
            return false;
        if (!image["name"].IsDefined() || !image["name"].IsScalar() || image["name"].Scalar().empty())
            return values.Fail(image, "an atlas image needs a \"name\"");
        AtlasImage made;
        made.name = image["name"].Scalar();
        made.node = image;
        if (!names.insert(made.name).second)
            return values.Fail(image["name"], "the image name \"" + made.name + "\" is used twice");
        if (!DrawImage(image, sourceFolder, values, made.picture))
            return false;
        // The kit's own default: the centre, in whole pixels.
        made.anchor[0] = (float)(made.picture.width / 2);
        made.anchor[1] = (float)(made.picture.height / 2);
        if (!values.Numbers(image["anchor"], "anchor", 2, made.anchor))
            return false;
        if (!ReadImageCollider(image, physics3D, values, made))
            return false;
        images.push_back(std::move(made));
    }

    PackInputs inputs;
    for (const AtlasImage& image : images)
    {
        Texture2D* texture = NewTexture();
        inputs.textures.push_back(texture);
        if (texture == nullptr || !StoreImage(image.picture, kTexFormatRGBA32, false, *texture))
            return values.Fail(image.node, "the image \"" + image.name + "\" could not be made");
    }
    Texture2D* atlas = NewTexture();
    if (atlas == nullptr)
        return values.Fail(node, "atlas: the texture could not be made");
    std::vector<Rectf> rects(images.size());
    bool packed;
    {
        MaxTextureSizeScope scope(maxSize);
        packed = PackTextureAtlas(*atlas, maxSize, (int)images.size(), inputs.textures.data(), rects.data(), padding, false, false);
    }
    const double W = atlas->PixelDataWidth(), H = atlas->PixelDataHeight();
    // The packer shrinks images that do not fit: their sprites would no longer match their sizes.
    for (size_t i = 0; packed && i < images.size(); ++i)
        packed = std::lround(rects[i].width * W) == images[i].picture.width &&
                 std::lround(rects[i].height * H) == images[i].picture.height;
    if (!packed)
    {
        DeleteObject(atlas);
        return values.Fail(node["images"], "images: they do not fit an atlas of " + std::to_string(maxSize) + " x " +
                                               std::to_string(maxSize) + " pixels");
    }
    // The packer fills ARGB32; the atlas is stored as RGBA32, the order the player hands to GL, so
    // loading it converts nothing.
    if (atlas->GetTextureFormat() == kTexFormatARGB32)
    {
        Texture2D* rgba = StoreAsRGBA32(*atlas);
        DeleteObject(atlas);
        atlas = rgba;
        if (atlas == nullptr)
            return values.Fail(node, "atlas: the texture could not be made");
    }
    atlas->SetName(name.c_str());
    const std::string textureID = name + "/Texture", materialID = name + "/Material";
    textures.Add(textureID, atlas);

    YAML::Node texture(YAML::NodeType::Map);
    texture["class"] = "Texture2D";
    texture["id"] = textureID;
    texture["name"] = name;
    YAML::Node textureFields(YAML::NodeType::Map);
    textureFields["m_TextureSettings"]["m_FilterMode"] = filter;
    textureFields["m_TextureSettings"]["m_WrapMode"] = 1;
    textureFields["m_IsReadable"] = readable;
    texture["fields"] = textureFields;
    out.push_back(texture);

    YAML::Node material(YAML::NodeType::Map);
    material["class"] = "Material";
    material["id"] = materialID;
    material["name"] = name;
    YAML::Node shader(YAML::NodeType::Map);
    if (node["shader"].IsDefined())
        shader.reset(node["shader"]);
    else
    {
        shader["file"] = "Resources/quarn_builtin_extra";
        shader["id"] = "Quarn/Sprite";
    }
    YAML::Node texEnv(YAML::NodeType::Map);
    texEnv["first"]["name"] = "_MainTex";
    texEnv["second"]["m_Texture"] = textureID;
    // A list element starts from zeros: the tiling is given in full.
    texEnv["second"]["m_Scale"] = Numbers({1, 1});
    texEnv["second"]["m_Offset"] = Numbers({0, 0});
    YAML::Node texEnvs(YAML::NodeType::Sequence);
    texEnvs.push_back(texEnv);
    material["fields"]["m_Shader"] = shader;
    material["fields"]["m_SavedProperties"]["m_TexEnvs"] = texEnvs;
    out.push_back(material);

    // A tile map takes its physics world from its collection's first sprite: with a collider on any
    // image, every definition carries the atlas's world. Without one, none carries collider fields.
    bool anyCollider = false;
    for (const AtlasImage& image : images)
        anyCollider = anyCollider || image.collider != kColliderUnset;
    YAML::Node definitions(YAML::NodeType::Sequence);
    for (size_t i = 0; i < images.size(); ++i)
    {
        const double x = std::lround(rects[i].x * W), w = images[i].picture.width, h = images[i].picture.height;
        const double y = H - std::lround(rects[i].y * H) - h;   // from the top
        YAML::Node definition = Definition(images[i].name, materialID, W, H, pixelScale, x, y, w, h, images[i].anchor);
        if (anyCollider)
            AddCollider(definition, images[i], physics3D, pixelScale);
        definitions.push_back(definition);
    }
    YAML::Node catalog(YAML::NodeType::Map);
    catalog["script"] = "SkSpriteCatalog";
    YAML::Node fields(YAML::NodeType::Map);
    fields["definitions"] = definitions;
    fields["builtMaterial"] = materialID;
    fields["materials"].push_back(materialID);
    fields["textures"].push_back(textureID);
    fields["collectionName"] = name;
    fields["version"] = 3;
    fields["textureFilter"] = filter;
    fields["orthoSizeReciprocal"] = Number(1.0 / orthoSize);
    fields["designHalfHeight"] = Number(targetHeight * 0.5);
    catalog["fields"] = fields;
    YAML::Node transform(YAML::NodeType::Map);
    transform["class"] = "Transform";
    YAML::Node owner(YAML::NodeType::Map);
    owner["class"] = "GameObject";
    owner["id"] = name;
    owner["name"] = name;
    owner["components"].push_back(transform);
    owner["components"].push_back(catalog);
    out.push_back(owner);
    return true;
}
}  // namespace

AtlasTextures::~AtlasTextures()
{
    for (auto& entry : m_Textures)
        DeleteObject(entry.second);
}

void AtlasTextures::Add(const std::string& id, Texture2D* texture)
{
    auto found = m_Textures.find(id);
    if (found != m_Textures.end())
        DeleteObject(found->second);
    m_Textures[id] = texture;
}

bool AtlasTextures::CopyInto(const std::string& id, Texture2D& texture) const
{
    auto found = m_Textures.find(id);
    if (found == m_Textures.end())
        return false;
    const Texture2D& packed = *found->second;
    if (!texture.InitTexture(packed.PixelDataWidth(), packed.PixelDataHeight(), packed.GetTextureFormat(), 0, 1))
        return false;
    std::memcpy(texture.GetRawImageData(), packed.GetRawImageData(), (size_t)packed.GetCompleteImageSize());
    return true;
}

bool ExpandAtlasEntries(const YAML::Node& objects, const std::string& sourceFolder, YAML::Node& out,
                        AtlasTextures& textures, int& errorLine, std::string& error)
{
    bool atlases = false;
    if (objects.IsDefined() && objects.IsSequence())
        for (const YAML::Node& node : objects)
            atlases = atlases || (node.IsMap() && node["atlas"].IsDefined());
    // Without atlas entries the source's own sequence is the result: a new sequence taking in its
    // nodes would copy the whole document's node set into its memory.
    if (!atlases)
    {
        out.reset(objects.IsDefined() && objects.IsSequence() ? objects : YAML::Node(YAML::NodeType::Sequence));
        return true;
    }
    out = YAML::Node(YAML::NodeType::Sequence);
    for (const YAML::Node& node : objects)
    {
        if (!node.IsMap() || !node["atlas"].IsDefined())
        {
            out.push_back(node);
            continue;
        }
        SourceValues values;
        if (!ExpandAtlas(node, sourceFolder, out, textures, values))
        {
            errorLine = values.GetLine();
            error = values.GetError();
            return false;
        }
    }
    return true;
}
