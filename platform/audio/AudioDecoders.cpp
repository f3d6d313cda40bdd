/*
 * Turns a complete sound file held in memory into interleaved PCM samples plus their format,
 * channel count and rate. DecodeByType chooses the decoder from the type the caller names or, when
 * that is unknown, from the leading bytes, with the tracker decoder as the last resort. Each
 * decoder checks its input, fills in the shape and then the samples, and the output is limited by
 * kMaxDecodedBytes. A stream that hits the limit or changes its shape midway keeps what was
 * decoded before that point. After an error the output may be partly written and must not be used.
 */
#include "platform/audio/AudioDecoders.h"

#include <algorithm>
#include <cstring>

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace FMOD
{
namespace
{
// Builds little-endian values byte by byte, so neither the alignment of the data nor the byte
// order of the machine matters: 44 AC 00 00 gives 44100. The casts keep a high last byte from
// being shifted into the sign bit of an int.
uint32_t ReadU32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t ReadU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

constexpr size_t kTrackerFramesPerByte = 1024;

// The decoders divide by a frame size computed from the channel count, so refusing zero channels
// here also rules out a division by zero.
bool ValidShape(int channels, int rate)
{
    return channels >= 1 && channels <= 8 && rate >= 1 && rate <= 192000;
}

// Appends 16-bit frames, false once the cap is reached.
bool Append(std::vector<uint8_t>& samples, const void* bytes, size_t count)
{
    // The part that still fits is kept, so the samples end exactly at the cap, which may fall
    // inside a frame. DecodeVorbis and DecodeMpeg trim to whole frames afterwards.
    if (samples.size() + count > kMaxDecodedBytes)
    {
        const size_t room = kMaxDecodedBytes - samples.size();
        samples.insert(samples.end(), (const uint8_t*)bytes, (const uint8_t*)bytes + room);
        return false;
    }
    samples.insert(samples.end(), (const uint8_t*)bytes, (const uint8_t*)bytes + count);
    return true;
}

// The read cursor shared by the Vorbis callbacks. It borrows the caller's bytes, and position
// never passes size, so the subtraction in VorbisRead cannot wrap.
struct MemoryFile
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Follows fread: it returns whole items, not bytes, and leaves a partial item unread. With size 4,
// count 10 and 10 bytes left, it copies 8 bytes and returns 2.
size_t VorbisRead(void* buffer, size_t size, size_t count, void* source)
{
    MemoryFile& file = *(MemoryFile*)source;
    if (size == 0)
        return 0;
    const size_t wanted = size * count;
    const size_t left = file.size - file.position;
    const size_t bytes = (wanted < left ? wanted : left) / size * size;
    std::memcpy(buffer, file.data + file.position, bytes);
    file.position += bytes;
    return bytes / size;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    MemoryFile& file = *(MemoryFile*)source;
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (ogg_int64_t)file.position : (ogg_int64_t)file.size;
    const ogg_int64_t target = base + offset;
    // Seeking exactly to the end is allowed, as vorbisfile does that to find the length. A refused
    // seek leaves the position unchanged.
    if (target < 0 || target > (ogg_int64_t)file.size)
        return -1;
    file.position = (size_t)target;
    return 0;
}

long VorbisTell(void* source)
{
    return (long)((MemoryFile*)source)->position;
}

// Needs at least three readable bytes. FF FB 90 passes: its sync bits are set, the version bits
// are 3, the layer bits 1, the bit-rate index 9 and the sample-rate index 0.
bool IsMpegFrameHeader(const uint8_t* p)
{
    // 11 sync bits, a version other than the reserved one, a layer, a bit-rate index other than
    // 15 and a sample-rate index other than 3.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    if (((p[1] >> 3) & 3) == 1 || ((p[1] >> 1) & 3) == 0)
        return false;
    if ((p[2] >> 4) == 15 || ((p[2] >> 2) & 3) == 3)
        return false;
    return true;
}

// Returns 0 for any other name, which makes DecodeTracker refuse the module even when the library
// could play it.
int TrackerTypeFromName(const char* name)
{
    if (name == nullptr)
        return 0;
    if (std::strcmp(name, "it") == 0)
        return SOUND_TYPE_IT;
    if (std::strcmp(name, "mod") == 0)
        return SOUND_TYPE_MOD;
    if (std::strcmp(name, "s3m") == 0)
        return SOUND_TYPE_S3M;
    if (std::strcmp(name, "xm") == 0)
        return SOUND_TYPE_XM;
    return 0;
}
}  // namespace

// Returns 0 for a format it does not know, which DecodeRaw takes as a refusal.
int BytesPerSample(int format)
{
    switch (format)
    {
        case SOUND_FORMAT_PCM8: return 1;
        case SOUND_FORMAT_PCM16: return 2;
        case SOUND_FORMAT_PCM24: return 3;
        case SOUND_FORMAT_PCM32: return 4;
        case SOUND_FORMAT_PCMFLOAT: return 4;
        default: return 0;
    }
}

// Walks the chunks that follow the 12-byte header, skipping those it does not know, and finishes
// at the first data chunk. The format chunk has to come before it, because the frame size is
// needed to cut the data.
RESULT DecodeWav(const uint8_t* data, size_t size, DecodedAudio& out)
{
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return ERR_FORMAT;
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const uint8_t* chunk = data + at;
        const size_t chunkSize = ReadU32(chunk + 4);
        const size_t bodyAt = at + 8;
        // Compares with the bytes that are left instead of adding to the offset, so a huge chunk
        // size cannot wrap around. The loop condition guarantees that bodyAt is not past size.
        if (chunkSize > size - bodyAt)
            return ERR_FORMAT;
        const uint8_t* body = data + bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16)
                return ERR_FORMAT;
            int tag = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = (int)ReadU32(body + 4);
            const int blockAlign = ReadU16(body + 12);
            bits = ReadU16(body + 14);
            // The extensible form keeps the real format tag in its sub-format field, 24 bytes into
            // the chunk body, so the longer body is required before reading it.
            if (tag == 0xFFFE)
            {
                if (chunkSize < 40)
                    return ERR_FORMAT;
                tag = ReadU16(body + 24);  // the sub-format GUID's first two bytes
            }
            if (!ValidShape(channels, rate) || (rate < 0))
                return ERR_FORMAT;
            if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                format = bits == 8 ? SOUND_FORMAT_PCM8 : bits == 16 ? SOUND_FORMAT_PCM16 : bits == 24 ? SOUND_FORMAT_PCM24 : SOUND_FORMAT_PCM32;
            else if (tag == 3 && bits == 32)
                format = SOUND_FORMAT_PCMFLOAT;
            else
                return ERR_FORMAT;
            // Samples must be tightly packed: two channels of 16 bits need a block of 4 bytes. The
            // frame size used for the data chunk relies on this.
            if (blockAlign != channels * (bits / 8))
                return ERR_FORMAT;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return ERR_FORMAT;
            const size_t frameBytes = (size_t)channels * (size_t)(bits / 8);
            // Drops a partial frame at the end: with 4-byte frames, 1003 bytes become 1000. The
            // cap is rounded down in the same way.
            size_t bytes = chunkSize / frameBytes * frameBytes;
            if (bytes > kMaxDecodedBytes)
                bytes = kMaxDecodedBytes / frameBytes * frameBytes;
            out.type = SOUND_TYPE_WAV;
            out.format = format;
            out.channels = channels;
            out.rate = rate;
            out.bits = bits;
            out.samples.assign(body, body + bytes);
            if (format == SOUND_FORMAT_PCM8)
                for (uint8_t& b : out.samples)
                    b ^= 0x80;  // unsigned on disk, signed in memory
            return OK;
        }
        // Chunks are padded to even sizes.
        at = bodyAt + chunkSize + (chunkSize & 1);
    }
    return ERR_FORMAT;
}

// There is no header to read, so the caller supplies the whole shape. The bytes are copied as they
// are; 8-bit samples are not converted from unsigned as they are in DecodeWav.
RESULT DecodeRaw(const uint8_t* data, size_t size, int format, int channels, int rate, DecodedAudio& out)
{
    const int bytesPerSample = BytesPerSample(format);
    if (data == nullptr || bytesPerSample == 0 || !ValidShape(channels, rate))
        return ERR_FORMAT;
    const size_t frameBytes = (size_t)bytesPerSample * channels;
    size_t bytes = size / frameBytes * frameBytes;
    if (bytes > kMaxDecodedBytes)
        bytes = kMaxDecodedBytes / frameBytes * frameBytes;
    out.type = SOUND_TYPE_RAW;
    out.format = format;
    out.channels = channels;
    out.rate = rate;
    out.bits = bytesPerSample * 8;
    out.samples.assign(data, data + bytes);
    return OK;
}

RESULT DecodeVorbis(const uint8_t* data, size_t size, DecodedAudio& out)
{
    if (data == nullptr || size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return ERR_FORMAT;
    MemoryFile file{data, size, 0};
    // The close callback is null because the bytes belong to the caller. ov_clear then frees only
    // the decoder's own state.
    ov_callbacks callbacks{&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return ERR_FORMAT;
    // From here on the stream is open, so each way out has to pass through ov_clear.
    vorbis_info* info = ov_info(&vf, -1);
    if (info == nullptr || !ValidShape(info->channels, (int)info->rate))
    {
        ov_clear(&vf);
        return ERR_FORMAT;
    }
    out.type = SOUND_TYPE_OGGVORBIS;
    out.format = SOUND_FORMAT_PCM16;
    out.channels = info->channels;
    out.rate = (int)info->rate;
    out.bits = 16;
    out.samples.clear();
    char buffer[8192];
    int section = 0;
    bool failed = false;
    for (;;)
    {
        // Asks for little-endian, 2-byte, signed samples, matching the format set above. The
        // result is a count of bytes, 0 at the end of the stream or negative on an error.
        const long got = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0)
        {
            // A hole in the stream ends the decoding; nothing decoded at all is a failure.
            failed = out.samples.empty();
            break;
        }
        // A chained stream whose later section changes the shape is cut there.
        vorbis_info* now = ov_info(&vf, section);
        // Checked before appending, so samples of another shape never get mixed in.
        if (now == nullptr || now->channels != out.channels || (int)now->rate != out.rate)
            break;
        if (!Append(out.samples, buffer, (size_t)got))
            break;
    }
    ov_clear(&vf);
    const size_t frameBytes = (size_t)out.channels * 2;
    out.samples.resize(out.samples.size() / frameBytes * frameBytes);
    if (failed || out.samples.empty())
        return ERR_FORMAT;
    return OK;
}

// Skips a leading ID3 tag, insists on a plausible frame header right behind it, and then hands the
// rest to mpg123 in one piece.
RESULT DecodeMpeg(const uint8_t* data, size_t size, DecodedAudio& out)
{
    if (data == nullptr)
        return ERR_FORMAT;
    size_t start = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0)
    {
        // Synch-safe tag size, plus the header and an optional footer.
        if ((data[6] | data[7] | data[8] | data[9]) & 0x80)
            return ERR_FORMAT;
        // Each size byte carries 7 bits: 00 00 02 01 means 2 * 128 + 1 = 257. The audio then
        // starts at 267, or at 277 with a footer.
        const size_t tag = ((size_t)data[6] << 21) | ((size_t)data[7] << 14) | ((size_t)data[8] << 7) | data[9];
        start = 10 + tag + ((data[5] & 0x10) ? 10 : 0);
    }
    // Also catches a tag that claims to be longer than the file. The start is below 2^28 + 20, so
    // adding 4 cannot wrap.
    if (start + 4 > size || !IsMpegFrameHeader(data + start))
        return ERR_FORMAT;

    // The library is initialised once, on the first call that gets this far, and the result is
    // remembered for later calls.
    static const bool initialised = (mpg123_init() == MPG123_OK);
    if (!initialised)
        return ERR_UNSUPPORTED;
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr)
        return ERR_MEMORY;
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted output formats, then allows only signed 16-bit at the listed rates, so
    // mpg123 cannot deliver samples that contradict the format stored below.
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // All input is fed at once, so a later request for more data means the stream has ended.
    if (mpg123_open_feed(handle) != MPG123_OK || mpg123_feed(handle, data + start, size - start) != MPG123_OK)
    {
        mpg123_delete(handle);
        return ERR_FORMAT;
    }
    out.type = SOUND_TYPE_MPEG;
    out.format = SOUND_FORMAT_PCM16;
    out.bits = 16;
    out.channels = 0;
    out.rate = 0;
    out.samples.clear();
    unsigned char buffer[16384];
    bool stop = false;
    while (!stop)
    {
        size_t done = 0;
        const int result = mpg123_read(handle, buffer, sizeof(buffer), &done);
        // mpg123 announces the shape before it delivers samples. Until that happens the channel
        // count stays 0, and bytes arriving without a shape would stop the loop.
        if (result == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            // A stream that changes its shape midway is cut there.
            if (out.channels != 0 && (out.channels != channels || out.rate != (int)rate))
                break;
            out.channels = channels;
            out.rate = (int)rate;
        }
        // Stored before the result is judged, because the final read can deliver bytes together
        // with the code that ends the loop.
        if (done > 0)
        {
            if (out.channels == 0 || !Append(out.samples, buffer, done))
                break;
        }
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            stop = true;
    }
    mpg123_delete(handle);
    // If no format was ever announced the channel count is still 0 and is refused here, before the
    // division by the frame size.
    if (!ValidShape(out.channels, out.rate))
        return ERR_FORMAT;
    const size_t frameBytes = (size_t)out.channels * 2;
    out.samples.resize(out.samples.size() / frameBytes * frameBytes);
    return out.samples.empty() ? ERR_FORMAT : OK;
}

// Renders a module to 16-bit stereo at the output rate. Type 0 accepts any of the four known
// kinds; another value must match the kind the library detects.
RESULT DecodeTracker(const uint8_t* data, size_t size, int type, DecodedAudio& out)
{
    if (data == nullptr || size == 0)
        return ERR_FORMAT;
    int error = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, &openmpt_log_func_silent, nullptr,
                                                                &openmpt_error_func_ignore, nullptr, &error,
                                                                &message, nullptr);
    if (message != nullptr)
        openmpt_free_string(message);
    if (module == nullptr)
        return ERR_FORMAT;
    const char* typeName = openmpt_module_get_metadata(module, "type");
    // The name is mapped to a number while its string still exists, since the string is freed
    // next.
    const int found = TrackerTypeFromName(typeName);
    if (typeName != nullptr)
        openmpt_free_string(typeName);
    if (found == 0 || (type != 0 && found != type))
    {
        openmpt_module_destroy(module);
        return ERR_FORMAT;
    }
    out.type = found;
    out.format = SOUND_FORMAT_PCM16;
    out.channels = 2;
    out.rate = kOutputRate;
    out.bits = 16;
    out.samples.clear();
    // A module's length is its own claim, which its bytes do not bound the way a wave's or a
    // stream's do: a few hundred bytes of slow patterns would render minutes. A clip gets at
    // most kTrackerFramesPerByte frames (about 23 ms) per byte of the module, and ten minutes
    // at most: modules that loop forever are cut there.
    const size_t maxFrames = std::min<size_t>((size_t)kOutputRate * 600, size * kTrackerFramesPerByte);
    size_t frames = 0;
    int16_t buffer[4096 * 2];
    // The last request is shortened to the frames still allowed, so the total cannot pass
    // maxFrames. With 5000 frames allowed, full reads ask for 4096 and then 904.
    while (frames < maxFrames)
    {
        const size_t got =
            openmpt_module_read_interleaved_stereo(module, kOutputRate, std::min<size_t>(4096, maxFrames - frames), buffer);
        if (got == 0)
            break;
        frames += got;
        // A stereo frame of 16-bit samples takes 4 bytes.
        if (!Append(out.samples, buffer, got * 4))
            break;
    }
    openmpt_module_destroy(module);
    return out.samples.empty() ? ERR_FORMAT : OK;
}

RESULT DecodeByType(int type, const uint8_t* data, size_t size, DecodedAudio& out)
{
    if (data == nullptr || size == 0)
        return ERR_FORMAT;
    // A named type goes straight to its decoder, without a guess from the content if that fails.
    // SOUND_TYPE_UNKNOWN leaves the switch for the checks below, and types not listed are refused.
    switch (type)
    {
        case SOUND_TYPE_WAV: return DecodeWav(data, size, out);
        case SOUND_TYPE_OGGVORBIS: return DecodeVorbis(data, size, out);
        case SOUND_TYPE_MPEG:
        case SOUND_TYPE_AUDIOQUEUE: return DecodeMpeg(data, size, out);
        case SOUND_TYPE_IT:
        case SOUND_TYPE_MOD:
        case SOUND_TYPE_S3M:
        case SOUND_TYPE_XM: return DecodeTracker(data, size, type, out);
        case SOUND_TYPE_UNKNOWN: break;
        default: return ERR_UNSUPPORTED;
    }
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        return DecodeWav(data, size, out);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeVorbis(data, size, out);
    // The length tests come first so that no byte past the end is read. Raw MPEG audio has no file
    // signature, so its first frame header serves as one.
    if ((size >= 3 && std::memcmp(data, "ID3", 3) == 0) || (size >= 4 && IsMpegFrameHeader(data)))
        return DecodeMpeg(data, size, out);
    // Modules are not recognised by leading bytes here; the library decides whether it can open
    // the data, which is why this comes last.
    return DecodeTracker(data, size, 0, out);
}
}  // namespace FMOD
