#pragma once

#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/gles20/GLDispatch.h"

// The process-wide record of the vertex input state of the device's context: the enabled vertex
// attribute locations, in the program-input bit numbering of ChannelAssigns (bit 1 position, 2
// colour, 3 normal, 5 to 12 texture coordinates), the array and element buffers bound, and each
// location's last pointer (with the array buffer it was given with). The vertex-buffer code and
// the immediate draw set their state through it, so a bind or pointer that would not change
// anything is not issued; the device forgets it all in InvalidateState (code issuing GL calls
// outside the device calls that afterwards). Main thread only.

// Disables locations 0, 2 and 1, then 3 + u for each texture unit below maxTexUnits whose location
// is below maxVertexAttribs, and clears the mask.
void DisableAllVertexAttributes();
// Gives the colour input opaque white for the draws that leave its array disabled.
void SetUnfedColorInputWhiteGLES20();
UInt32 GetEnabledVertexAttributeMask();
void SetEnabledVertexAttributeMask(UInt32 mask);

// glBindBuffer of GL_ARRAY_BUFFER / GL_ELEMENT_ARRAY_BUFFER, skipped when `name` is bound already.
void BindArrayBufferGLES20(GLuint name);
void BindElementBufferGLES20(GLuint name);
// Binds `name` to `target` (one of the two above).
void BindBufferGLES20(GLenum target, GLuint name);
// glVertexAttribPointer, skipped when the location already reads the same layout from the same
// place (the array buffer bound now, or client memory).
void VertexAttribPointerGLES20(GLuint location, GLint components, GLenum type, GLboolean normalized, GLsizei stride,
                               const void* pointer);
// Deletes a buffer: a binding of it reverts to 0 and the pointers into it are forgotten.
void DeleteBufferGLES20(GLuint name);
// Forgets the bindings and pointers (the enabled mask is kept): the next bind and pointer of each
// are issued.
void InvalidateVertexInputStateGLES20();
