#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The device's view of GPU programs and their parameters. The program code builds the concrete
// program families and the parameter lists on these bases; the device needs only the family tag,
// the support flag and the size of a program's packed per-draw values.

class GpuProgramParameters;

enum GpuProgramImplType
{
    kShaderImplUndefined = -1,
    kShaderImplGLSLES20 = 6,  // GLSL program for OpenGL ES 2.0
};

class GpuProgram
{
public:
    GpuProgram() : m_ImplType(kShaderImplUndefined), m_NotSupported(false) {}
    virtual ~GpuProgram() {}
    // Per-draw apply of the program family (the GLSL family uploads through its own path).
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }

    int GetImplType() const { return m_ImplType; }

protected:
    int m_ImplType;
    bool m_NotSupported;
};

class GpuProgramParameters
{
public:
    GpuProgramParameters() : m_ValuesSize(0) {}
    virtual ~GpuProgramParameters() {}
    virtual void MakeReady() {}
    // Bytes of the packed per-draw value buffer of a program with these parameters.
    int GetValuesSize() const { return m_ValuesSize; }

protected:
    int m_ValuesSize;
};
