/*
 * Counts presented frames and saves the due ones as PNG files read back from the bound
 * framebuffer. FramesOutWanted tells the caller whether frames are asked for; WriteFrameIfDue
 * makes that test again itself, so a call without the option or with an empty size neither counts
 * nor reads.
 */
#include "shell/testing/FramesOut.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/EngineString.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/ImageCodecs.h"
#include "platform/app/HostApplication.h"

namespace
{
long long g_PresentedFrames = 0;

const HostProcessOptions* Options()
{
    HostApplication* app = HostApplication::Shared();
    return app != nullptr ? &app->GetOptions() : nullptr;
}
}  // namespace

bool FramesOutWanted()
{
    const HostProcessOptions* options = Options();
    return options != nullptr && !options->framesOut.empty();
}

void WriteFrameIfDue(int width, int height)
{
    const HostProcessOptions* options = Options();
    if (options == nullptr || options->framesOut.empty() || width <= 0 || height <= 0)
        return;
    ++g_PresentedFrames;
    // With frameEvery 3, calls 1 and 2 only count and call 3 writes frame-000003.png.
    if (g_PresentedFrames % options->frameEvery != 0)
        return;
    std::error_code ec;
    std::filesystem::create_directories(options->framesOut, ec);
    std::vector<unsigned char> pixels((size_t)width * (size_t)height * 4);
    // Rows must be packed without padding to match the width * 4 stride given to the view.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06lld.png", g_PresentedFrames);
    // Rows come bottom first, as textures keep them; the encoder writes them top first.
    const ImageView view(width, height, width * 4, kTexFormatRGBA32, pixels.data());
    WritePNGFile(view, EngineString((options->framesOut + name).c_str()));
}
