#pragma once

#include "gfx/material/Material.h"
#include "render/renderers/BaseRenderer.h"

// A renderer that draws nothing, with one material slot (empty unless set): benchmarks of the
// drawing paths measure their own work around the renderers, not the renderers' draws.
class BenchStubRenderer : public BaseRenderer
{
public:
    BenchStubRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return material != nullptr ? PPtr<Material>(material) : PPtr<Material>(); }

    Material* material = nullptr;
};
