// Sound sources on rigid bodies: the mixer's Doppler shift follows the body's velocity, not the
// jumps of its position; a source without a body moves by its position's change. The shift is read
// from how far the mixer advances the source's sound over a fixed number of output frames.
#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "core/GameManager.h"
#include "physics/tests/PhysicsTestScene.h"
#include "platform/audio/tests/WavBytes.h"

namespace
{
class AudioOnBodies : public SteppedPhysicsScene
{
protected:
    void SetUp() override
    {
        SteppedPhysicsScene::SetUp();
        AudioManager::SetNoSoundClockFollowsRealTime(false);
        m_Audio = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        ASSERT_NE(m_Audio, nullptr);
        SetManagerAt(kAudioManager, m_Audio);
        m_Audio->OnAfterLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
        // Two seconds of a steady tone, heard in 3D.
        m_Clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
        m_Clip->SetName("tone");
        m_Clip->Set3D(true);
        const std::vector<uint8_t> wav = Wav16(std::vector<int16_t>(2 * 44100, 8192), 1);
        m_Clip->SetAudioData(wav.data(), wav.size(), 20, 0, 0);
        m_Clip->OnAfterLoad(kDefaultAwakeFromLoad);
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        m_Objects.clear();
        DestroyObjectImmediate(m_Clip);
        SetManagerAt(kAudioManager, nullptr);
        DestroyObjectImmediate(m_Audio);
        SteppedPhysicsScene::TearDown();
    }

    AudioSource* PlayingSource(Quarn::GameObject* gameObject)
    {
        AudioSource* source = static_cast<AudioSource*>(Quarn::FindComponentOfClass(*gameObject, AudioSource::kClassID));
        source->SetAudioClip(m_Clip);
        source->Play();
        m_Audio->Update();
        return source;
    }

    // The source's sound frames the mixer plays in 4410 output frames.
    unsigned Advance(AudioSource& source)
    {
        FMOD::Channel* channel = source.GetMainChannel();
        unsigned before = 0, after = 0;
        EXPECT_EQ(channel->getPosition(&before, FMOD::TIMEUNIT_PCM), FMOD::OK);
        std::vector<float> out(4410 * 2);
        m_Audio->GetFMODSystem()->MixNoSound(4410, out.data());
        EXPECT_EQ(channel->getPosition(&after, FMOD::TIMEUNIT_PCM), FMOD::OK);
        return after - before;
    }

    AudioManager* m_Audio = nullptr;
    AudioClip* m_Clip = nullptr;
};

// Speed of sound 340: a source going away at 34 is heard at 340 / 374 of its rate.
constexpr double kAwayAt34 = 340.0 / 374.0;

TEST_F(AudioOnBodies, ASourceOnABodyMovesWithTheBodyNotWithItsJumps)
{
    // A still source without a body gives the unshifted advance.
    Quarn::GameObject* still = Make(Vector3f(0, 0, 10), {"AudioSource"});
    AudioSource* reference = PlayingSource(still);
    reference->Update();
    reference->Update();
    const double unshifted = Advance(*reference);
    ASSERT_GT(unshifted, 4000);
    reference->Stop(true);

    Quarn::GameObject* carried = Make(Vector3f(0, 0, 10), {"Rigidbody", "AudioSource"});
    Rigidbody* body = BodyOf(carried);
    body->SetUseGravity(false);
    AudioSource* source = PlayingSource(carried);
    source->FixedUpdate();
    EXPECT_NEAR(Advance(*source), unshifted, 2) << "a body at rest: no shift";

    // A script places the body 100 further away: the body does not move, so nothing is shifted
    // (by the position's change it would be going away at 100 per step).
    carried->QueryTransform()->SetPosition(Vector3f(0, 0, 110));
    ASSERT_NEAR(body->GetPosition().z, 110, 1e-4f) << "the body was placed with its transform";
    ASSERT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));
    source->FixedUpdate();
    EXPECT_NEAR(Advance(*source), unshifted, 2) << "a placed body: no shift";

    // The body going away at 34 without its position having changed since the last update.
    body->SetVelocity(Vector3f(0, 0, 34));
    source->FixedUpdate();
    EXPECT_NEAR(Advance(*source), unshifted * kAwayAt34, 3) << "the body's velocity";
}

TEST_F(AudioOnBodies, ASourceWithoutABodyMovesByItsPositionsChange)
{
    Quarn::GameObject* loose = Make(Vector3f(0, 0, 10), {"AudioSource"});
    AudioSource* source = PlayingSource(loose);
    source->Update();
    source->Update();
    const double unshifted = Advance(*source);
    ASSERT_GT(unshifted, 4000);

    // 34 per second over this step, going away.
    ASSERT_GT(GetTimeManager().GetInvDeltaTime(), 0);
    const float step = 34.0f / GetTimeManager().GetInvDeltaTime();
    loose->QueryTransform()->SetPosition(Vector3f(0, 0, 10 + step));
    source->Update();
    EXPECT_NEAR(Advance(*source), unshifted * kAwayAt34, 3) << "the position's change";
    source->Update();
    EXPECT_NEAR(Advance(*source), unshifted, 2) << "standing again";
}
}  // namespace
