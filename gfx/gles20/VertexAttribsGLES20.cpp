#include "gfx/gles20/VertexAttribsGLES20.h"

#include "gfx/gles20/GLDispatch.h"
#include "gfx/gles20/GraphicsCaps.h"

namespace
{
UInt32 g_EnabledMask = 0;
}

void DisableAllVertexAttributes()
{
    gGL.DisableVertexAttribArray(0);
    gGL.DisableVertexAttribArray(2);
    gGL.DisableVertexAttribArray(1);
    for (int u = 0; u < gGraphicsCaps.maxTexUnits; ++u)
        if (3 + u < gGraphicsCaps.maxVertexAttribs)
            gGL.DisableVertexAttribArray((GLuint)(3 + u));
    g_EnabledMask = 0;
}

UInt32 GetEnabledVertexAttributeMask()
{
    return g_EnabledMask;
}

void SetEnabledVertexAttributeMask(UInt32 mask)
{
    g_EnabledMask = mask;
}
