#pragma once

#include <cstdint>
#include <vector>

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/shader/ShaderParser.h"
#include "gfx/shader/ThreadSharedObject.h"

class GpuProgram;
class GpuProgramParameters;
struct PropertyNamesSet;

namespace Glimmer
{
class PropertySheet;
}

namespace Glimmer
{
// One built program variant: its device program, one parameter set per fog mode (or one shared by
// all four), and the vertex channels it reads.
class SubProgram
{
public:
    SubProgram();
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    void ResetParameters(bool perFogMode);
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParameters& GetParameters(int fogMode = 0) const { return *m_Parameters[fogMode & 3]; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    bool IsSupported() const;

private:
    friend SubProgram* BuildSubProgram(const ParserSubProgram&, ShaderErrors&, PropertyNamesSet*);
    void FreeParameters();
    GpuProgramParameters* m_Parameters[4];
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram;
};

// The variants of one program slot, each with the keyword mask it was compiled for; at draw time
// the variant that best matches the enabled keywords is chosen.
class Program : public ThreadSharedObject
{
public:
    explicit Program(int capacity);
    ~Program() override;

    void AddSubProgram(SubProgram* subProgram, uint32_t maskLow, uint32_t maskHigh);
    SubProgram* GetMatchingSubProgram(uint64_t enabledKeywords);
    SubProgram* GetMatchingSubProgram();
    bool IsSupported() const { return m_HadSubPrograms && !m_HadUnsupported; }
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    // The vertex sources the variants read; also refreshes UsesShadowKeywords.
    uint32_t GetChannelMask();
    // For a pass with a fragment set and no vertex set: coordinates for each variant's texture
    // parameters.
    void BindTextureCoordinates(ChannelAssigns& channels, const PropertySheet* sheet);
    int GetCount() const { return (int)m_SubPrograms.size(); }
    SubProgram* GetSubProgram(int i) const { return m_SubPrograms[i]; }
    uint64_t GetKeywordMask(int i) const { return m_KeywordMasks[i]; }
    bool HadUnsupported() const { return m_HadUnsupported; }
    bool HadSubPrograms() const { return m_HadSubPrograms; }
    // Number of times a choice was scored (the choice is cached per keyword set).
    int GetScoringCount() const { return m_ScoringCount; }

private:
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<uint64_t> m_KeywordMasks;
    uint64_t m_LastKeywords = 0;
    int m_LastIndex = -1;
    bool m_HadSubPrograms = false;
    bool m_HadUnsupported = false;
    bool m_UsesShadowKeywords = false;
    int m_ScoringCount = 0;
};

// Builds the program set of one slot (reference 1 for the caller).
Program* BuildProgram(const ParserSubProgramList& variants, ShaderErrors& errors,
                      PropertyNamesSet* usedProperties);
SubProgram* BuildSubProgram(const ParserSubProgram& variant, ShaderErrors& errors,
                            PropertyNamesSet* usedProperties);
}
