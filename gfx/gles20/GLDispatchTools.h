#pragma once

#include <string>
#include <vector>

#include "gfx/gles20/GLDispatch.h"

// Tools over the GL dispatch table for tests and benchmarks. Main thread only; none of them is
// used by the engine itself (the app shell's frame statistics count GL calls with a recorder
// while they are on).

// Counts every GL call made while it is installed. Installing swaps each non-null entry of `gGL`
// for a counting thunk that forwards to the entry it replaced; destruction puts the replaced
// entries back. Recorders nest: one made while another lives counts the same calls from its own
// start, and the table goes back when the last of them goes, in any order. Entries changed by a
// test while a recorder is installed are overwritten when the last one is removed.
class GLCallRecorder
{
public:
    // `keepSequence`: also remember the order of calls (allocates; off for benchmarks).
    explicit GLCallRecorder(bool keepSequence = true);
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // Calls since construction or the last Reset.
    int Total() const { return m_Total; }
    // Calls of one function by its GL name ("glBindTexture"); 0 for unknown names.
    int Count(const char* glName) const;
    // The function indices in call order (empty without keepSequence).
    const std::vector<int>& Sequence() const { return m_Sequence; }
    // The GL names in call order, joined by spaces ("glEnable glBlendFuncSeparate").
    std::string SequenceText() const;
    void Reset();

    // The table as it was before the recorder was installed; calls through it are not counted.
    static const GLDispatchTable& Forward();

    // Used by the thunks.
    static void Record(int index);

private:
    int m_Total;
    int m_Counts[kGLFunctionCount];
    bool m_KeepSequence;
    std::vector<int> m_Sequence;
    GLCallRecorder* m_Outer;  // the recorder that was newest when this one was made
};

// Makes glGetString answer `value` for `name` (GL_RENDERER, GL_VENDOR, GL_VERSION or
// GL_EXTENSIONS) while the object lives; other names still reach the driver. A null value makes
// the query answer null, as a failing driver would. Overrides nest; each restores what it replaced.
// The value is not copied: it must outlive the override.
class ScopedGLStringOverride
{
public:
    ScopedGLStringOverride(GLenum name, const char* value);
    ~ScopedGLStringOverride();
    ScopedGLStringOverride(const ScopedGLStringOverride&) = delete;
    ScopedGLStringOverride& operator=(const ScopedGLStringOverride&) = delete;

private:
    int m_Slot;
    bool m_HadOverride;
    const char* m_PreviousValue;
    decltype(gGL.GetString) m_PreviousEntry;
};
