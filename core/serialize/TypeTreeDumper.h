#pragma once

#include <cstddef>
#include <cstdint>

#include "core/serialize/TypeTree.h"
#include "foundation/EngineString.h"

// Lists an object's binary data field by field as its type tree describes them, for people
// debugging data (the dump tool) and for tests that check a tree against the bytes its walk
// writes. One line per field: "<name> (<type>) = <value>", containers as "<name> (<type>) [count]"
// followed by their elements (at most maxElements listed, the rest read silently), structures as
// "<name> (<type>)" followed by their fields; each level indented by two spaces more. Strings
// print as quoted text, references as {m_FileID, m_PathID}, byte blocks as hexadecimal.
//
// The data must start at a multiple of 4 of its stream (as every object in a serialized file
// does), so alignment points fall where the reader puts them. Returns false, with a line saying
// so, when the data end before the tree does, a count cannot fit, or bytes are left over.
bool DumpTypeTreeData(const TypeTree& tree, const uint8_t* data, size_t size, EngineString& out,
                      size_t maxElements = 32);
