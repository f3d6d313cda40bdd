#pragma once

#include <cstdint>
#include <vector>

// Turns an indexed triangle list into one triangle strip: edge adjacency of the triangles, strips
// grown greedily from the least connected triangles (each tried in its three directions, forward
// and backward), every strip's winding kept, and all strips joined into one with degenerate
// triangles between them. Indices are 32-bit values; no vertex data is read.
class TriangleStripper
{
public:
    // Builds the adjacency of `faceCount` triangles. False when an edge is shared by more than
    // two triangles.
    bool Init(const uint32_t* indices, uint32_t faceCount);
    // The single joined strip; false when Init did not succeed.
    bool Compute(std::vector<uint32_t>& strip);

private:
    struct Face
    {
        uint32_t v[3];
        // Per edge (v0 v1), (v0 v2), (v1 v2): kNone at a boundary, else the neighbour's face
        // index in bits 0-29 and the number of the shared edge within the neighbour in bits 30-31.
        uint32_t link[3];
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kFaceMask = 0x3FFFFFFFu;

    uint32_t Track(uint32_t face, uint32_t oldest, uint32_t middle, int parity, uint32_t* strip, uint32_t* faces,
                   std::vector<uint8_t>& tags) const;
    uint32_t BestStrip(uint32_t face);
    void ConnectAllStrips(std::vector<uint32_t>& joined) const;

    std::vector<Face> m_Faces;
    std::vector<uint8_t> m_Done;
    // Every strip's indices one after another, and each strip's length.
    std::vector<uint32_t> m_StripIndices;
    std::vector<uint32_t> m_StripLengths;
    // Scratch buffers of one run: a strip and a face list per direction, and the tags' copy.
    std::vector<uint32_t> m_Strips[3];
    std::vector<uint32_t> m_StripFaces[3];
    std::vector<uint8_t> m_Tags;
    bool m_Ready = false;
};
