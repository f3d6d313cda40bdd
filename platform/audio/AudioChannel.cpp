// Channels: the handle of a playing voice, its controls, its delay and its 3D settings.
#include <cmath>
#include <mutex>

#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
// Opens each control method. It declares s, guard and v in the method's own scope, so the lock is
// held until that method returns; wrapping these lines in a block would release it at once and
// hide v. The handle names its voice by index and generation, and when Live finds no voice for
// that pair the method returns ERR_INVALID_HANDLE before looking at its arguments.
#define QUARN_LIVE_VOICE()                                                                   \
    System::Impl& s = *m_System->impl();                                                     \
    std::lock_guard<std::recursive_mutex> guard(s.lock);                                     \
    Voice* v = s.Live(this, m_Voice, m_Generation);                                          \
    if (v == nullptr)                                                                        \
        return ERR_INVALID_HANDLE;

RESULT Channel::stop()
{
    QUARN_LIVE_VOICE();
    s.EndVoice(*v);
    return OK;
}

RESULT Channel::setPaused(bool paused)
{
    QUARN_LIVE_VOICE();
    v->paused = paused;
    return OK;
}

RESULT Channel::getPaused(bool* paused)
{
    QUARN_LIVE_VOICE();
    if (paused == nullptr)
        return ERR_INVALID_PARAM;
    *paused = v->paused;
    return OK;
}

RESULT Channel::isPlaying(bool* playing)
{
    // Getting past this line already proves that the voice is live, so the answer is true, for a
    // paused voice as well. An ended voice is reported by the error code, with the caller's flag
    // left untouched.
    QUARN_LIVE_VOICE();
    if (playing == nullptr)
        return ERR_INVALID_PARAM;
    *playing = true;
    return OK;
}

RESULT Channel::setVolume(float volume)
{
    QUARN_LIVE_VOICE();
    // The negated test also catches NaN, which fails every comparison: NaN and -0.5 both become 0,
    // and 1.5 becomes 1.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    v->volume = volume > 1.0f ? 1.0f : volume;
    return OK;
}

RESULT Channel::setFrequency(float frequency)
{
    QUARN_LIVE_VOICE();
    // Zero and negative frequencies are accepted; only values that are not finite are refused.
    if (std::isnan(frequency) || std::isinf(frequency))
        return ERR_INVALID_PARAM;
    v->frequency = frequency;
    return OK;
}

RESULT Channel::getFrequency(float* frequency)
{
    QUARN_LIVE_VOICE();
    if (frequency == nullptr)
        return ERR_INVALID_PARAM;
    *frequency = v->frequency;
    return OK;
}

RESULT Channel::setPan(float pan)
{
    QUARN_LIVE_VOICE();
    // NaN has to be refused here, because it would pass both clamping comparisons below and be
    // stored.
    if (std::isnan(pan))
        return ERR_INVALID_PARAM;
    v->pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    return OK;
}

RESULT Channel::setMute(bool mute)
{
    QUARN_LIVE_VOICE();
    v->mute = mute;
    return OK;
}

RESULT Channel::setPriority(int priority)
{
    QUARN_LIVE_VOICE();
    if (priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    v->priority = priority;
    return OK;
}

RESULT Channel::setMode(uint32_t mode)
{
    QUARN_LIVE_VOICE();
    // The loop flags and the 2D/3D flags are two separate pairs. A pair is replaced only when mode
    // names one of its flags, so passing LOOP_NORMAL alone keeps the voice 2D or 3D as it was.
    // Other bits are ignored.
    if (mode & (LOOP_OFF | LOOP_NORMAL))
        v->mode = (v->mode & ~(LOOP_OFF | LOOP_NORMAL)) | (mode & (LOOP_OFF | LOOP_NORMAL));
    if (mode & (MODE_2D | MODE_3D))
        v->mode = (v->mode & ~(MODE_2D | MODE_3D)) | (mode & (MODE_2D | MODE_3D));
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::setPosition(unsigned position, unsigned postype)
{
    QUARN_LIVE_VOICE();
    // A voice without a sound has no sample rate or length to measure a position against.
    if (v->sound == nullptr)
        return ERR_UNSUPPORTED;
    // The product needs 64 bits: 100000 ms at 44100 Hz is 4410000000 before the division, more
    // than 32 bits hold. The result is frame 4410000.
    uint64_t frame = position;
    if (postype == TIMEUNIT_MS)
        frame = (uint64_t)position * (uint64_t)v->sound->rate / 1000;
    else if (postype != TIMEUNIT_PCM)
        return ERR_INVALID_PARAM;
    // The end itself is out of range: a sound of 1000 frames takes 0 to 999. A sound with a length
    // of zero frames takes any position.
    if (frame >= v->sound->frames && v->sound->frames > 0)
        return ERR_INVALID_PARAM;
    v->position = (double)frame;
    return OK;
}

RESULT Channel::getPosition(unsigned* position, unsigned postype)
{
    QUARN_LIVE_VOICE();
    if (position == nullptr || v->sound == nullptr)
        return ERR_INVALID_PARAM;
    // The stored position can lie between frames, and both units round down: at 44100 Hz, 66150.7
    // reads as frame 66150 or as 1500 ms.
    if (postype == TIMEUNIT_PCM)
        *position = (unsigned)v->position;
    else if (postype == TIMEUNIT_MS)
        *position = (unsigned)(v->position * 1000.0 / v->sound->rate);
    else
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT Channel::setDelay(int delaytype, unsigned hi, unsigned lo)
{
    QUARN_LIVE_VOICE();
    // Joins the two halves of a 64-bit clock: hi 1 and lo 0 give 4294967296. Widening hi first is
    // needed, as a 32-bit value cannot be shifted by 32.
    const uint64_t clock = ((uint64_t)hi << 32) | lo;
    if (delaytype == DELAYTYPE_DSPCLOCK_START)
    {
        v->startClock = clock;
        // Clock 0 means no delay, so passing two zeros clears an earlier start; the end clock
        // works the same way. getDelay returns 0 for a delay that is not set.
        v->hasStart = clock != 0;
    }
    else if (delaytype == DELAYTYPE_DSPCLOCK_END)
    {
        v->endClock = clock;
        v->hasEnd = clock != 0;
    }
    else
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT Channel::getDelay(int delaytype, unsigned* hi, unsigned* lo)
{
    QUARN_LIVE_VOICE();
    uint64_t clock = 0;
    if (delaytype == DELAYTYPE_DSPCLOCK_START)
        clock = v->hasStart ? v->startClock : 0;
    else if (delaytype == DELAYTYPE_DSPCLOCK_END)
        clock = v->hasEnd ? v->endClock : 0;
    else
        return ERR_INVALID_PARAM;
    // Either half may be left out by passing null.
    if (hi != nullptr)
        *hi = (unsigned)(clock >> 32);
    if (lo != nullptr)
        *lo = (unsigned)(clock & 0xffffffffu);
    return OK;
}

RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    QUARN_LIVE_VOICE();
    // Null sends the voice back to the master group.
    v->group = group != nullptr ? group->impl() : s.master;
    return OK;
}

RESULT Channel::getCurrentSound(Sound** sound)
{
    QUARN_LIVE_VOICE();
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    *sound = v->sound != nullptr ? v->sound->handle : nullptr;
    // A voice without a sound stores null for the caller and also returns an error.
    return v->sound != nullptr ? OK : ERR_UNSUPPORTED;
}

RESULT Channel::setUserData(void* userdata)
{
    QUARN_LIVE_VOICE();
    v->userdata = userdata;
    return OK;
}

RESULT Channel::getUserData(void** userdata)
{
    QUARN_LIVE_VOICE();
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = v->userdata;
    return OK;
}

RESULT Channel::set3DAttributes(const VECTOR* pos, const VECTOR* vel)
{
    QUARN_LIVE_VOICE();
    // A null vector leaves the stored one as it is, so position and velocity can be set
    // separately.
    if (pos != nullptr)
        v->position3D = *pos;
    if (vel != nullptr)
        v->velocity = *vel;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    QUARN_LIVE_VOICE();
    // Written as negations so that NaN is refused too. Equal distances are accepted.
    if (!(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return ERR_INVALID_PARAM;
    v->minDistance = mindistance;
    v->maxDistance = maxdistance;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::set3DConeSettings(float insideangle, float outsideangle, float outsidevolume)
{
    QUARN_LIVE_VOICE();
    v->coneInside = insideangle;
    v->coneOutside = outsideangle;
    v->coneOutsideVolume = outsidevolume;
    return OK;
}

RESULT Channel::set3DConeOrientation(const VECTOR* orientation)
{
    QUARN_LIVE_VOICE();
    // A full cone (360 degrees) makes the orientation inaudible; it is accepted and not kept.
    return orientation != nullptr ? OK : ERR_INVALID_PARAM;
}

RESULT Channel::set3DSpread(float angle)
{
    QUARN_LIVE_VOICE();
    // Both ends, 0 and 360, are accepted, and NaN fails the test.
    if (!(angle >= 0.0f && angle <= 360.0f))
        return ERR_INVALID_PARAM;
    v->spread = angle;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::set3DPanLevel(float level)
{
    QUARN_LIVE_VOICE();
    if (!(level >= 0.0f && level <= 1.0f))
        return ERR_INVALID_PARAM;
    v->panLevel = level;
    return OK;
}

RESULT Channel::set3DDopplerLevel(float level)
{
    QUARN_LIVE_VOICE();
    if (!(level >= 0.0f && level <= 5.0f))
        return ERR_INVALID_PARAM;
    v->dopplerLevel = level;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::setReverbProperties(const REVERB_CHANNELPROPERTIES* properties)
{
    QUARN_LIVE_VOICE();
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    // Room is the one field taken from the structure.
    v->reverbRoom = properties->Room;
    return OK;
}

#undef QUARN_LIVE_VOICE
}  // namespace FMOD
