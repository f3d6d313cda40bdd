#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

class AudioClip;
class SourceValues;

// Sounds made at build time for an AudioClip entry: notes mixed into 16-bit PCM and stored as
// the bytes of a WAV file (RIFF "WAVE", a "fmt " chunk of PCM, a "data" chunk), sound type WAV,
// loaded into memory; the clip reads them with the mixer's own WAV decoder.
//
//   - class: AudioClip
//     name: click
//     audio:
//       sampleRate: 22050           # the default; 8000 to 96000
//       channels: 1                 # 1 (default) or 2
//       length: 0.12                # seconds; default: the end of the last note
//       volume: 1                   # the whole mix, default 1
//       notes:
//         - frequency: 880          # Hz (ignored by noise)
//           to: 440                 # optional: a glide to this frequency over the note
//           start: 0                # seconds
//           length: 0.05            # seconds
//           wave: square            # sine (default), square, triangle, saw or noise
//           volume: 0.5             # 0 to 1, default 0.5
//           attack: 0.002           # seconds of linear rise, default 0.002
//           release: 0.03           # seconds of linear fall at the end, default 0.01
//           decay: 0.2              # optional: the amplitude falls by 1/e every `decay` seconds
//           pan: 0                  # -1 left to 1 right (stereo clips), default 0
//
// Notes add up; the mix is clipped to full scale and rounded to the nearest sample value. Noise
// is drawn from a fixed sequence per note, so every build makes the same bytes. Times are at most
// 120 seconds. The clip's other fields come from "fields" as usual: a clip is 3D unless it says
// `fields: {m_3D: false}` (the engine's default), which interface sounds and music want. With
// `fields: {m_Stream: 2}` the clip streams from disk: its bytes are written into the resource file
// beside the data file ("<file>.resS"), and the clip holds their size, offset and that file's name.

// The 44-byte header and the samples of a 16-bit PCM WAV file.
std::vector<uint8_t> MakeWav16(const std::vector<int16_t>& interleaved, int channels, int sampleRate);

// Reads an "audio" mapping and mixes its notes into interleaved 16-bit samples.
bool MixAudioSource(const YAML::Node& audio, SourceValues& values, std::vector<int16_t>& samples, int& channels,
                    int& sampleRate);

bool IsAudioSourceKey(const std::string& key);
bool ApplyAudioClipSource(AudioClip& clip, const YAML::Node& entry, int& errorLine, std::string& error);
