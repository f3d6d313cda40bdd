#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "textures/RenderTexture.h"
#include "render/camera/RenderObjectScript.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
std::vector<std::string> PreCulls()
{
    std::vector<std::string> out;
    for (const std::string& entry : MessageProbe::Log())
        if (entry.find(" OnPreCull") != std::string::npos)
            out.push_back(entry.substr(0, entry.find(' ')));
    return out;
}

MessageProbe* ManagerProbeOf(Camera* camera)
{
    return static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
}
}

// Texture cameras first, then screen cameras, each ascending by depth, equal depths in the order
// they were enabled.
TEST_F(CameraTest, CamerasCullTextureCamerasFirstThenByDepthInEnableOrder)
{
    std::unique_ptr<RenderTexture, ObjectDeleter> target(CreateRenderTexture(64, 64, 0, 0));
    MakeCamera("c1", 1);
    MakeCamera("c2", 0);
    MakeCamera("c3", 0);
    Camera* c4 = MakeCamera("c4", 5);
    c4->SetTargetTexture(target.get());
    ASSERT_EQ(1u, GetCameraManager().GetTextureCameras().size());

    Frame();
    EXPECT_EQ((std::vector<std::string>{"c4", "c2", "c3", "c1"}), PreCulls());
}

// A camera enabled during the texture walk joins the screen list when that walk ends, so it culls
// in the same frame; one enabled during the screen walk waits for the next frame.
TEST_F(CameraTest, ACameraEnabledDuringTheTextureWalkJoinsThatFramesScreenWalk)
{
    std::unique_ptr<RenderTexture, ObjectDeleter> target(CreateRenderTexture(64, 64, 0, 0));
    Camera* late = MakeCamera("late", 0);
    late->SetEnabled(false);
    Camera* c4 = MakeCamera("c4", 5);
    c4->SetTargetTexture(target.get());
    ManagerProbeOf(c4)->onMessage = [late](MessageProbe&, const std::string& message) {
        if (message == "OnPreCull")
            late->SetEnabled(true);
    };
    Frame();
    EXPECT_EQ((std::vector<std::string>{"c4", "late"}), PreCulls());
}

// A camera that disables itself in "OnPreCull" culls nothing further: the renderers it sees get no
// "OnWillRenderObject" and do not become visible.
TEST_F(CameraTest, ACameraDisablingItselfInPreCullSendsNoWillRenderObject)
{
    Camera* c3 = MakeCamera("c3", 0);
    MakeRenderer("box", Vector3f(0, 0, 10));
    ManagerProbeOf(c3)->onMessage = [c3](MessageProbe&, const std::string& message) {
        if (message == "OnPreCull")
            c3->SetEnabled(false);
    };
    Frame();
    EXPECT_EQ(1, CountLog("c3 OnPreCull"));
    EXPECT_EQ(0, CountLog("box OnWillRenderObject"));
    EXPECT_EQ(0, CountLog("box OnBecameVisible"));
    EXPECT_TRUE(GetCameraManager().GetScreenCameras().empty());
}

TEST_F(CameraTest, DisablingTheCurrentCameraMakesTheFirstScreenCameraCurrent)
{
    Camera* a = MakeCamera("a", 0);
    Camera* b = MakeCamera("b", 1);
    GetCameraManager().SetCurrentCamera(b);
    b->SetEnabled(false);
    EXPECT_EQ(a, GetCameraManager().GetCurrentCameraPtr());
    a->SetEnabled(false);
    EXPECT_EQ(nullptr, GetCameraManager().GetCurrentCameraPtr());
}

namespace
{
// A render-object script that records its call and then runs the test's action with its name.
struct RecordingRenderObjectScript : RenderObjectScript
{
    RecordingRenderObjectScript(std::string n, std::vector<std::string>& c, std::function<void(const std::string&)>& a)
        : name(std::move(n)), calls(c), act(a)
    {
    }
    void CallOnRenderObject() override
    {
        calls.push_back(name);
        // Nothing of this script is read after the action: it may have destroyed it.
        const std::function<void(const std::string&)> action = act;
        const std::string who = name;
        if (action)
            action(who);
    }
    std::string name;
    std::vector<std::string>& calls;
    std::function<void(const std::string&)>& act;
};
}  // namespace

// A render-object script destroys another one of the list, or itself, when it is called: the walk
// goes on with the scripts that are left, in their order, and never reaches the destroyed one.
TEST_F(CameraTest, RenderObjectScriptsDestroyedByAnEarlierOneAreNotCalled)
{
    struct Case
    {
        const char* victim;
        std::vector<std::string> calls;
    };
    const Case cases[] = {{"b", {"a", "c"}}, {"a", {"a", "b", "c"}}, {"c", {"a", "b"}}};
    for (const Case& c : cases)
    {
        std::vector<std::string> calls;
        std::function<void(const std::string&)> act;
        std::map<std::string, std::unique_ptr<RecordingRenderObjectScript>> scripts;
        for (const char* name : {"a", "b", "c"})
        {
            scripts[name] = std::make_unique<RecordingRenderObjectScript>(name, calls, act);
            GetCameraManager().AddRenderObjectScript(scripts[name].get());
        }
        const std::string victim = c.victim;
        act = [&](const std::string& who) {
            if (who == "a")
                scripts[victim].reset();
        };
        GetCameraManager().InvokeOnRenderObjectCallbacks();
        EXPECT_EQ(c.calls, calls) << "a destroys " << victim;
        // The list holds the scripts that are left, once each.
        calls.clear();
        act = nullptr;
        GetCameraManager().InvokeOnRenderObjectCallbacks();
        std::vector<std::string> left;
        for (const char* name : {"a", "b", "c"})
            if (name != victim)
                left.push_back(name);
        EXPECT_EQ(left, calls) << "a destroyed " << victim;
    }
}
