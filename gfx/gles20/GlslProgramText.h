#pragma once

#include <string>

// Text work on "!!GLES" program texts, apart from GL: splitting one text into its vertex and
// fragment sources, and the default precision of a fragment source. Accepts arbitrary bytes.

// The body of "#ifdef <section>" up to its matching "#endif" (nested #if directives stay inside)
// is returned and removed from `text` together with both directives (the "#endif" and the one
// character after it). No such block, or no matching #endif: an empty body and `text` unchanged.
std::string ExtractGlslSection(std::string& text, const char* section);

// Vertex source = shared text + vertex body; fragment source = shared text + fragment body (the
// vertex block is taken out first, then the fragment block from what remains).
void SplitGlslProgramText(const std::string& text, std::string& vertexSource, std::string& fragmentSource);

// The fragment source with "precision highp float;\n" (highp) or "precision mediump float;\n"
// inserted after its leading white space and directive lines.
std::string InsertFragmentPrecision(const std::string& fragmentSource, bool highp);
