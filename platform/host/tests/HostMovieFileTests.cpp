/*
 * Builds one small movie in memory, checks that it parses, then damages a copy in one way at a
 * time and checks that each is refused with the expected reason and an emptied result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/HostMovieFile.h"

TEST(HostMovieFile, AWholeFileParsesAndEveryDamagedOneIsRefusedEmpty)
{
    const std::vector<uint8_t> good = MakeHostMovieFile(3, 2, 2, 4, [](int frame, uint8_t* pixels, int w, int h) {
        std::memset(pixels, frame + 1, (size_t)w * h * 4);
    });
    HostMovieFile movie;
    ASSERT_TRUE(ParseHostMovieFile(good.data(), good.size(), movie));
    EXPECT_EQ(movie.width, 3);
    EXPECT_EQ(movie.frameCount, 4);
    // Four frames at 2 per second last 4 / 2 = 2.0 seconds; frame 3 is filled with 3 + 1, so its
    // first byte is 4.
    EXPECT_DOUBLE_EQ(movie.Duration(), 2.0);
    EXPECT_EQ(movie.Frame(3)[0], 4);

    struct Case
    {
        const char* what;
        size_t offset;  // byte changed to 0xff (SIZE_MAX: cut the last byte; SIZE_MAX - 1: add one)
        const char* reason;
    };
    const Case cases[] = {{"magic", 0, "not a movie file"},
                          {"width", 7, "bad size"},
                          {"frame rate", 12, "bad frame rate"},
                          {"frame count", 19, "bad frame count"},
                          {"cut", SIZE_MAX, "truncated or trailing data"},
                          {"trailing", SIZE_MAX - 1, "truncated or trailing data"}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = good;
        if (c.offset == SIZE_MAX)
            bad.pop_back();
        else if (c.offset == SIZE_MAX - 1)
            bad.push_back(0);
        else
            bad[c.offset] = 0xff;
        std::string error;
        // Starts as a copy of the good movie, so zero frames and empty bytes prove that the failed
        // parse cleared what was there.
        HostMovieFile parsed = movie;
        EXPECT_FALSE(ParseHostMovieFile(bad.data(), bad.size(), parsed, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_EQ(parsed.frameCount, 0) << c.what;
        EXPECT_TRUE(parsed.bytes.empty()) << c.what;
    }
}
