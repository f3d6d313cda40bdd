#pragma once

#include <cstdint>

#include "foundation/MemoryLabel.h"

// A reference-counted name string in one pointer-sized word: either a pointer into the table of
// common strings (never freed), or a tagged pointer (low bit set) to the characters of a counted
// heap copy that all copies share. The text is read-only and lives as long as some holder keeps
// it. The common strings are the empty text and "TextMesh"; their table exists between the
// runtime start and stop callbacks, and outside that time every non-empty text becomes a heap
// copy. Copies and releases may happen on any thread (the count is atomic); one SharedString object
// is not itself safe to change from two threads at once.
class SharedString
{
public:
    // The empty text.
    SharedString();
    SharedString(const char* text, MemoryLabel label);
    SharedString(const SharedString& other);
    SharedString& operator=(const SharedString& other);
    ~SharedString();

    // Releases the current text, then takes `text`: a common string is pointed at and allocates
    // nothing; any other text is copied into one block under `label`. Null counts as the empty
    // text. Should the allocation fail the value is the empty text.
    void Assign(const char* text, MemoryLabel label);
    // Shares the other value (adds one holder of a heap copy).
    void CopyFrom(const SharedString& other);
    // Releases and becomes the empty text.
    void Reset();

    // Valid while this value holds the text.
    const char* c_str() const { return (const char*)(m_Word & ~(uintptr_t)1); }
    // True when the text is a counted heap copy rather than a common string.
    bool IsHeapCopy() const { return (m_Word & 1) != 0; }

private:
    void Release();

    uintptr_t m_Word;
};

