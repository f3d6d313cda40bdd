#pragma once

class RenderTexture;
struct Vector4f;

// The soft-shadow blur of a screen-space shadow texture: eight taps on a fixed disc, its radius
// the light's softness grown with the window (up to twice from 640 × 480 up). Main thread.

// softness × k (× 0.8 for the rotated blur), k = 1 below a 640 × 480 window's area, else
// min(2, area / (640 × 480)).
float CalculateShadowBlurRadius(float softness, float windowWidth, float windowHeight, bool rotated);
// The disc's taps scaled by radius × the source's texel size (z and w 0).
void CalculateShadowBlurOffsets(float radius, float texelWidth, float texelHeight, Vector4f out[8]);
// A new temporary texture of the current camera's size holding the blurred source; the source goes
// back to the pool. Without a blur shader the source is handed back unblurred.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* source, float farClip, float softness, float softnessFade);
