#pragma once

#include <cstdint>

#include "gfx/device/GfxMath.h"

// Plain records and enumerations of the graphics-device interface. The four state descriptions
// are compared as raw bytes by the device's state-object maps: construct them through their
// constructors (which zero every byte, padding included) before setting fields.

typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;

// The engine's texture handle: a 32-bit number handed out by GfxDevice::CreateTextureID; 0 is none.
struct TextureID
{
    SInt32 m_ID;
    TextureID() : m_ID(0) {}
    explicit TextureID(SInt32 id) : m_ID(id) {}
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
    bool IsValid() const { return m_ID != 0; }
};

// The 80-byte texture binding record, filled by Glimmer::TexEnv::PrepareBinding: the texture ID
// to draw with, the caller's word (the program's texture unit or parameter name; the device does
// not read it), the mip bias, flags (bits 0-3 dimension, bits 4-7 texture-coordinate generation
// mode, bit 8 identity matrix) and the texture matrix (column-major).
struct PreparedTexEnv
{
    TextureID textureID;
    int value = 0;
    float mipBias = 0.0f;
    UInt32 flags = 0;
    float matrix[16] = {};
};
static_assert(sizeof(PreparedTexEnv) == 80, "the binding record is 80 bytes");

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

// Values 5 to 20 are logical operations, which the OpenGL ES 2.0 device does not offer.
enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpLogicalFirst = 5,
    kBlendOpLogicalLast = 20,
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,  // no 1D textures exist on this device
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};

enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap,
    kTexGenObject,
    kTexGenEyeLinear,
    kTexGenCubeReflect,
    kTexGenCubeNormal,
    kTexGenCount
};

enum PrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip,
    kPrimitiveQuads,
    kPrimitiveLines,
    kPrimitiveLineStrip,
    kPrimitivePoints,
};

enum ClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

// Kinds of device answered by GfxDevice::GetRenderer; 8, 10 and 11 are the OpenGL ES family.
enum GfxDeviceRenderer
{
    kGfxRendererOpenGLES20 = 8,
};

struct GfxBlendState
{
    SInt32 srcBlend;
    SInt32 dstBlend;
    SInt32 srcBlendAlpha;
    SInt32 dstBlendAlpha;
    SInt32 blendOp;
    SInt32 blendOpAlpha;
    UInt32 renderTargetWriteMask;  // bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha
    SInt32 alphaTest;              // CompareFunction
    SInt32 alphaToMask;            // bool

    GfxBlendState()
        : srcBlend(kBlendOne), dstBlend(kBlendZero), srcBlendAlpha(kBlendOne), dstBlendAlpha(kBlendZero),
          blendOp(kBlendOpAdd), blendOpAlpha(kBlendOpAdd), renderTargetWriteMask(15), alphaTest(kFuncDisabled),
          alphaToMask(0)
    {
    }
};

struct GfxDepthState
{
    SInt32 depthWrite;  // bool
    SInt32 depthFunc;   // CompareFunction

    GfxDepthState() : depthWrite(1), depthFunc(kFuncLess) {}
};

struct GfxStencilState
{
    UInt8 stencilEnable;
    UInt8 readMask;
    UInt8 writeMask;
    UInt8 padding;
    SInt32 stencilFuncFront;
    SInt32 stencilPassOpFront;
    SInt32 stencilFailOpFront;
    SInt32 stencilZFailOpFront;
    SInt32 stencilFuncBack;
    SInt32 stencilPassOpBack;
    SInt32 stencilFailOpBack;
    SInt32 stencilZFailOpBack;

    GfxStencilState()
        : stencilEnable(0), readMask(255), writeMask(255), padding(0), stencilFuncFront(kFuncAlways),
          stencilPassOpFront(kStencilOpKeep), stencilFailOpFront(kStencilOpKeep), stencilZFailOpFront(kStencilOpKeep),
          stencilFuncBack(kFuncAlways), stencilPassOpBack(kStencilOpKeep), stencilFailOpBack(kStencilOpKeep),
          stencilZFailOpBack(kStencilOpKeep)
    {
    }
};

struct GfxRasterState
{
    SInt32 cullMode;  // CullMode
    float depthBias;
    float slopeScaledDepthBias;

    GfxRasterState() : cullMode(kCullBack), depthBias(0.0f), slopeScaledDepthBias(0.0f) {}
};

// The device-owned objects made from the descriptions: one per distinct description, valid for
// the device's life. Each holds its description; the OpenGL ES device adds its GL values.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

struct GfxFogParams
{
    SInt32 mode;  // FogMode; -1 in the device means "not cached"
    ColorRGBAf color;
    float start;
    float end;
    float density;

    GfxFogParams() : mode(kFogDisabled), color(), start(0.0f), end(0.0f), density(0.0f) {}
};

struct GfxLight
{
    Vector4f position;
    Vector4f spotDirection;
    ColorRGBAf color;
    float range;
    float quadAtten;     // the attenuation term
    float spotAngle;     // degrees; above 0 makes a spot light
    SInt32 type;         // 1 is directional

    GfxLight() : range(0.0f), quadAtten(0.0f), spotAngle(-1.0f), type(0) {}
};
constexpr SInt32 kLightDirectional = 1;

// An opaque render-surface handle; the device behind it owns the record.
struct RenderSurfaceBase;
struct RenderSurfaceHandle
{
    RenderSurfaceBase* object;
    RenderSurfaceHandle() : object(nullptr) {}
    explicit RenderSurfaceHandle(RenderSurfaceBase* o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    bool operator==(const RenderSurfaceHandle& o) const { return object == o.object; }
    bool operator!=(const RenderSurfaceHandle& o) const { return object != o.object; }
};
