#pragma once

class Mesh;
class TextLayout;

// Writes the layout into the mesh: its vertices (positions, colours, first texture coordinates;
// layout space, y down), one triangle sub-mesh per material index list. The mesh's earlier
// contents are replaced.
void WriteTextLayoutToMesh(const TextLayout& layout, Mesh& mesh);
