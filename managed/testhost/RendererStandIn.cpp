// A renderer that draws nothing, so the renderer bindings can be crossed with a live component
// (Native.AddComponent with class ID 228). Its managed class is QuarnEngine.Renderer.
#include "core/EngineClasses.h"
#include "render/renderers/Renderer.h"

namespace
{
class StandInRenderer : public Renderer
{
public:
    static constexpr int kClassID = 228;
    StandInRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    int GetClassID() const override { return kClassID; }
    void Render(int, const ChannelAssigns&) override {}
};

QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(StandInRenderer, "StandInRenderer", kRendererClassID, nullptr, nullptr, nullptr);
}
