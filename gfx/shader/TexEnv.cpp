#include "gfx/shader/TexEnv.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/Log.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/BindableTexture.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"

namespace Glimmer
{
namespace
{
TextureID (*g_DefaultTextureIDHook)(int) = nullptr;

const char* const kDimensionNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};

// A placement term this close to its neutral value is stored as exactly that value.
const float kPlacementEpsilon = 0.000001f;

int InternOrNone(const std::string& name)
{
    return name.empty() ? -1 : FastPropertyName(name.c_str()).index;
}

// The environment of a redirect property: the global sheet's for named IDs, the device's for
// built-in textures; null when there is none.
const TexEnv* FindRedirectTexEnv(int propertyID)
{
    const FastPropertyName name(propertyID);
    if (!name.IsBuiltin())
    {
        const PropertySheet* global = GetGlobalPropertySheet();
        return global ? global->GetTexEnv(name) : nullptr;
    }
    if (!name.IsBuiltinTexture())
        return nullptr;
    BuiltinShaderParamValues* values = GetBuiltinParamValuesIfDevice();
    return values ? values->texEnvs[name.BuiltinIndex()] : nullptr;
}
}

const char* GetTextureDimensionName(int dimension)
{
    return dimension >= 0 && dimension <= kTexDimAny ? kDimensionNames[dimension] : "unknown";
}

TextureID GetDefaultTextureID(int dimension)
{
    return g_DefaultTextureIDHook ? g_DefaultTextureIDHook(dimension) : TextureID();
}

void SetDefaultTextureIDHook(TextureID (*hook)(int dimension))
{
    g_DefaultTextureIDHook = hook;
}

TexEnv::TexEnv()
    : m_Dimension(kTexDimNone), m_DeclaredDimension(kTexDimAny), m_Texture(nullptr), m_TextureIndex(-1),
      m_Owner(nullptr), m_PlacementVector(nullptr), m_UVScale{1.0f, 1.0f}, m_UploadHandle(0), m_MipBias(0.0f),
      m_MatrixProperty(-1), m_Placement{1.0f, 1.0f, 0.0f, 0.0f}, m_IdentityMatrix(true), m_TexGen(kTexGenNone),
      m_RedirectProperty(-1)
{
    m_Matrix.SetIdentity();
}

TexEnv::TexEnv(const TexEnvDeclaration& declaration) : TexEnv()
{
    m_Dimension = declaration.dimension;
    m_DeclaredDimension = declaration.dimension;
    m_RedirectProperty = InternOrNone(declaration.defaultTextureName);
    m_MatrixProperty = InternOrNone(declaration.matrixName);
    m_IdentityMatrix = declaration.matrixName.empty();
    m_TexGen = declaration.texGen;
}

TexEnv::TexEnv(const TexEnv& other)
    : m_Dimension(other.m_Dimension), m_DeclaredDimension(other.m_DeclaredDimension),
      m_TextureID(other.m_TextureID), m_BoundTextureID(other.m_BoundTextureID), m_Texture(nullptr),
      m_TextureIndex(-1), m_Owner(nullptr), m_PlacementVector(nullptr),
      m_UVScale{other.m_UVScale[0], other.m_UVScale[1]}, m_UploadHandle(other.m_UploadHandle),
      m_MipBias(other.m_MipBias), m_Matrix(other.m_Matrix), m_MatrixProperty(other.m_MatrixProperty),
      m_Placement{other.m_Placement[0], other.m_Placement[1], other.m_Placement[2], other.m_Placement[3]},
      m_IdentityMatrix(other.m_IdentityMatrix), m_TexGen(other.m_TexGen), m_RedirectProperty(other.m_RedirectProperty)
{
    if (other.m_Texture)
        other.m_Texture->AttachTexEnv(this);
}

TexEnv::~TexEnv()
{
    Detach();
}

void TexEnv::Detach()
{
    if (m_Texture)
        m_Texture->DetachTexEnv(this, m_TextureIndex);
    // A texture that did not clear the link is not trusted to have done anything else either.
    m_Texture = nullptr;
    m_TextureIndex = -1;
}

void TexEnv::MarkOwnerChanged()
{
    if (m_Owner)
        m_Owner->MarkChanged();
}

Vector4f TexEnv::ComputePlacementVector() const
{
    return Vector4f(m_Placement[0] * m_UVScale[0], m_Placement[1] * m_UVScale[1], m_Placement[2], m_Placement[3]);
}

void TexEnv::WritePlacementVector()
{
    if (m_PlacementVector)
        *m_PlacementVector = ComputePlacementVector();
}

void TexEnv::BindTexture(TextureID handle, int dimension, BindableTexture* texture, Vector4f* placementVector)
{
    if (placementVector)
        m_PlacementVector = placementVector;
    m_TextureID = handle;
    if (handle.m_ID == 0 && m_RedirectProperty != -1)
    {
        const TexEnv* redirect = FindRedirectTexEnv(m_RedirectProperty);
        m_BoundTextureID = redirect ? redirect->m_BoundTextureID : TextureID();
    }
    else
    {
        m_BoundTextureID = handle;
    }
    m_Dimension = dimension;
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_UploadHandle = 0;
    if (texture != m_Texture)
    {
        Detach();
        if (texture)
            texture->AttachTexEnv(this);
    }
    if (texture)
    {
        m_UVScale[0] = texture->GetUVScaleX();
        m_UVScale[1] = texture->GetUVScaleY();
        m_UploadHandle = texture->GetUploadHandle();
    }
    MarkOwnerChanged();
}

int TexEnv::SetTexture(TextureID handle, int dimension, BindableTexture* texture, Vector4f* placementVector)
{
    BindTexture(handle, dimension, texture, placementVector);
    if (!texture)
        return 0;
    const int textureDimension = texture->GetDimension();
    if (m_DeclaredDimension == kTexDimAny || m_DeclaredDimension == textureDimension)
        return textureDimension;
    const std::string message = std::string("Error assigning ") + GetTextureDimensionName(textureDimension) +
                                " texture to " + GetTextureDimensionName(m_DeclaredDimension) +
                                " texture property: Dimensions must match";
    ErrorString(message.c_str());
    return 0;
}

void TexEnv::SetTextureFromID(TextureID handle, float uvScaleX, float uvScaleY)
{
    m_BoundTextureID = handle;
    m_UploadHandle = 0;
    m_MipBias = 0.0f;
    Detach();
    SetUVScale(uvScaleX, uvScaleY);
}

void TexEnv::SetFromTexture(BindableTexture* texture, Vector4f* texelInfo, int builtinIndex)
{
    if (!texture)
    {
        SetTexture(TextureID(), kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const Vector4f texel(texture->GetTexelSizeX(), texture->GetTexelSizeY(), (float)texture->GetGLWidth(),
                         (float)texture->GetGLHeight());
    if (texelInfo)
        *texelInfo = texel;
    if (builtinIndex >= 0 && builtinIndex < kShaderVecCount)
        if (BuiltinShaderParamValues* values = GetBuiltinParamValuesIfDevice())
            values->SetVectorParam(builtinIndex, texel);
}

void TexEnv::SetTextureID(UInt32 uploadHandle)
{
    m_UploadHandle = uploadHandle;
    MarkOwnerChanged();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerChanged();
}

void TexEnv::WritePlacementIntoMatrix()
{
    m_Matrix[0] = m_Placement[0];
    m_Matrix[5] = m_Placement[1];
    m_Matrix[12] = m_Placement[2];
    m_Matrix[13] = m_Placement[3];
}

void TexEnv::SetPlacementPair(int first, float x, float y, float neutral)
{
    if (std::fabs(x - neutral) < kPlacementEpsilon && std::fabs(y - neutral) < kPlacementEpsilon)
    {
        m_Placement[first] = m_Placement[first + 1] = neutral;
    }
    else
    {
        m_Placement[first] = x;
        m_Placement[first + 1] = y;
        m_IdentityMatrix = false;
    }
    // Only this pair's terms of the matrix: scale x, y are elements 0 and 5, offset 12 and 13.
    m_Matrix[first == 0 ? 0 : 12] = m_Placement[first];
    m_Matrix[first == 0 ? 5 : 13] = m_Placement[first + 1];
}

void TexEnv::SetScale(float x, float y)
{
    SetPlacementPair(0, x, y, 1.0f);
}

void TexEnv::SetOffset(float x, float y)
{
    SetPlacementPair(2, x, y, 0.0f);
}

void TexEnv::SetPlacementComponent(int index, float value)
{
    if (index < 0 || index > 3)
    {
        ErrorString((std::string("Texture placement component ") + std::to_string(index) +
                     " is out of range (0 to 3)")
                        .c_str());
        return;
    }
    m_IdentityMatrix = false;
    m_Placement[index] = value;
    WritePlacementIntoMatrix();
}

void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    m_MatrixProperty = -1;
    m_Matrix = matrix;
    m_IdentityMatrix = false;
}

void TexEnv::SetTexGen(int mode)
{
    m_TexGen = mode;
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    WritePlacementVector();
    MarkOwnerChanged();
}

void TexEnv::PrepareBinding(int value, int matrixProperty, const PropertySheet* sheet, PreparedTexEnv& out)
{
    out = PreparedTexEnv();
    if (m_BoundTextureID.m_ID == 0)
    {
        m_BoundTextureID = GetDefaultTextureID(m_DeclaredDimension);
        if (m_Dimension == kTexDimNone || m_Dimension == kTexDimAny)
            m_Dimension = kTexDim2D;
    }
    out.textureID = m_BoundTextureID;
    out.value = value;
    out.mipBias = m_MipBias;
    UInt32 flags = (UInt32)m_Dimension | ((UInt32)m_TexGen << 4);

    const float* matrix = m_Matrix.m_Data;
    bool identity = false;
    int count = 0;
    if (matrixProperty == -1)
    {
        if (m_MatrixProperty != -1)
            matrix = LookupMatrix(sheet, FastPropertyName(m_MatrixProperty), 16, &count);
        identity = m_IdentityMatrix && m_MatrixProperty == -1;
    }
    else
    {
        matrix = LookupMatrix(sheet, FastPropertyName(matrixProperty), 16, &count);
    }
    std::memcpy(out.matrix, matrix, sizeof(out.matrix));

    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        for (int column = 0; column < 4; ++column)
        {
            out.matrix[column * 4 + 0] *= m_UVScale[0];
            out.matrix[column * 4 + 1] *= m_UVScale[1];
        }
        identity = false;
    }
    if (identity)
        flags |= 1u << 8;
    out.flags = flags;
}

void DecodeTextureCombiner(UInt32 word, int& operation, int sources[3], int operands[3], int& scale,
                           bool signedAddAllowed)
{
    sources[0] = (int)((word >> 16) & 3u);
    operands[0] = (int)((word >> 18) & 0x3Fu);
    sources[1] = (int)(word & 3u);
    operands[1] = (int)((word >> 2) & 0x3Fu);
    scale = (int)(word >> 24);
    if (word & 0x8000u)
    {
        sources[2] = (int)((word >> 8) & 3u);
        // The middle operand of a * b ± c and the lerp weight are always read as alpha.
        operands[2] = (int)(((word >> 11) & 1u) << 1) | 1;
        switch ((word >> 13) & 3u)
        {
            case 0:
                operation = kCombinerLerp;
                break;
            case 1:
                operation = kCombinerMultiplyAdd;
                break;
            case 2:
                operation = signedAddAllowed ? kCombinerMultiplyAddSigned : kCombinerLerp;
                break;
            default:
                operation = kCombinerMultiplySubtract;
                break;
        }
    }
    else
    {
        operation = (int)((word >> 8) & 0xFFu);
        sources[2] = 0;
        operands[2] = 0;
    }
}

void TexEnvUserList::Attach(BindableTexture* owner, TexEnv* env)
{
    env->SetTextureLink(owner, (int)m_Users.size());
    m_Users.push_back(env);
}

void TexEnvUserList::Detach(BindableTexture* owner, TexEnv* env, int index)
{
    if (index < 0 || index >= (int)m_Users.size() || m_Users[index] != env)
        return;
    TexEnv* last = m_Users.back();
    m_Users[index] = last;
    last->SetTextureLink(owner, index);
    m_Users.pop_back();
    env->SetTextureLink(nullptr, -1);
}

void TexEnvUserList::DetachAll()
{
    for (TexEnv* env : m_Users)
        env->SetTextureLink(nullptr, -1);
    m_Users.clear();
}
}
