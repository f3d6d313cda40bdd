#pragma once

// The mixer's decoders: encoded bytes in memory to PCM. Every decoder checks each size, count and
// offset against the bytes it was given before it uses them, refuses a header that does not match
// the type it was asked for, and stops at kMaxDecodedBytes of output. Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioLibrary.h"

namespace FMOD
{
struct DecodedAudio
{
    int type = 0;      // the sound type found
    int format = 0;    // SOUND_FORMAT_*
    int channels = 0;  // 1..8
    int rate = 0;      // 1..192000
    int bits = 0;
    std::vector<uint8_t> samples;  // interleaved frames in `format`
};

// Bytes per sample of a PCM format (0 for others).
int BytesPerSample(int format);

// WAV: RIFF/WAVE with a "fmt " chunk (PCM 8/16/24/32-bit, IEEE float 32-bit, or the extensible
// form of either) and a "data" chunk. 8-bit data becomes signed.
RESULT DecodeWav(const uint8_t* data, size_t size, DecodedAudio& out);
// Raw PCM of the given format, channel count and rate.
RESULT DecodeRaw(const uint8_t* data, size_t size, int format, int channels, int rate, DecodedAudio& out);
// Ogg Vorbis, to 16-bit.
RESULT DecodeVorbis(const uint8_t* data, size_t size, DecodedAudio& out);
// MPEG layers 1-3 (an optional ID3v2 tag, then a frame header at once), to 16-bit.
RESULT DecodeMpeg(const uint8_t* data, size_t size, DecodedAudio& out);
// Tracker modules (IT, MOD, S3M, XM) rendered once through at 44100 Hz stereo 16-bit; with a
// type other than 0 the module must be of that type. The rendering stops after 1024 frames per
// byte of the module (a 343-byte module claiming ten minutes gets 8 s) and at ten minutes.
RESULT DecodeTracker(const uint8_t* data, size_t size, int type, DecodedAudio& out);

// By type (0: recognised from the header; 24 counts as MPEG). ERR_FORMAT for bytes that are not
// of the type or not recognised, ERR_UNSUPPORTED for types we have no decoder for.
RESULT DecodeByType(int type, const uint8_t* data, size_t size, DecodedAudio& out);
}  // namespace FMOD
