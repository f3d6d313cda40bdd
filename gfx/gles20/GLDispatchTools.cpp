/*
 * Counts GL calls and answers faked driver strings by swapping entries of gGL. While a recorder
 * lives, a call lands in a thunk that reports its index to Record, which adds it to each live
 * recorder from newest to oldest, and then goes on through the saved table g_Forward. String
 * overrides replace only GetString and keep their values in one slot per name, so undoing one
 * means putting back both the slot and the table entry.
 */
#include "gfx/gles20/GLDispatchTools.h"

#include <cstring>
#include <string>

#include "foundation/Log.h"

namespace
{
GLCallRecorder* g_Recorder = nullptr;
GLDispatchTable g_Forward;

// A thunk per table entry: count, then call the entry that was replaced.
template <int Index, typename F, F GLDispatchTable::*Member>
struct CountingThunk;

// Takes the return and parameter types from the pointer type of the table member, so each thunk
// has the exact signature of its entry. Index and member are template arguments, which lets the
// thunk be a plain function without captured state.
template <int Index, typename R, typename... A, R (*GLDispatchTable::*Member)(A...)>
struct CountingThunk<Index, R (*)(A...), Member>
{
    static R Call(A... args)
    {
        GLCallRecorder::Record(Index);
        return (g_Forward.*Member)(args...);
    }
};

void InstallThunks()
{
// Null entries are skipped, so an absent extension still reads as absent while calls are counted.
#define QUARN_GL_INSTALL_CORE(name)                                                                       \
    if (gGL.name)                                                                                         \
        gGL.name = &CountingThunk<kGLFn_##name, decltype(GLDispatchTable::name), &GLDispatchTable::name>::Call;
#define QUARN_GL_INSTALL_EXTENSION(name, type) QUARN_GL_INSTALL_CORE(name)
    QUARN_GL_CORE_FUNCTIONS(QUARN_GL_INSTALL_CORE)
    QUARN_GL_EXTENSION_FUNCTIONS(QUARN_GL_INSTALL_EXTENSION)
#undef QUARN_GL_INSTALL_CORE
#undef QUARN_GL_INSTALL_EXTENSION
}

// String overrides: one slot per queried name.
const GLenum kOverridableNames[4] = {GL_RENDERER, GL_VENDOR, GL_VERSION, GL_EXTENSIONS};
bool g_HasOverride[4];
const char* g_OverrideValue[4];
decltype(gGL.GetString) g_DriverGetString = nullptr;

const GLubyte* GL_APIENTRY OverridingGetString(GLenum name)
{
    for (int i = 0; i < 4; ++i)
        if (kOverridableNames[i] == name && g_HasOverride[i])
            return reinterpret_cast<const GLubyte*>(g_OverrideValue[i]);
    return g_DriverGetString(name);
}
}

GLCallRecorder::GLCallRecorder(bool keepSequence) : m_Total(0), m_KeepSequence(keepSequence), m_Outer(g_Recorder)
{
    std::memset(m_Counts, 0, sizeof(m_Counts));
    // The first recorder installs the thunks over the driver's table; one made while it lives
    // counts through the same thunks (installing them again would make them forward to themselves).
    if (g_Recorder == nullptr)
    {
        g_Forward = gGL;
        InstallThunks();
    }
    g_Recorder = this;
}

GLCallRecorder::~GLCallRecorder()
{
    // Walks the links instead of the recorders: removing the newest updates g_Recorder and
    // removing an older one updates its neighbour's m_Outer, both by the same assignment.
    GLCallRecorder** link = &g_Recorder;
    while (*link != nullptr && *link != this)
        link = &(*link)->m_Outer;
    if (*link == this)
        *link = m_Outer;
    if (g_Recorder == nullptr)
        gGL = g_Forward;
}

void GLCallRecorder::Record(int index)
{
    for (GLCallRecorder* r = g_Recorder; r != nullptr; r = r->m_Outer)
    {
        ++r->m_Total;
        ++r->m_Counts[index];
        if (r->m_KeepSequence)
            r->m_Sequence.push_back(index);
    }
}

int GLCallRecorder::Count(const char* glName) const
{
    int index = FindGLFunctionIndex(glName);
    return index < 0 ? 0 : m_Counts[index];
}

std::string GLCallRecorder::SequenceText() const
{
    std::string text;
    for (int index : m_Sequence)
    {
        if (!text.empty())
            text += ' ';
        text += GetGLFunctionName(index);
    }
    return text;
}

void GLCallRecorder::Reset()
{
    m_Total = 0;
    std::memset(m_Counts, 0, sizeof(m_Counts));
    m_Sequence.clear();
}

const GLDispatchTable& GLCallRecorder::Forward()
{
    return g_Recorder ? g_Forward : gGL;
}

ScopedGLStringOverride::ScopedGLStringOverride(GLenum name, const char* value) : m_Slot(-1), m_HadOverride(false),
    m_PreviousValue(nullptr), m_PreviousEntry(gGL.GetString)
{
    for (int i = 0; i < 4; ++i)
        if (kOverridableNames[i] == name)
            m_Slot = i;
    QUARN_ASSERT_MSG(m_Slot >= 0, "only GL_RENDERER, GL_VENDOR, GL_VERSION and GL_EXTENSIONS can be overridden");
    if (m_Slot < 0)
        return;
    m_HadOverride = g_HasOverride[m_Slot];
    m_PreviousValue = g_OverrideValue[m_Slot];
    g_HasOverride[m_Slot] = true;
    g_OverrideValue[m_Slot] = value;
    // A nested override finds the entry already replaced and changes only its slot. Saving the
    // entry again would make g_DriverGetString point at OverridingGetString, which would then call
    // itself without end.
    if (gGL.GetString != &OverridingGetString)
    {
        g_DriverGetString = gGL.GetString;
        gGL.GetString = &OverridingGetString;
    }
}

ScopedGLStringOverride::~ScopedGLStringOverride()
{
    if (m_Slot < 0)
        return;
    g_HasOverride[m_Slot] = m_HadOverride;
    g_OverrideValue[m_Slot] = m_PreviousValue;
    gGL.GetString = m_PreviousEntry;
}
