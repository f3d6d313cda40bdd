// Sounds: their length, format, defaults, mode and the lock on a sample sound's bytes.
#include <mutex>

#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
// Ends the plays of this sound first, because a voice holds a plain pointer to the Impl deleted
// below. EndVoice clears that pointer and raises the voice's generation, so old channel handles no
// longer match in Live.
RESULT Sound::release()
{
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (Voice& v : s.voices)
        if (v.active && v.sound == m_Impl)
            s.EndVoice(v);
    for (size_t i = 0; i < s.sounds.size(); ++i)
        if (s.sounds[i] == m_Impl)
        {
            // Erasing shifts the later entries down, so the loop stops here instead of going on
            // with a stale index.
            s.sounds.erase(s.sounds.begin() + (long)i);
            break;
        }
    // SampleBlock has no destructor, so deleting the Impl alone would leak the sample bytes.
    m_Impl->data.Clear();
    delete m_Impl;
    // The handle deletes itself, so it must come from new and must not be used after this call.
    delete this;
    return OK;
}

RESULT Sound::getLength(unsigned* length, unsigned lengthtype)
{
    if (length == nullptr)
        return ERR_INVALID_PARAM;
    switch (lengthtype)
    {
        case TIMEUNIT_PCM: *length = (unsigned)m_Impl->frames; return OK;
        // Multiplies in 64 bits before dividing, so long sounds don't overflow. The result is
        // rounded down: 22050 frames at 44100 Hz give 500 ms.
        case TIMEUNIT_MS: *length = (unsigned)(m_Impl->frames * 1000 / (uint64_t)m_Impl->rate); return OK;
        case TIMEUNIT_RAWBYTES: *length = (unsigned)m_Impl->data.size; return OK;
        default: return ERR_INVALID_PARAM;
    }
}

RESULT Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    if (type != nullptr)
        *type = m_Impl->type;
    if (format != nullptr)
        *format = m_Impl->format;
    if (channels != nullptr)
        *channels = m_Impl->channels;
    if (bits != nullptr)
        *bits = m_Impl->bits;
    return OK;
}

// Only the frequency comes from the sound. The other values are constants that match the initial
// values of a Voice.
RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency != nullptr)
        *frequency = (float)m_Impl->rate;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return OK;
}

RESULT Sound::getMode(uint32_t* mode)
{
    if (mode == nullptr)
        return ERR_INVALID_PARAM;
    *mode = m_Impl->mode;
    return OK;
}

RESULT Sound::setMode(uint32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    uint32_t& current = m_Impl->mode;
    // A group of flags changes only if the caller names one of its bits. Passing LOOP_NORMAL to a
    // sound with LOOP_OFF and MODE_2D leaves LOOP_NORMAL and MODE_2D.
    if (mode & (LOOP_OFF | LOOP_NORMAL))
        current = (current & ~(LOOP_OFF | LOOP_NORMAL)) | (mode & (LOOP_OFF | LOOP_NORMAL));
    if (mode & (MODE_2D | MODE_3D))
        current = (current & ~(MODE_2D | MODE_3D)) | (mode & (MODE_2D | MODE_3D));
    return OK;
}

RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = m_Impl->userdata;
    return OK;
}

RESULT Sound::setUserData(void* userdata)
{
    m_Impl->userdata = userdata;
    return OK;
}

RESULT Sound::getMemoryInfo(unsigned, unsigned, unsigned* memoryused, void*)
{
    if (memoryused != nullptr)
        *memoryused = (unsigned)(sizeof(Impl) + m_Impl->data.size + m_Impl->window.size() * sizeof(float));
    return OK;
}

RESULT Sound::lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2)
{
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return ERR_INVALID_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    const size_t size = m_Impl->data.size;
    if (m_Impl->userStream || m_Impl->data.bytes == nullptr)
        return ERR_UNSUPPORTED;
    // With offset below size, the subtraction below can't wrap. For 100 bytes, offset 80 and
    // length 50 give 20 bytes at 80 and then 30 at the start.
    if (offset >= size || length == 0)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    *ptr1 = m_Impl->data.bytes + offset;
    *len1 = (unsigned)(length < size - offset ? length : size - offset);
    if (length > *len1)
    {
        // The rest wraps to the start, at most up to the offset.
        const size_t rest = length - *len1;
        *ptr2 = m_Impl->data.bytes;
        *len2 = (unsigned)(rest < offset ? rest : offset);
    }
    m_Impl->locked = true;
    return OK;
}

// The caller wrote straight into the sample bytes, so there is nothing to copy back and the
// arguments are ignored.
RESULT Sound::unlock(void*, void*, unsigned, unsigned)
{
    if (!m_Impl->locked)
        return ERR_INVALID_PARAM;
    m_Impl->locked = false;
    return OK;
}
}  // namespace FMOD
