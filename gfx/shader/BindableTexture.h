#pragma once

#include "foundation/DynamicArray.h"
#include "gfx/device/GfxDeviceTypes.h"

// What texture environments and property sheets need of a texture object. The engine's texture
// classes implement it; the shader code never sees more of a texture than this.

namespace Glimmer
{
class TexEnv;

class BindableTexture
{
public:
    // The GPU texture ID handed to the device (never 0 while the texture lives).
    virtual TextureID GetTextureID() const = 0;
    // 2 for 2D, 3 for 3D, 4 for a cube map (the texture-dimension numbers).
    virtual int GetDimension() const = 0;
    // Scale of texture coordinates for a GPU texture larger than its image; (1, 1) otherwise.
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    // 1 / width and 1 / height of the GPU texture (y may be negative for a flipped render texture).
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    // Size of the GPU texture in texels.
    virtual int GetGLWidth() const = 0;
    virtual int GetGLHeight() const = 0;
    // Handle of the texture's current upload, handed on in binding records.
    virtual UInt32 GetUploadHandle() const = 0;

    // The list of environments that reference the texture. An environment attaches when it starts
    // referencing the texture and detaches with the index it was given; the texture keeps each
    // user's link current (TexEnv::SetTextureLink). TexEnvUserList implements both.
    virtual void AttachTexEnv(TexEnv* env) = 0;
    virtual void DetachTexEnv(TexEnv* env, int index) = 0;

protected:
    ~BindableTexture() = default;
};

// The user list a texture keeps: append on attach, constant-time removal on detach (the last user
// moves into the freed slot and learns its new index). Not copyable: a copied texture starts with
// no users.
class TexEnvUserList
{
public:
    TexEnvUserList() : m_Users(kMemDynamicArray) {}
    TexEnvUserList(const TexEnvUserList&) = delete;
    TexEnvUserList& operator=(const TexEnvUserList&) = delete;
    // Clears every user's link.
    ~TexEnvUserList() { DetachAll(); }

    // Appends the environment and links it to `owner` at its index.
    void Attach(BindableTexture* owner, TexEnv* env);
    // Removes the environment at `index` (ignored when that slot holds another one) and clears its
    // link.
    void Detach(BindableTexture* owner, TexEnv* env, int index);
    // Clears the link of every user and empties the list (a texture going away).
    void DetachAll();

    int Size() const { return (int)m_Users.size(); }
    TexEnv* At(int index) const { return m_Users[index]; }

private:
    dynamic_array<TexEnv*> m_Users;
};
}
