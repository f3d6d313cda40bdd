#include "render/misc/GraphicsSettings.h"

#include "core/EngineClasses.h"

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrAt(kGraphicsSettingsManager));
}

QUARN_IMPLEMENT_SERIALIZE(GraphicsSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(GraphicsSettings, nullptr, nullptr, nullptr);
