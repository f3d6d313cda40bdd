#pragma once

#include <cstdint>
#include <map>

#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector3.h"

class Camera;
class Texture;

// A lens flare's look: textured elements laid out along the line from the light's position on
// screen through the screen centre. The asset class that stores it in data files is not part of
// this program; engine code and tests fill records in memory.
struct FlareElement
{
    int imageIndex = 0;
    float position = 0.0f;  // 0 at the light, 1 at the screen centre
    float size = 0.0f;
    ColorRGBAf colour = ColorRGBAf(1, 1, 1, 1);
    bool useLightColour = false;
    bool rotate = false;
    bool zoom = false;
    bool fade = false;
};

struct FlareAsset
{
    dynamic_array<FlareElement> elements;
    PPtr<Texture> texture;
    int textureLayout = 0;
    bool useFog = false;
    float halfTexel[2] = {-1.0f, -1.0f};  // computed on first draw
};

struct FlareEntry
{
    ColorRGBAf colour = ColorRGBAf(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);  // a directional light's forward direction
    const FlareAsset* flare = nullptr;
    int layers = -1;
    int ignoreLayers = -1;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

// One corner of a drawn element: camera-space position, colour, uv (24 bytes).
struct FlareVertex
{
    float x, y, z;
    uint8_t colour[4];
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "flare vertices are 24 bytes");

// The lights' flares and, per registered camera, how far each has faded in. Fade arrays are keyed
// by the camera's instance ID, so a camera made at a freed one's address starts without one.
class FlareManager
{
public:
    int AddFlare();
    void UpdateFlare(int handle, const FlareAsset* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& colour, float fadeSpeed, int layers, int ignoreLayers);
    void DeleteFlare(int handle);
    // Drops every flare and camera and gives their memory back (at the engine's clean-up).
    void Release();

    // A camera draws flares once registered (one 0 fade per entry); unregistering drops its fades.
    void RegisterCamera(const Camera& camera);
    void UnregisterCamera(const Camera& camera);
    // The camera's fades, or null when it is not registered.
    dynamic_array<float>* GetFades(int cameraInstanceID);

    // Updates the current camera's fades, then draws its visible flares in camera space.
    void RenderFlares();
    // The fade step of the current camera (dt the frame's delta time while playing, else 1).
    void Update(float dt);

    const dynamic_array<FlareEntry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<FlareEntry> m_Entries;
    std::map<int, dynamic_array<float>> m_Fades;
};

// The element quads of one flare at camera-space anchor p with intensity I: 4 vertices an
// element into out (room for 4 x the element count). Returns the vertices written.
int WriteFlareVertices(FlareAsset& flare, const Vector3f& p, float intensity, const ColorRGBAf& entryColour,
                       float fogFactor, FlareVertex* out);

// Creates the flare material (when the shader "Hidden/Internal-Flare" exists) and the manager.
FlareManager& GetFlareManager();
// The manager's Release, without making the material (at the engine's clean-up).
void ReleaseFlareManager();
