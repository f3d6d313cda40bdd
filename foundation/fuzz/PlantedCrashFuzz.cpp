// A fuzz target that fails on purpose, for the fuzz stage's own checks (checks.FuzzCrashIsReported):
// the one-byte input "Q", which is in its seed corpus, reads past the end of a heap block, so the
// address sanitizer reports it and the run fails with a crash input left behind. It has no fuzz
// entry of its own and never runs in the fuzz stage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size != 1 || data[0] != 'Q')
        return 0;
    char* block = static_cast<char*>(std::malloc(size));
    std::memcpy(block, data, size);
    // One byte past the block: the index comes from the input, so no compiler sees it coming.
    volatile char past = block[size + data[0] - 'Q'];
    std::free(block);
    return past == 'Q';
}
