#pragma once

class Camera;
class Material;

// Draws the skybox material around the camera, pushed to the far end of the depth range: six
// textured quads for a six-pass shader (pass i draws face i), else a cube whose texture
// coordinates are the directions. Nothing for no material.
void RenderSkybox(Material* material, Camera& camera);
