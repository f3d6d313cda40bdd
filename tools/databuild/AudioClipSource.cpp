/*
 * Turns an entry's `audio` node into 16-bit PCM WAV bytes and hands them to the clip.
 * MixAudioSource reads the settings and notes, settles the clip's length, charges the work of
 * mixing, and only then allocates a buffer of doubles into which MixNote adds one note after
 * another. The sum is scaled, clamped and rounded to int16, and MakeWav16 puts the header in
 * front. Errors travel through the shared SourceValues, from which ApplyAudioClipSource copies the
 * line and text when mixing fails.
 */
#include "tools/databuild/AudioClipSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioClip.h"
#include "tools/databuild/SourceValues.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 120.0;

// The order must match the names passed to Choice in ReadNote, since the chosen position is used
// directly as a Wave.
enum Wave
{
    kSine,
    kSquare,
    kTriangle,
    kSaw,
    kNoise
};

// Times are in seconds and frequencies in hertz. A `to` of -1 means no sweep; ReadNote accepts
// only 1 and up, so a source can't give that value itself.
struct Note
{
    double frequency = 440, to = -1, start = 0, length = 0.1, volume = 0.5, attack = 0.002, release = 0.01, decay = 0,
           pan = 0;
    int wave = kSine;
};

// Lowest byte first, whatever the host's byte order: 0x1234 in 2 bytes gives 34 12.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((uint8_t)(value >> (8 * i)));
}

// The chain stops at the first bad value, so the note may be partly filled when this returns
// false.
bool ReadNote(const YAML::Node& node, SourceValues& values, Note& note)
{
    return values.OnlyKeys(node, {"frequency", "to", "start", "length", "wave", "volume", "attack", "release", "decay", "pan"},
                           "a note") &&
           values.Number(node["frequency"], "frequency", 1, 24000, note.frequency) &&
           values.Number(node["to"], "to", 1, 24000, note.to) &&
           values.Number(node["start"], "start", 0, kMaxSeconds, note.start) &&
           values.Number(node["length"], "length", 0, kMaxSeconds, note.length) &&
           values.Choice(node["wave"], "wave", {"sine", "square", "triangle", "saw", "noise"}, note.wave) &&
           values.Number(node["volume"], "volume", 0, 1, note.volume) &&
           values.Number(node["attack"], "attack", 0, kMaxSeconds, note.attack) &&
           values.Number(node["release"], "release", 0, kMaxSeconds, note.release) &&
           values.Number(node["decay"], "decay", 0, kMaxSeconds, note.decay) &&
           values.Number(node["pan"], "pan", -1, 1, note.pan);
}

// Adds the note into the mix (frames of `channels` doubles).
void MixNote(const Note& note, uint32_t seed, int channels, int sampleRate, std::vector<double>& mix)
{
    const size_t frames = mix.size() / (size_t)channels;
    const size_t first = (size_t)std::llround(note.start * sampleRate);
    const size_t count = (size_t)std::llround(note.length * sampleRate);
    // Panning only lowers the opposite side: a pan of 0.5 gives left 0.5 and right 1.0. In mono
    // the single gain is 1 and pan has no effect.
    const double gains[2] = {channels == 2 ? std::min(1.0, 1.0 - note.pan) : 1.0, std::min(1.0, 1.0 + note.pan)};
    const double to = note.to > 0 ? note.to : note.frequency;
    double phase = 0;   // in cycles
    // The seed comes from the note's place in the list, so noise notes differ from each other yet
    // repeat exactly from build to build.
    uint32_t noise = seed * 2654435761u + 12345u;
    // A note running past the clip's end is cut there. Its envelope still follows the full length,
    // so the cut part may include the release.
    for (size_t i = 0; i < count && first + i < frames; ++i)
    {
        const double t = (double)i / sampleRate;
        // The sweep is linear and reaches `to` on the last frame; a one-frame note would otherwise
        // divide by zero.
        const double f = note.frequency + (to - note.frequency) * (count > 1 ? (double)i / (double)(count - 1) : 0.0);
        double value;
        switch (note.wave)
        {
            case kSquare: value = phase < 0.5 ? 1.0 : -1.0; break;
            case kTriangle: value = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
            case kSaw: value = 2.0 * phase - 1.0; break;
            case kNoise:
                noise = noise * 1664525u + 1013904223u;
                // The top 24 bits are scaled to the range from -1 up to just below 1.
                value = (double)(noise >> 8) / (double)(1u << 23) - 1.0;
                break;
            default: value = std::sin(2.0 * kPi * phase); break;
        }
        // Adding up the phase step by step keeps the wave continuous while the frequency changes.
        // Wrapping it to 0..1 is what the square, triangle and saw formulas rely on.
        phase += f / sampleRate;
        phase -= std::floor(phase);
        double envelope = 1.0;
        if (note.attack > 0 && t < note.attack)
            envelope = t / note.attack;
        const double left = (double)(count - i) / sampleRate;   // to the note's end
        // Where attack and release overlap in a short note, the smaller of the two wins, so
        // neither ramp jumps.
        if (note.release > 0 && left < note.release)
            envelope = std::min(envelope, left / note.release);
        // Decay is a time constant: after `decay` seconds the level has fallen to about 37%.
        if (note.decay > 0)
            envelope *= std::exp(-t / note.decay);
        const double sample = value * envelope * note.volume;
        for (int c = 0; c < channels; ++c)
            mix[(first + i) * (size_t)channels + (size_t)c] += sample * gains[c];
    }
}
}  // namespace

std::vector<uint8_t> MakeWav16(const std::vector<int16_t>& interleaved, int channels, int sampleRate)
{
    const uint32_t dataBytes = (uint32_t)(interleaved.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes: the 44-byte header counts as 36, plus the
    // samples.
    PutLittle(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);   // PCM
    PutLittle(out, (uint32_t)channels, 2);
    PutLittle(out, (uint32_t)sampleRate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz mono gives 44100 and 2.
    PutLittle(out, (uint32_t)(sampleRate * channels * 2), 4);
    PutLittle(out, (uint32_t)(channels * 2), 2);
    PutLittle(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLittle(out, dataBytes, 4);
    for (int16_t sample : interleaved)
        PutLittle(out, (uint16_t)sample, 2);
    return out;
}

bool MixAudioSource(const YAML::Node& audio, SourceValues& values, std::vector<int16_t>& samples, int& channels,
                    int& sampleRate)
{
    sampleRate = 22050;
    channels = 1;
    double length = -1, volume = 1;
    if (!values.OnlyKeys(audio, {"sampleRate", "channels", "length", "volume", "notes"}, "an audio source") ||
        !values.Integer(audio["sampleRate"], "sampleRate", 8000, 96000, sampleRate) ||
        !values.Integer(audio["channels"], "channels", 1, 2, channels) ||
        !values.Number(audio["length"], "length", 0, kMaxSeconds, length) ||
        !values.Number(audio["volume"], "volume", 0, 1, volume))
        return false;
    const YAML::Node list = audio["notes"];
    // Missing or null notes are accepted; with a length given, the clip is then silence.
    if (list.IsDefined() && !list.IsNull() && !list.IsSequence())
        return values.Fail(list, "notes: expected a list of notes");
    std::vector<Note> notes;
    std::vector<YAML::Node> nodes;
    double end = 0;
    if (list.IsDefined() && list.IsSequence())
        for (const YAML::Node& node : list)
        {
            Note note;
            if (!SourceWork::Charge(values, node, SourceWork::kPerNote) || !ReadNote(node, values, note))
                return false;
            end = std::max(end, note.start + note.length);
            notes.push_back(note);
            nodes.push_back(node);
        }
    // Without a length the clip lasts until its latest note ends. An explicit 0 is kept and fails
    // below for having no samples.
    if (length < 0)
        length = end;
    const size_t frames = (size_t)std::llround(length * sampleRate);
    if (frames == 0)
        return values.Fail(audio, "audio: the clip has no samples (give notes or a length)");
    // The mix is cleared, then each note adds its samples where they fall inside the clip, before
    // anything is mixed.
    if (!SourceWork::Charge(values, audio, 2 * (uint64_t)frames * (uint64_t)channels))
        return false;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Same rounding as in MixNote, so the charge matches the frames really mixed. In a 1 s
        // clip at 22050 Hz, a note at 0.9 s lasting 0.2 s starts at frame 19845 and has 4410
        // frames, of which 2205 are inside. Testing `first` beforehand keeps the unsigned
        // subtraction from wrapping.
        const uint64_t first = (uint64_t)std::llround(notes[i].start * sampleRate);
        const uint64_t count = (uint64_t)std::llround(notes[i].length * sampleRate);
        const uint64_t inside = first < frames ? std::min<uint64_t>(count, frames - first) : 0;
        if (!SourceWork::Charge(values, nodes[i], inside * (uint64_t)channels))
            return false;
    }
    std::vector<double> mix(frames * (size_t)channels, 0.0);
    for (size_t i = 0; i < notes.size(); ++i)
        MixNote(notes[i], (uint32_t)i + 1, channels, sampleRate, mix);
    samples.resize(mix.size());
    // Volume is applied before clamping, so overlapping notes that sum to 1.5 at volume 0.5 come
    // out as 0.75, unclipped. The clamp keeps the result within -32767..32767, which fits int16.
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = (int16_t)std::lround(std::min(1.0, std::max(-1.0, mix[i] * volume)) * 32767.0);
    return true;
}

bool IsAudioSourceKey(const std::string& key)
{
    return key == "audio";
}

// An entry without `audio` succeeds and leaves the clip as it was. The load type is read back from
// the clip, so its fields must be applied before this call.
bool ApplyAudioClipSource(AudioClip& clip, const YAML::Node& entry, int& errorLine, std::string& error)
{
    const YAML::Node audio = entry["audio"];
    if (!audio.IsDefined())
        return true;
    SourceValues values;
    std::vector<int16_t> samples;
    int channels = 1, sampleRate = 22050;
    if (!MixAudioSource(audio, values, samples, channels, sampleRate))
    {
        errorLine = values.GetLine();
        error = values.GetError();
        return false;
    }
    const std::vector<uint8_t> wav = MakeWav16(samples, channels, sampleRate);
    // Sound type WAV (20), 16-bit PCM (2), with the load type the fields give (default 0: decompressed
    // into memory when loaded; 2 streams it from the resource file beside the data file).
    clip.SetAudioData(wav.data(), wav.size(), 20, 2, clip.GetLoadType());
    return true;
}
