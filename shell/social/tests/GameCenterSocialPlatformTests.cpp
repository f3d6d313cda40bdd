// The game-service platform's local user image and the unused-asset collection. The collection
// frees every unreferenced object of the process, so the test runs in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Object.h"
#include "foundation/DynamicArray.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "textures/Texture2D.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostGameKit.h"
#include "scripting/UnloadUnusedAssets.h"
#include "shell/social/GameCenterSocialPlatform.h"

namespace
{
// The live 76 x 76 textures: placeholders of the local user image.
std::vector<int32_t> LivePlaceholders()
{
    dynamic_array<Object*> textures;
    Object::FindAllDerivedObjectPointers(Texture2D::kClassID, &textures, false);
    std::vector<int32_t> ids;
    for (Object* object : textures)
    {
        const Texture2D* texture = static_cast<const Texture2D*>(object);
        if (texture->PixelDataWidth() == 76 && texture->PixelDataHeight() == 76)
            ids.push_back(object->GetInstanceID());
    }
    return ids;
}

void CollectUnusedAssets()
{
    ConsoleCapture console;
    GenericSlowGarbageCollector(true).Run();
}
}  // namespace

TEST(GameCenterSocialPlatform, OnlyTheCurrentLocalUserImageOutlivesTheCollection)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostGameKit& kit = HostGameKit::Shared();
    ResetGameCenterSocialPlatformForTesting();
    kit.ResetForTesting();
    kit.SetLocalPlayerClassExists(true);
    HostDevice::Current().Facts().systemVersion = "7.0";
    HostLocalPlayer::LocalPlayer().SetOutcomeForTesting(HostSignInOutcome::kFailed);
    CollectUnusedAssets();
    ASSERT_TRUE(LivePlaceholders().empty());

    // Before sign-in every request makes a new placeholder, which replaces the stored one.
    GameCenterSocialPlatform& platform = GetGameCenterSocialPlatform();
    ASSERT_TRUE(platform.IsAvailable());
    int32_t newest = 0;
    for (int request = 0; request < 5; ++request)
    {
        const std::vector<int32_t> before = LivePlaceholders();
        platform.GetUserImage();
        for (int32_t id : LivePlaceholders())
            if (std::find(before.begin(), before.end(), id) == before.end())
                newest = id;
    }
    ASSERT_EQ(LivePlaceholders().size(), 5u);

    CollectUnusedAssets();
    EXPECT_EQ(LivePlaceholders(), std::vector<int32_t>{newest}) << "the replaced images unload, the stored one stays";
    ASSERT_NE(FindObjectInIDMap(newest), nullptr);

    // A second collection keeps the stored image still.
    CollectUnusedAssets();
    EXPECT_EQ(LivePlaceholders(), std::vector<int32_t>{newest});

    // The platform lives as long as the process; the test's ends here with its image.
    ResetGameCenterSocialPlatformForTesting();
    DeleteObject(FindObjectInIDMap(newest));
}
