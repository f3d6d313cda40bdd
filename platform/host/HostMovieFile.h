#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Stands for the movie files the device's media frameworks play: our own uncompressed format,
// little-endian:
//   bytes 0-3   magic "QMOV"
//   4-7         width (1 .. 4096)
//   8-11        height (1 .. 4096)
//   12-15       frames per second (1 .. 240)
//   16-19       frame count (0 .. 100000)
//   20-         the frames, each width × height BGRA pixels (4 bytes), rows top first
// The file must end exactly after the last frame. Frame n is presented at n / fps seconds; the
// duration is count / fps. No audio. Plain C++; the parser reads only the bytes it is given.
struct HostMovieFile
{
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    int frameCount = 0;
    std::vector<uint8_t> bytes;  // the whole file

    static constexpr size_t kHeaderBytes = 20;

    double Duration() const { return framesPerSecond > 0 ? (double)frameCount / framesPerSecond : 0.0; }
    size_t FrameBytes() const { return (size_t)width * (size_t)height * 4; }
    // Frame n's pixels (n < frameCount).
    const uint8_t* Frame(int n) const { return bytes.data() + kHeaderBytes + FrameBytes() * (size_t)n; }
};

// Fills `movie` from the bytes; false with a reason ("not a movie file", "bad size", ...) for
// anything that is not a whole, well-formed file (the movie is then left empty).
bool ParseHostMovieFile(const uint8_t* data, size_t size, HostMovieFile& movie, std::string* error = nullptr);
// Reads and parses a file; false when it cannot be read or does not parse.
bool ReadHostMovieFile(const std::string& path, HostMovieFile& movie, std::string* error = nullptr);
// The bytes of a movie (tests and tools make their files with it); frames filled by `fill`
// (frame number, pixels) when given, else black.
std::vector<uint8_t> MakeHostMovieFile(int width, int height, int framesPerSecond, int frameCount,
                                       void (*fill)(int frame, uint8_t* pixels, int width, int height) = nullptr);
