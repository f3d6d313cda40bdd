#pragma once

#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

class SourceValues;
class Texture2D;

// Pictures drawn at build time for a Texture2D entry (and for each image of an atlas entry,
// AtlasSource.h). Coordinates are pixels from the image's top-left corner, y downward; colours
// are "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] with channels 0 to 1. Layers are drawn in order,
// each over what is there (straight alpha, "over"); shape and text edges are antialiased.
//
//   - class: Texture2D
//     name: Tile
//     image:
//       size: [96, 96]
//       format: RGBA32               # RGBA32 (default), ARGB32, RGB24 or Alpha8
//       mipmaps: false               # the default; true builds the mip chain from the picture
//       filter: bilinear             # point, bilinear (default) or trilinear
//       wrap: clamp                  # repeat or clamp (default)
//       readable: true               # the default: the pixels stay readable by scripts
//       layers:
//         - fill: "#bbada0"                                   # the whole image
//         - roundRect: [4, 4, 88, 88]                         # x, y, width, height
//           radius: 10
//           color: "#eee4da"
//           frame: 2                                          # optional: a frame inside the edge
//           frameColor: "#776e65"
//         - gradient: [0, 0, 96, 48]                          # vertical, top to bottom
//           top: [1, 1, 1, 0.6]
//           bottom: [1, 1, 1, 0]
//           radius: 10                                        # optional: rounded corners
//         - text: "2048"                                      # UTF-8
//           font: /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf   # or relative to the source
//           size: 36                                          # pixel size (the em height)
//           color: "#776e65"
//           rect: [0, 0, 96, 96]     # the ink box is centred in it (default: the whole image), or
//           at: [10, 60]             #   the baseline starts at this point
//
// Stored rows run bottom row first, as the engine's textures keep them.

// A drawn picture: straight-alpha RGBA floats, four per pixel, top row first.
struct GeneratedImage
{
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    const float* At(int x, int y) const { return &pixels[((size_t)y * width + x) * 4]; }
    float* At(int x, int y) { return &pixels[((size_t)y * width + x) * 4]; }
};

// Reads "size" and "layers" of an image mapping (the caller checks its other keys) and draws it.
// Fonts named by a relative path are looked up from `sourceFolder`.
bool DrawImage(const YAML::Node& image, const std::string& sourceFolder, SourceValues& values, GeneratedImage& out);

// The picture as the texture's only image in `format` (a kTexFormat value of RGBA32, ARGB32,
// RGB24 or Alpha8), with its mip chain when asked.
bool StoreImage(const GeneratedImage& image, int format, bool mipmaps, Texture2D& texture);

bool IsImageSourceKey(const std::string& key);
bool ApplyImageSource(Texture2D& texture, const YAML::Node& entry, const std::string& sourcePath, int& errorLine,
                      std::string& error);
