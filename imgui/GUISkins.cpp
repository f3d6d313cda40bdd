/*
 * Looks skins up by stored instance ID rather than by pointer, so entry 0 is fetched from the
 * registry again once its ID no longer resolves.
 */
#include "imgui/GUISkins.h"

#include "core/ClassIDs.h"
#include "core/Object.h"
#include "core/PPtr.h"
#include "player/BuiltinResourceRegistry.h"

namespace
{
int g_Skins[3] = {0, 0, 0};
}

Object* GetBuiltinSkinObject(int index)
{
    if (index < 0 || index > 2)
        return nullptr;
    Object* skin = g_Skins[index] != 0 ? PPtr<Object>(g_Skins[index]).Dereference() : nullptr;
    if (skin == nullptr && index == 0 && GetBuiltinResourceRegistryPtr() != nullptr)
    {
        skin = GetBuiltinResourceRegistry().GetResource(kMonoBehaviourClassID, "GameSkin/GameSkin.guiskin");
        // Storing 0 after a failure makes the next call ask again.
        g_Skins[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return skin;
}

Object* GetDefaultSkinObject()
{
    return GetBuiltinSkinObject(0);
}
