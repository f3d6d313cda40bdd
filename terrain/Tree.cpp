/*
 * Connects the engine's will-render message to the tree component. Class setup registers a static
 * handler, which casts the untyped receiver back to a Tree; the tree then samples the wind at its
 * sibling renderer and hands it over through that renderer's property block.
 */
#include "terrain/Tree.h"

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/FastPropertyName.h"
#include "render/renderers/MeshRenderer.h"
#include "terrain/TreeWind.h"

namespace
{
FastPropertyName g_WindName;

void OnWillRenderObjectMessage(void* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}
}  // namespace

void Tree::InitializeClass()
{
    // Has to run before the first will-render message, because OnWillRenderObject uses this name
    // as its key.
    g_WindName.Init("_Wind");
    RegisterMessageHandler(kClassID, kWillRenderObject, &OnWillRenderObjectMessage, 0);
}

void Tree::OnWillRenderObject()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer =
        static_cast<MeshRenderer*>(Quarn::FindComponentWithExactClassID(*gameObject, MeshRenderer::kClassID));
    if (renderer == nullptr)
        return;
    const Vector4f wind = ComputeWindAtBounds(renderer->GetWorldAABB());
    RendererPropertyBlock* block = renderer->GetPropertyBlock();
    block->Clear();
    const float values[4] = {wind.x, wind.y, wind.z, wind.w};
    block->AddVector(g_WindName, values);
    // Comes last so that the hash is computed from the finished block.
    renderer->UpdatePropertyBlockHash();
}

QUARN_IMPLEMENT_SERIALIZE(Tree)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(Tree, "Tree", kComponentClassID, &Tree::InitializeClass, nullptr, nullptr);
