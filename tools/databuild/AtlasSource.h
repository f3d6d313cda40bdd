#pragma once

#include <map>
#include <string>

#include <yaml-cpp/yaml.h>

class Texture2D;

// Sprite atlases made at build time: an `atlas` entry draws its named images (ImageSource.h),
// packs them into one texture with the engine's atlas packer and stands for the entries of a
// sprite collection as the sprite kit reads it:
//
//   - atlas: Tiles                  # the collection's name and the id of its game object
//     maxSize: 1024                 # the atlas's largest side, default 2048
//     padding: 2                    # pixels between images, default 2
//     filter: bilinear              # point, bilinear (default) or trilinear
//     readable: true                # the default: the pixels stay readable (false: the texture lets its copy go once uploaded)
//     pixelsPerMeter: 100           # sprite size: texture pixels per world unit (default 100), or
//     orthoSize: 5                  #   the camera size and screen height the collection is made
//     targetHeight: 1136            #   for (one pixel on screen per texture pixel)
//     shader: {file: Resources/quarn_builtin_extra, id: Quarn/Sprite}   # the default
//     physics: 2d                   # the colliders' world: 2d (the default) or 3d
//     images:
//       - name: tile2               # the sprite's name in the collection
//         size: [96, 96]
//         anchor: [48, 48]          # pixels from the image's top-left corner; default its centre
//         layers: [...]             # as a Texture2D entry's image
//         collider: box             # optional: none, box or outline (2d only)
//         colliderBox: [0, 0, 96, 96]           # box: left, top, width, height in pixels; default
//                                               #   the smallest box holding the opaque pixels
//         colliderPoints: [[0, 0], [96, 0], [48, 96]]   # outline: points in pixels; default the
//                                               #   outlines traced along the opaque pixels
//
// Pixels count as opaque from an alpha of one half. With a collider on any image, every
// definition of the collection carries the atlas's physics world (a tile map takes its world from
// its collection's first sprite) and the kind its image names (none: NoCollider; an image without
// `collider`: NotSet); a box is written as centre and half-size (a 3D box as deep as its smaller
// side), an outline as a closed polygon path, in the sprite's local units. An atlas without any
// `collider` writes no collider fields.
//
// The entry becomes, by id:
//   <atlas>                 a GameObject (name <atlas>) with a Transform and the collection, the
//   <atlas>/SkSpriteCatalog   script component SkSpriteCatalog: one definition per image (name,
//                           quad positions from the sizing and anchor, uvs, bounds, the packed
//                           rectangle), its material and texture;
//   <atlas>/Material        a Material of the sprite shader with the atlas as _MainTex;
//   <atlas>/Texture         the packed Texture2D (name <atlas>), ARGB32 as the packer makes it,
//                           clamped, without mip maps.
// Other entries reference the collection as <atlas>/SkSpriteCatalog. The manifest's assemblies
// must hold the sprite kit.

// The packed pictures of a file's atlases by the id of their texture entry; owns the textures.
class AtlasTextures
{
public:
    AtlasTextures() = default;
    AtlasTextures(const AtlasTextures&) = delete;
    AtlasTextures& operator=(const AtlasTextures&) = delete;
    ~AtlasTextures();

    void Add(const std::string& id, Texture2D* texture);
    // Gives the texture the packed picture of the entry `id`; false when the id is no atlas's.
    bool CopyInto(const std::string& id, Texture2D& texture) const;

private:
    std::map<std::string, Texture2D*> m_Textures;
};

// The source's objects with every atlas entry replaced by its entries (a sequence even when the
// source has none). False with the line and error for a bad atlas entry. Fonts named by relative
// paths are looked up from `sourceFolder`.
bool ExpandAtlasEntries(const YAML::Node& objects, const std::string& sourceFolder, YAML::Node& out,
                        AtlasTextures& textures, int& errorLine, std::string& error);
