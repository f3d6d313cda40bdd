/*
 * Cuts a combined GLSL text into one source per stage and adds a default float precision to
 * fragment sources. The splitter relies on the extractor removing each block it returns, so what
 * remains after two calls is the shared text.
 */
#include "gfx/gles20/GlslProgramText.h"

#include "foundation/GlslFogPatch.h"

std::string ExtractGlslSection(std::string& text, const char* section)
{
    const std::string marker = std::string("#ifdef ") + section;
    const size_t open = text.find(marker);
    if (open == std::string::npos)
        return std::string();
    const size_t bodyStart = open + marker.size();
    size_t p = bodyStart;
    int depth = 1;
    size_t endif = std::string::npos;
    // Each pass handles whichever comes first, an opening "#if" (also "#ifdef" and "#ifndef") or
    // an "#endif". With one nested block, depth runs 1, 2, 1, 0, and endif is left at the outer
    // directive.
    while (depth > 0)
    {
        endif = text.find("#endif", p);
        if (endif == std::string::npos)
            return std::string();
        const size_t nestedIf = text.find("#if", p);
        if (nestedIf != std::string::npos && nestedIf < endif)
        {
            ++depth;
            p = nestedIf + 1;
        }
        else
        {
            --depth;
            p = endif + 1;
        }
    }
    std::string body = text.substr(bodyStart, endif - bodyStart);
    // Seven is the six characters of "#endif" plus one; the clamp covers a text ending right
    // there.
    const size_t rest = endif + 7 < text.size() ? endif + 7 : text.size();
    text = text.substr(0, open) + text.substr(rest);
    return body;
}

void SplitGlslProgramText(const std::string& text, std::string& vertexSource, std::string& fragmentSource)
{
    std::string shared = text;
    const std::string vertex = ExtractGlslSection(shared, "VERTEX");
    const std::string fragment = ExtractGlslSection(shared, "FRAGMENT");
    vertexSource = shared + vertex;
    fragmentSource = shared + fragment;
}

std::string InsertFragmentPrecision(const std::string& fragmentSource, bool highp)
{
    std::string out = fragmentSource;
    // GLSL ES wants #version and #extension ahead of other code, hence no insertion at offset 0.
    out.insert(SkipPreprocessorLines(out, 0), highp ? "precision highp float;\n" : "precision mediump float;\n");
    return out;
}
