// An animator with root motion driving a 2D body: a kinematic body is moved by the motion, a
// dynamic one is given it as velocity, with the gravity weight deciding how much of its own
// vertical velocity it keeps.
#include "animation/Animator.h"
#include "animation/AnimatorController.h"
#include "animation/AnimatorManager.h"
#include "animation/Avatar.h"
#include "animation/NameHash.h"
#include "animation/tests/ClipSetTestSupport.h"
#include "physics2d/tests/Physics2DTestScene.h"

using namespace kinerva_test;

namespace
{
double g_Clock = 0;

double ReadClock()
{
    return g_Clock;
}

class RootMotion2D : public Physics2DScene
{
protected:
    void SetUp() override
    {
        Physics2DScene::SetUp();
        ASSERT_NE(m_Time, nullptr);
        m_Time->SetClock(&ReadClock);
        m_Time->SetMaximumDeltaTime(1);
        g_Clock = 0;
        m_Time->ResetTime();
        // The first frame keeps the time and the second takes the nominal step; from then on the
        // clock's: a frame of 0.25 s, an inverse delta of 4.
        m_Time->Update();
        m_Time->Update();
        g_Clock += 0.25;
        m_Time->Update();
        ASSERT_NEAR(m_Time->GetInvDeltaTime(), 4, 1e-4f);
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        m_Objects.clear();
        for (Object* asset : m_Assets)
            DeleteObject(asset);
        Physics2DScene::TearDown();
    }

    // An animated object at (2, 3) with a 2D body and a "Hips" child: a generic avatar whose root
    // motion bone is the hips, playing a looping 1 s clip that moves (1, 0.5) a second. The clip's
    // gravity weight is 1 when it keeps the body's own vertical velocity, else 0.
    Animator& Walker(bool kinematic, bool keepVertical)
    {
        AnimationClip* clip =
            static_cast<AnimationClip*>(CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("Walk");
        m_Assets.push_back(clip);
        // Ten dense curves over two frames, the last seven the motion's position and rotation.
        const std::vector<float> samples = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0, 1};
        ClipMuscleConstant* muscle = clip->CreateMuscleClip(4096);
        memory::ChainedAllocator& arena = clip->GetClipAllocator();
        Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
        curves->m_Binding.Set(blob_detail::NewRecord<ValueArrayConstant>(arena, 4));
        curves->m_DenseClip.m_CurveCount = 10;
        curves->m_DenseClip.m_FrameCount = 2;
        curves->m_DenseClip.m_SampleRate = 1.0f;
        FillArray(arena, curves->m_DenseClip.m_SampleArray, samples);
        std::vector<ValueDelta> deltas(10);
        for (uint32_t i = 0; i < 10; ++i)
            deltas[i] = ValueDelta{samples[i], samples[10 + i]};
        FillArray(arena, muscle->m_ValueArrayDelta, deltas);
        muscle->m_Clip.Set(curves);
        muscle->m_StopTime = 1.0f;
        muscle->m_LoopTime = true;
        muscle->m_LoopBlendPositionY = keepVertical;
        muscle->m_MotionStopX.t = float4(1, 0.5f, 0, 0);
        for (int i = 0; i < 7; ++i)
            muscle->m_IndexArray[i] = 3 + i;
        clip->GetBindingConstant().genericBindings = {TransformValue(HashName("Hips"), 1)};
        EXPECT_TRUE(clip->FitMuscleClip());

        AnimatorController* controller = static_cast<AnimatorController*>(
            CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetController(MakeController(m_Arena, 1), {}, {PPtr<AnimationClip>(clip)});
        m_Assets.push_back(controller);

        Skeleton* skeleton = blob_detail::NewRecord<Skeleton>(m_Arena, 4);
        Node* nodes = blob_detail::NewArray<Node>(m_Arena, 2, 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(m_Arena, 2, 4);
        nodes[0].m_ParentId = -1;
        nodes[1].m_ParentId = 0;
        ids[0] = 0;
        ids[1] = HashName("Hips");
        skeleton->m_NodeCount = 2;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        AvatarConstant* constant = blob_detail::NewRecord<AvatarConstant>(m_Arena, 16);
        constant->m_AvatarSkeleton.Set(skeleton);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Arena);
        constant->m_AvatarSkeletonPose.Set(pose);
        constant->m_DefaultPose.Set(pose);
        constant->m_RootMotionBoneIndex = 1;
        Avatar* avatar = static_cast<Avatar*>(CreateObjectOfClass(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        avatar->SetAsset(constant, {{0, ""}, {HashName("Hips"), "Hips"}});
        m_Assets.push_back(avatar);

        Quarn::GameObject* root = Make(Vector3f(2, 3, 0), {"Animator", "BoxCollider2D", "Rigidbody2D"}, Vector3f(1, 1, 1), "walker");
        Quarn::GameObject* hips = CreateGameObjectWithComponents("Hips", {"Transform"});
        hips->QueryTransform()->SetParent(root->QueryTransform(), 0);
        Get<Rigidbody2D>(root)->SetIsKinematic(kinematic);
        Animator& animator = *Get<Animator>(root);
        animator.SetAvatar(avatar);
        animator.SetController(controller);
        return animator;
    }

    static void Evaluate(Animator& animator)
    {
        Animator* list[] = {&animator};
        AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    }

    memory::ChainedAllocator m_Arena{1u << 16};
    std::vector<Object*> m_Assets;
};

void ExpectNear(const Vector2f& expected, const Vector2f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
}

TEST_F(RootMotion2D, AKinematicBodyIsMovedByTheMotionAndTheTransformFollowsTheBody)
{
    Animator& walker = Walker(true, false);
    Rigidbody2D* body = Get<Rigidbody2D>(walker.GetGameObjectPtr());
    Transform* transform = walker.GetGameObjectPtr()->QueryTransform();
    ASSERT_NE(body->GetBody(), nullptr);
    Evaluate(walker);
    ASSERT_NEAR(walker.GetDeltaPosition().x, 0.25f, 1e-5f) << "a quarter second of the motion";
    ASSERT_NEAR(walker.GetDeltaPosition().y, 0.125f, 1e-5f);
    ExpectNear(Vector2f(2.25f, 3.125f), body->GetPosition(), "the body took the move");
    EXPECT_NEAR(transform->GetPosition().x, 2, 1e-5f) << "the body handled the move: the animator leaves the transform";
    EXPECT_FALSE(body->IsSleeping());
    Step();
    ExpectNear(Vector2f(2.25f, 3.125f), body->GetPosition(), "a kinematic body stays where it was put");
    EXPECT_NEAR(transform->GetPosition().x, 2.25f, 1e-5f) << "the step writes the body back";
    EXPECT_NEAR(transform->GetPosition().y, 3.125f, 1e-5f);
}

TEST_F(RootMotion2D, ADynamicBodyGetsTheMotionAsVelocityKeepingItsOwnByTheGravityWeight)
{
    struct Case
    {
        const char* what;
        bool keepVertical;
        Vector2f velocityAfterMove, velocityAfterStep;
    };
    // Weight 0: the motion's (0.25, 0.125) over 0.25 s, and a push against gravity that holds the
    // vertical speed through the step. Weight 1: the body's own -3 kept, and gravity acts.
    const Case cases[] = {
        {"weight 0 follows the animation", false, Vector2f(1, 0.5f), Vector2f(1, 0.5f)},
        {"weight 1 keeps the body's vertical velocity", true, Vector2f(1, -3), Vector2f(1, -3 - 9.81f * 0.02f)},
    };
    for (const Case& c : cases)
    {
        Animator& walker = Walker(false, c.keepVertical);
        Rigidbody2D* body = Get<Rigidbody2D>(walker.GetGameObjectPtr());
        ASSERT_NE(body->GetBody(), nullptr) << c.what;
        body->GetBody()->SetLinearVelocity(b2Vec2(0, -3));
        Evaluate(walker);
        ExpectNear(c.velocityAfterMove, body->GetVelocity(), c.what);
        ExpectNear(Vector2f(2, 3), body->GetPosition(), c.what);
        EXPECT_NEAR(walker.GetGameObjectPtr()->QueryTransform()->GetPosition().x, 2, 1e-5f) << c.what;
        Step();
        ExpectNear(c.velocityAfterStep, body->GetVelocity(), c.what);
        DestroyObjectImmediate(walker.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}
}  // namespace
