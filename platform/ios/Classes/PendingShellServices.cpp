// Interim bodies of shell services that are built elsewhere (see ShellServices.h): each does
// nothing or answers "none" until its owner replaces it.
#include "platform/ios/Classes/ShellServices.h"

void StopCurrentMovie()
{
}

void* MakeTextureCache()
{
    return nullptr;
}

void* MakeReadableCacheTexture(void*, int, int, void** outPixelBuffer)
{
    *outPixelBuffer = nullptr;
    return nullptr;
}

unsigned CacheTextureGLName(void*)
{
    return 0;
}

void ReleaseCacheTexture(void*, void*)
{
}

void ReleaseTextureCache(void*)
{
}
