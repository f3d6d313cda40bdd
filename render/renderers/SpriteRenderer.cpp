/*
 * Transfers the sprite reference after the base component's own data, so loading and saving share
 * one field order, and registers the class.
 */
#include "render/renderers/SpriteRenderer.h"

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "textures/Sprite.h"

template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
}

QUARN_IMPLEMENT_SERIALIZE(SpriteRenderer)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(SpriteRenderer, "SpriteRenderer", kComponentClassID, nullptr, nullptr, nullptr);
