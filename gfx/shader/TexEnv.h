#pragma once

#include <string>

#include "gfx/device/GfxDeviceTypes.h"

// Texture environments: the run-time record behind one texture property (which GPU texture is
// bound, its dimension, tiling placement and texture matrix, and which property supplies a texture
// when none is bound). Property sheets own one per texture property, the device keeps one per
// built-in texture, and PrepareBinding turns one into the device's 80-byte binding record.

namespace Glimmer
{
class BindableTexture;
class PropertySheet;

// Names of the texture-dimension numbers in messages: "NONE", "1D", "2D", "3D", "cubemap", "any";
// "unknown" outside 0..5.
const char* GetTextureDimensionName(int dimension);

// The built-in default texture of a dimension, for environments that have none bound. The texture
// code installs the answer with SetDefaultTextureIDHook; without a hook the answer is 0 (no
// texture).
TextureID GetDefaultTextureID(int dimension);
void SetDefaultTextureIDHook(TextureID (*hook)(int dimension));

// The texture part of a texture property declaration in shader text.
struct TexEnvDeclaration
{
    std::string matrixName;          // from "Matrix [name]"; empty for none
    std::string defaultTextureName;  // the text after "=": the property that supplies a texture
    int dimension = kTexDim2D;       // the declared texture dimension
    int texGen = kTexGenNone;        // from "TexGen"
};

class TexEnv
{
public:
    // Default state: dimension 0, declared dimension "any" (5), no texture, identity matrix,
    // placement scale (1, 1) and offset (0, 0), no matrix property, no redirect.
    TexEnv();
    // From a declaration: dimension and declared dimension from it, the redirect property and
    // matrix property interned from its names (none when empty), texgen from it.
    explicit TexEnv(const TexEnvDeclaration& declaration);
    // Copies everything except the owning sheet and the placement vector; when the source is
    // attached to a texture, the copy attaches to the same texture.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    // Detaches from the texture.
    ~TexEnv();

    // Binds a texture handle of a dimension, with its texture object when there is one, and keeps
    // the placement vector (null keeps the current one). With handle 0 the redirect property's
    // environment (global sheet for named IDs, the device's built-ins for built-in textures)
    // supplies the handle used for drawing. Detaches from the previous texture and attaches to the
    // new one. Answers the texture's dimension; 0 without a texture object or when it does not
    // match a fixed declared dimension, which also logs "Error assigning %s texture to %s texture
    // property: Dimensions must match" (the texture stays bound).
    int SetTexture(TextureID handle, int dimension, BindableTexture* texture, Vector4f* placementVector);
    // As SetTexture without the dimension check: for callers that report the mismatch themselves.
    void BindTexture(TextureID handle, int dimension, BindableTexture* texture, Vector4f* placementVector);
    // Draws with a raw GPU texture that has no texture object: the handle used for drawing becomes
    // `handle` (the bound handle stays), the upload handle and mip bias 0, the UV scale (x, y) (the
    // placement vector follows); detaches from the texture.
    void SetTextureFromID(TextureID handle, float uvScaleX, float uvScaleY);
    // Binds the texture object (or none) and reports its texel size x, y and GPU width, height into
    // `texelInfo` (when given) and into the device's built-in vector `builtinIndex` (when not -1).
    void SetFromTexture(BindableTexture* texture, Vector4f* texelInfo, int builtinIndex);

    // Called for every user of a texture whose upload was redone: stores the upload handle.
    void SetTextureID(UInt32 uploadHandle);
    // The texture's level-of-detail bias, handed to the device in the binding record.
    void SetMipBias(float bias);

    // Placement. Scale and offset within 0.000001 of (1, 1) and (0, 0) are stored exactly as those
    // and leave the identity flag alone; any other value clears it. The texture matrix's scale and
    // translation terms follow.
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // index 0 scale x, 1 scale y, 2 offset x, 3 offset y; any other index is logged and changes
    // nothing.
    void SetPlacementComponent(int index, float value);
    void SetMatrix(const Matrix4x4f& matrix);
    void SetTexGen(int mode);
    // The texture's UV scale; the placement vector becomes (x × scale x, y × scale y, offset x,
    // offset y).
    void SetUVScale(float x, float y);
    void SetMatrixProperty(int propertyID) { m_MatrixProperty = propertyID; }
    void SetRedirectProperty(int propertyID) { m_RedirectProperty = propertyID; }

    // Fills the device's binding record: bound handle (the default texture of the declared
    // dimension when none, which also turns dimension 0 or "any" into 2D), `value` in word 1, the
    // mip bias in word 2, dimension | texGen << 4 | identity << 8 in word 3, then the texture
    // matrix: with matrixProperty -1 the environment's own matrix property from `sheet` (through the
    // property lookup) or its own matrix; otherwise the sheet's matrix of matrixProperty. A UV scale
    // other than (1, 1) is multiplied into the matrix. `sheet` may be null.
    void PrepareBinding(int value, int matrixProperty, const PropertySheet* sheet, PreparedTexEnv& out);

    // The sheet that owns the environment; changes mark it (null for device and default
    // environments).
    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    PropertySheet* GetOwner() const { return m_Owner; }
    Vector4f* GetPlacementVector() const { return m_PlacementVector; }
    void SetPlacementVector(Vector4f* vector) { m_PlacementVector = vector; }

    // For the texture's user list only: the texture and this environment's index in its list.
    void SetTextureLink(BindableTexture* texture, int index)
    {
        m_Texture = texture;
        m_TextureIndex = index;
    }

    int GetDimension() const { return m_Dimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    TextureID GetTextureID() const { return m_TextureID; }
    TextureID GetBoundTextureID() const { return m_BoundTextureID; }
    BindableTexture* GetTexture() const { return m_Texture; }
    int GetTextureIndex() const { return m_TextureIndex; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    UInt32 GetUploadHandle() const { return m_UploadHandle; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    int GetMatrixProperty() const { return m_MatrixProperty; }
    // scale x, scale y, offset x, offset y
    const float* GetPlacement() const { return m_Placement; }
    bool IsIdentityMatrix() const { return m_IdentityMatrix; }
    int GetTexGen() const { return m_TexGen; }
    int GetRedirectProperty() const { return m_RedirectProperty; }

    // The placement vector's value: (scale × UV scale, offset).
    Vector4f ComputePlacementVector() const;
    // True when a texture is bound for drawing and its dimension is `dimension` (any for 5).
    bool Matches(int dimension) const
    {
        return m_BoundTextureID.m_ID != 0 && (m_Dimension == dimension || dimension == kTexDimAny);
    }

private:
    void Detach();
    void MarkOwnerChanged();
    void WritePlacementVector();
    void WritePlacementIntoMatrix();
    // Scale (first 0, neutral 1) or offset (first 2, neutral 0).
    void SetPlacementPair(int first, float x, float y, float neutral);

    int m_Dimension;
    int m_DeclaredDimension;
    TextureID m_TextureID;
    TextureID m_BoundTextureID;
    BindableTexture* m_Texture;
    int m_TextureIndex;
    PropertySheet* m_Owner;
    Vector4f* m_PlacementVector;
    float m_UVScale[2];
    UInt32 m_UploadHandle;
    float m_MipBias;
    Matrix4x4f m_Matrix;
    int m_MatrixProperty;
    float m_Placement[4];
    bool m_IdentityMatrix;
    int m_TexGen;
    int m_RedirectProperty;
};

// Decodes a texture combiner word. sources[i] is 0 previous, 1 texture, 2 constant, 3 primary;
// operands[i] has bit 0 for the source's alpha and bit 1 for one minus it. Operations: 0 first
// operand only, 1 multiply, 2 add, 3 signed add, 4 subtract, 5 lerp (slot 0 weighted by slot 2),
// 6 dot3, 7 dot3 RGBA, 8 a * b + c, 9 a * b - c, 10 a * b +- c (5 when signed add is not allowed);
// for 8 to 10 "b" is slot 2 and "c" slot 1. Unknown operator codes are passed on as they stand.
void DecodeTextureCombiner(UInt32 word, int& operation, int sources[3], int operands[3], int& scale,
                           bool signedAddAllowed);

enum TextureCombinerOperation
{
    kCombinerReplace = 0,
    kCombinerModulate = 1,
    kCombinerAdd = 2,
    kCombinerAddSigned = 3,
    kCombinerSubtract = 4,
    kCombinerLerp = 5,
    kCombinerDot3 = 6,
    kCombinerDot3RGBA = 7,
    kCombinerMultiplyAdd = 8,
    kCombinerMultiplySubtract = 9,
    kCombinerMultiplyAddSigned = 10,
};
}
