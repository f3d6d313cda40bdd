// The mixer: 3D attenuation, voices read and resampled, the group tree with its DSP chains and the
// reverb send, summed into one block of the output.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDecoders.h"
#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
namespace
{
float DecibelsToGain(float millibels)
{
    return std::pow(10.0f, millibels / 2000.0f);
}

float ReadSample(const uint8_t* p, int format)
{
    switch (format)
    {
        case SOUND_FORMAT_PCM8: return (float)(int8_t)p[0] * (1.0f / 128.0f);
        case SOUND_FORMAT_PCM16:
        {
            int16_t v;
            std::memcpy(&v, p, 2);
            return (float)v * (1.0f / 32768.0f);
        }
        case SOUND_FORMAT_PCM24:
        {
            int32_t v = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
            return (float)v * (1.0f / 8388608.0f);
        }
        case SOUND_FORMAT_PCM32:
        {
            int32_t v;
            std::memcpy(&v, p, 4);
            return (float)((double)v * (1.0 / 2147483648.0));
        }
        case SOUND_FORMAT_PCMFLOAT:
        {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0.0f;
    }
}
}  // namespace

void System::Impl::Recompute3D(Voice& v)
{
    v.gain3D = 1.0f;
    v.pan3D = 0.0f;
    v.doppler = 1.0f;
    if ((v.mode & MODE_3D) == 0)
        return;
    const float dx = v.position3D.x - listenerPosition.x;
    const float dy = v.position3D.y - listenerPosition.y;
    const float dz = v.position3D.z - listenerPosition.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if ((v.mode & CUSTOM_ROLLOFF_3D) && rolloff != nullptr)
        v.gain3D = rolloff(v.handle, distance);
    else
    {
        const float d = distance < v.minDistance ? v.minDistance : distance > v.maxDistance ? v.maxDistance : distance;
        v.gain3D = v.minDistance <= 0.0f ? 1.0f : v.minDistance / (v.minDistance + rolloffScale * (d - v.minDistance));
    }
    if (!(v.gain3D >= 0.0f))
        v.gain3D = 0.0f;
    if (v.gain3D > 1.0f)
        v.gain3D = 1.0f;
    if (distance > 1e-6f)
    {
        const VECTOR& f = listenerForward;
        const VECTOR& u = listenerUp;
        // Right = up x forward (the engine's coordinates are left-handed).
        const float rx = u.y * f.z - u.z * f.y, ry = u.z * f.x - u.x * f.z, rz = u.x * f.y - u.y * f.x;
        const float rl = std::sqrt(rx * rx + ry * ry + rz * rz);
        if (rl > 1e-6f)
            v.pan3D = (dx * rx + dy * ry + dz * rz) / (distance * rl) * (1.0f - v.spread / 360.0f);
        const float c = 340.0f * distanceFactor;
        const float k = dopplerScale * v.dopplerLevel;
        const float listenerToward = (listenerVelocity.x * dx + listenerVelocity.y * dy + listenerVelocity.z * dz) / distance;
        const float sourceAway = (v.velocity.x * dx + v.velocity.y * dy + v.velocity.z * dz) / distance;
        float factor = (c + k * listenerToward) / (c + k * sourceAway);
        if (!(factor > 0.1f))
            factor = 0.1f;
        if (factor > 10.0f)
            factor = 10.0f;
        v.doppler = factor;
    }
}

bool System::Impl::FetchFrame(Sound::Impl& sound, uint64_t frame, float& left, float& right)
{
    if (frame >= sound.frames)
        return false;
    if (sound.userStream)
    {
        if (!sound.windowValid || frame < sound.windowStart || frame >= sound.windowStart + sound.windowFrames)
        {
            // Read the next block from the user's callback (on this, the mixer's, thread).
            const uint64_t count = 4096 / sound.channels;
            sound.window.assign((size_t)count * sound.channels, 0.0f);
            if (sound.windowValid && frame != sound.windowStart + sound.windowFrames && sound.setPosition != nullptr)
                sound.setPosition(sound.handle, 0, (unsigned)frame, TIMEUNIT_PCM);
            if (sound.read != nullptr)
                sound.read(sound.handle, sound.window.data(), (unsigned)(sound.window.size() * sizeof(float)));
            sound.windowStart = frame;
            sound.windowFrames = count;
            sound.windowValid = true;
        }
        const float* p = sound.window.data() + (size_t)(frame - sound.windowStart) * sound.channels;
        left = p[0];
        right = sound.channels > 1 ? p[1] : p[0];
        return true;
    }
    const int bytes = BytesPerSample(sound.format);
    const uint8_t* p = sound.data.bytes + (size_t)frame * sound.channels * bytes;
    left = ReadSample(p, sound.format);
    right = sound.channels > 1 ? ReadSample(p + bytes, sound.format) : left;
    return true;
}

void System::Impl::RenderVoice(Voice& v, float* out, unsigned frames, uint64_t clockNow)
{
    if (!v.active || v.paused)
        return;
    unsigned begin = 0, end = frames;
    if (v.hasStart && v.startClock > clockNow)
    {
        if (v.startClock - clockNow >= frames)
            return;
        begin = (unsigned)(v.startClock - clockNow);
    }
    if (v.hasEnd)
    {
        if (v.endClock <= clockNow)
        {
            EndVoice(v);
            return;
        }
        if (v.endClock - clockNow < frames)
            end = (unsigned)(v.endClock - clockNow);
    }
    const float volume = v.mute ? 0.0f : v.volume * v.gain3D;
    float pan = v.pan;
    if (v.mode & MODE_3D)
        pan = v.pan + (v.pan3D - v.pan) * v.panLevel;
    pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    const float leftGain = volume * (1.0f - pan < 1.0f ? 1.0f - pan : 1.0f);
    const float rightGain = volume * (1.0f + pan < 1.0f ? 1.0f + pan : 1.0f);
    float* send = reverbSend.data();
    const float sendGain = v.reverbRoom <= -10000 ? 0.0f : DecibelsToGain((float)v.reverbRoom);

    if (v.dsp != nullptr)
    {
        // A DSP played as a channel's signal: its read callback over silence.
        const unsigned count = end - begin;
        DSP::Impl& dsp = *v.dsp;
        dsp.scratch.assign((size_t)count * kOutputChannels * 2, 0.0f);
        float* input = dsp.scratch.data();
        float* output = input + (size_t)count * kOutputChannels;
        if (dsp.read != nullptr && !dsp.bypass)
        {
            dsp.state.instance = dsp.handle;
            dsp.read(&dsp.state, input, output, count, kOutputChannels, kOutputChannels);
        }
        for (unsigned i = 0; i < count; ++i)
        {
            out[(begin + i) * 2] += output[i * 2] * leftGain;
            out[(begin + i) * 2 + 1] += output[i * 2 + 1] * rightGain;
            send[(begin + i) * 2] += output[i * 2] * leftGain * sendGain;
            send[(begin + i) * 2 + 1] += output[i * 2 + 1] * rightGain * sendGain;
        }
        return;
    }

    Sound::Impl& sound = *v.sound;
    if (sound.frames == 0)
    {
        EndVoice(v);
        return;
    }
    const bool loop = (v.mode & LOOP_NORMAL) != 0 && (v.mode & LOOP_OFF) == 0;
    const double step = (double)v.frequency * v.doppler / kOutputRate;
    const double length = (double)sound.frames;
    for (unsigned i = begin; i < end; ++i)
    {
        if (v.position >= length || v.position < 0.0)
        {
            if (!loop)
            {
                EndVoice(v);
                return;
            }
            v.position = std::fmod(v.position, length);
            if (v.position < 0.0)
                v.position += length;
        }
        const uint64_t index = (uint64_t)v.position;
        const double fraction = v.position - (double)index;
        float l0 = 0, r0 = 0;
        FetchFrame(sound, index, l0, r0);
        if (fraction > 0.0 && !sound.userStream)
        {
            float l1 = 0, r1 = 0;
            const uint64_t next = index + 1 < sound.frames ? index + 1 : (loop ? 0 : sound.frames);
            if (FetchFrame(sound, next, l1, r1))
            {
                l0 += (float)((l1 - l0) * fraction);
                r0 += (float)((r1 - r0) * fraction);
            }
        }
        out[i * 2] += l0 * leftGain;
        out[i * 2 + 1] += r0 * rightGain;
        send[i * 2] += l0 * leftGain * sendGain;
        send[i * 2 + 1] += r0 * rightGain * sendGain;
        v.position += step;
        // A play that is not looped ends with its last frame, not one frame later: what asks
        // after this mix sees it ended.
        if (!loop && v.position >= length)
        {
            EndVoice(v);
            return;
        }
    }
}

// Returns whether a DSP ran over the buffer.
bool System::Impl::ProcessChain(ChannelGroup::Impl& group, float* buffer, unsigned frames)
{
    bool ran = false;
    for (DSP::Impl* dsp : group.chain)
    {
        if (dsp->bypass)
            continue;
        if (dsp->type != 0)
        {
            ProcessBuiltinDSP(dsp->type, dsp->parameters, dsp->builtin, buffer, frames, kOutputRate);
            ran = true;
            continue;
        }
        if (dsp->read == nullptr)
            continue;
        // A custom DSP reads the block and writes its own output; what it leaves unwritten is
        // silence.
        dsp->scratch.assign((size_t)frames * kOutputChannels * 2, 0.0f);
        float* input = dsp->scratch.data();
        float* output = input + (size_t)frames * kOutputChannels;
        std::memcpy(input, buffer, (size_t)frames * kOutputChannels * sizeof(float));
        dsp->state.instance = dsp->handle;
        dsp->read(&dsp->state, input, output, frames, kOutputChannels, kOutputChannels);
        std::memcpy(buffer, output, (size_t)frames * kOutputChannels * sizeof(float));
        ran = true;
        mixMayHaveVoices = true;  // the callback may have played something
    }
    return ran;
}

// Returns whether the group's block is silence: no voice of its own, every child silent or
// disconnected, and no DSP run over it. A silent block is left zero without touching its samples
// again, so a tree of groups with nothing playing costs a walk and no sample loops.
bool System::Impl::RenderGroup(ChannelGroup::Impl& group, unsigned frames, uint64_t clockNow)
{
    const size_t samples = (size_t)frames * kOutputChannels;
    if (!group.bufferSilent)
        group.buffer.assign(samples, 0.0f);
    else if (group.buffer.size() != samples)
        group.buffer.resize(samples, 0.0f);  // zeros kept, zeros added
    bool silent = true;
    if (mixMayHaveVoices)
        for (Voice& v : voices)
            if (v.active && v.group == &group)
            {
                silent = false;
                RenderVoice(v, group.buffer.data(), frames, clockNow);
            }
    for (ChannelGroup::Impl* child : group.children)
    {
        const bool childSilent = RenderGroup(*child, frames, clockNow);
        if (child->outputDisconnected || childSilent)
            continue;
        silent = false;
        for (size_t i = 0; i < group.buffer.size(); ++i)
            group.buffer[i] += child->buffer[i];
    }
    if (ProcessChain(group, group.buffer.data(), frames))
        silent = false;
    if (!silent && group.volume != 1.0f)
        for (float& sample : group.buffer)
            sample *= group.volume;
    group.bufferSilent = silent;
    return silent;
}

// True when the group's block and every child's would be silence again: each was silence last
// block and none has a DSP to run (a built-in effect may ring on, a custom one is called).
static bool TreeStaysSilent(const ChannelGroup::Impl& group)
{
    if (!group.bufferSilent)
        return false;
    for (const DSP::Impl* dsp : group.chain)
        if (!dsp->bypass && (dsp->type != 0 || dsp->read != nullptr))
            return false;
    for (const ChannelGroup::Impl* child : group.children)
        if (!TreeStaysSilent(*child))
            return false;
    return true;
}

bool System::Impl::BlockIsSilence() const
{
    for (const Voice& v : voices)
        if (v.active)
            return false;
    for (const Reverb::Impl* reverb : reverbs)
        if (reverb->active && reverb->is3D)
            return false;
    return TreeStaysSilent(*master);
}

void System::Impl::MixBlock(float* out, unsigned frames)
{
    const uint64_t now = clock;
    // Nothing playing, no effect to run: the block is silence and only the clock moves (the
    // groups' buffers keep their zeros, the reverb send is not read).
    if (BlockIsSilence())
    {
        std::memset(out, 0, (size_t)frames * kOutputChannels * sizeof(float));
        clock = now + frames;
        return;
    }
    reverbSend.assign((size_t)frames * kOutputChannels, 0.0f);
    mixMayHaveVoices = false;
    for (const Voice& v : voices)
        if (v.active)
        {
            mixMayHaveVoices = true;
            break;
        }
    RenderGroup(*master, frames, now);
    std::memcpy(out, master->buffer.data(), (size_t)frames * kOutputChannels * sizeof(float));

    // 3D reverbs: each active one is weighted by where the listener stands in its sphere (full
    // inside the minimum distance, none beyond the maximum); the strongest drives one reverb over
    // the channels' sends.
    float weight = 0.0f;
    const REVERB_PROPERTIES* chosen = nullptr;
    for (Reverb::Impl* reverb : reverbs)
    {
        if (!reverb->active || !reverb->is3D)
            continue;
        const float dx = listenerPosition.x - reverb->position.x, dy = listenerPosition.y - reverb->position.y,
                    dz = listenerPosition.z - reverb->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        float w = d <= reverb->minDistance ? 1.0f
                  : d >= reverb->maxDistance || reverb->maxDistance <= reverb->minDistance
                      ? 0.0f
                      : (reverb->maxDistance - d) / (reverb->maxDistance - reverb->minDistance);
        if (w > weight)
        {
            weight = w;
            chosen = &reverb->properties;
        }
    }
    if (chosen != nullptr && chosen->Room > -10000)
    {
        float parameters[16];
        SetBuiltinDSPDefaults(DSP_TYPE_SFXREVERB, parameters);
        parameters[0] = -10000.0f;  // wet only: the dry signal is already in the mix
        parameters[1] = (float)chosen->Room;
        parameters[3] = chosen->DecayTime;
        ProcessBuiltinDSP(DSP_TYPE_SFXREVERB, parameters, reverbState, reverbSend.data(), frames, kOutputRate);
        for (size_t i = 0; i < (size_t)frames * kOutputChannels; ++i)
            out[i] += reverbSend[i] * weight;
    }
    clock = now + frames;
}

void System::Impl::DetachGroup(ChannelGroup::Impl* group)
{
    if (group->parent == nullptr)
        return;
    std::vector<ChannelGroup::Impl*>& siblings = group->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == group)
        {
            siblings.erase(siblings.begin() + (long)i);
            break;
        }
    group->parent = nullptr;
}
}  // namespace FMOD
