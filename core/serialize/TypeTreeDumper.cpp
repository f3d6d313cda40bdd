/*
 * Prints serialized object data as indented text by walking a type tree and the bytes side by
 * side. A Walker keeps one read position that moves forward through the data; each node kind
 * consumes its bytes and adds a line, and alignment flags round the position up. The first failure
 * appends a message and stops the walk, and lines already written stay in the output. The dump
 * succeeds only if the walk ends exactly at the data's end.
 */
#include "core/serialize/TypeTreeDumper.h"

#include <cstring>

#include "foundation/StringUtils.h"

namespace
{
// Holds references to the caller's data and output text, so both must outlive it. Once m_Failed is
// set, Walk and Take do nothing more.
class Walker
{
public:
    Walker(const uint8_t* data, size_t size, EngineString& out, size_t maxElements)
        : m_Data(data), m_Size(size), m_Position(0), m_Failed(false), m_Out(out), m_MaxElements(maxElements)
    {
    }

    bool Failed() const { return m_Failed; }
    size_t Position() const { return m_Position; }

    // Picks the form by the node's shape and type name. The order matters: a string is also a node
    // around an array, and a reference also has ordinary children, so both are tested before the
    // general cases. With quiet set the bytes are consumed but no lines are printed.
    void Walk(const TypeTree& node, int depth, bool quiet)
    {
        if (m_Failed)
            return;
        const TypeTree* array = node.m_Children.size() == 1 && node.m_Children.front().m_IsArray
                                    ? &node.m_Children.front()
                                    : nullptr;
        if (node.m_Type == "string" && array != nullptr)
            WalkString(node, *array, depth, quiet);
        else if (BeginsWith(node.m_Type.c_str(), "PPtr<") && node.m_Children.size() == 2)
            WalkReference(node, depth, quiet);
        else if (array != nullptr)
        {
            WalkArray(node, *array, depth, quiet);
            // An "Array" marked aligned inside its field pads after its last element.
            if (array->m_MetaFlag & kMetaFlagAlignBytes)
                m_Position = (m_Position + 3) & ~(size_t)3;
        }
        else if (node.m_IsArray)
            WalkArray(node, node, depth, quiet);
        else if (node.m_Children.empty() && node.m_ByteSize == 0)
            Line(node, depth, quiet, "");
        else if (node.m_Children.empty())
            WalkLeaf(node, depth, quiet);
        else
        {
            Line(node, depth, quiet, "");
            for (const TypeTree& child : node.m_Children)
                Walk(child, depth + 1, quiet);
        }
        if (node.m_MetaFlag & kMetaFlagAlignBytes)
            m_Position = (m_Position + 3) & ~(size_t)3;
    }

    // Keeps just the first message, since later ones would follow from a position that no longer
    // means anything. It is written even when quiet is set.
    void Fail(const char* what)
    {
        if (!m_Failed)
            m_Out += FormatString("!! %s at byte %zu of %zu\n", what, m_Position, m_Size);
        m_Failed = true;
    }

private:
    bool Take(void* destination, size_t bytes)
    {
        // The position is compared with the size first because padding can carry it past the end,
        // and the unsigned subtraction would then wrap to a huge remainder.
        if (m_Failed || m_Position > m_Size || bytes > m_Size - m_Position)
        {
            Fail("data end before the fields do");
            return false;
        }
        std::memcpy(destination, m_Data + m_Position, bytes);
        m_Position += bytes;
        return true;
    }

    // Reads a 32-bit count and refuses it unless that many elements can fit, which bounds the
    // loops that follow. Three 4-byte elements need 12 bytes, so a count of 3 fails with 10 left.
    // The product is taken in 64 bits so that it cannot overflow.
    bool ReadCount(int32_t& count, size_t elementBytes)
    {
        if (!Take(&count, 4))
            return false;
        size_t remaining = m_Size - m_Position;
        if (count < 0 || (uint64_t)count * (elementBytes > 0 ? elementBytes : 1) > remaining)
        {
            Fail(FormatString("element count %d cannot fit", count).c_str());
            return false;
        }
        return true;
    }

    void Line(const TypeTree& node, int depth, bool quiet, const EngineString& tail)
    {
        if (quiet)
            return;
        m_Out.append((size_t)depth * 2, ' ');
        m_Out += node.m_Name.c_str();
        m_Out += " (";
        m_Out += node.m_Type.c_str();
        m_Out += ")";
        m_Out += tail;
        m_Out += "\n";
    }

    void WalkString(const TypeTree& node, const TypeTree& array, int depth, bool quiet)
    {
        int32_t length;
        if (!ReadCount(length, 1))
            return;
        EngineString text = " = \"";
        for (int32_t i = 0; i < length; ++i)
        {
            // Read without Take, because ReadCount has already shown that the length fits in the
            // remaining data.
            char c = (char)m_Data[m_Position + (size_t)i];
            if (c == '"' || c == '\\')
                text += '\\';
            // Control characters are printed as escapes, a newline as \x0a; bytes from 128 up pass
            // through unchanged.
            if ((unsigned char)c < 32)
                text += FormatString("\\x%02x", (unsigned char)c);
            else
                text += c;
        }
        text += "\"";
        m_Position += (size_t)length;
        Line(node, depth, quiet, text);
        if (array.m_MetaFlag & kMetaFlagAlignBytes)
            m_Position = (m_Position + 3) & ~(size_t)3;
    }

    void WalkReference(const TypeTree& node, int depth, bool quiet)
    {
        // Takes two 32-bit words whatever the two children describe; they are not walked.
        int32_t fileID, pathID;
        if (!Take(&fileID, 4) || !Take(&pathID, 4))
            return;
        Line(node, depth, quiet, FormatString(" = {%d, %d}", fileID, pathID));
    }

    void WalkArray(const TypeTree& node, const TypeTree& array, int depth, bool quiet)
    {
        if (array.m_Children.size() != 2)
        {
            Fail("array without element description");
            return;
        }
        // An array node has two children, the count and the element description, and the latter
        // comes last.
        const TypeTree& element = array.m_Children.back();
        int32_t count;
        // Elements without a fixed size count as at least one byte each, so the count still cannot
        // exceed the bytes left.
        const size_t elementBytes = element.m_ByteSize > 0 ? (size_t)element.m_ByteSize : 1;
        if (!ReadCount(count, elementBytes))
            return;
        if (element.m_Children.empty() && element.m_ByteSize == 1)
        {
            // Bytes: one line of hexadecimal.
            EngineString text = FormatString(" [%d]", count);
            size_t shown = (size_t)count < m_MaxElements ? (size_t)count : m_MaxElements;
            if (shown > 0)
                text += " = " + BytesToHexString(m_Data + m_Position, shown);
            if (shown < (size_t)count)
                text += " ...";
            // Skips the whole run, including bytes left out of the output, and pads once after it
            // rather than after each byte.
            m_Position += (size_t)count;
            Line(node, depth, quiet, text);
            if (element.m_MetaFlag & kMetaFlagAlignBytes)
                m_Position = (m_Position + 3) & ~(size_t)3;
            return;
        }
        Line(node, depth, quiet, FormatString(" [%d]", count));
        // Elements past the limit are still walked, quietly, because the position of what follows
        // depends on their sizes. With 5 elements and a limit of 2, two are printed, followed by
        // "... 3 more".
        for (int32_t i = 0; i < count && !m_Failed; ++i)
            Walk(element, depth + 1, quiet || (size_t)i >= m_MaxElements);
        if (!quiet && (size_t)count > m_MaxElements)
        {
            m_Out.append((size_t)(depth + 1) * 2, ' ');
            m_Out += FormatString("... %zu more\n", (size_t)count - m_MaxElements);
        }
    }

    void WalkLeaf(const TypeTree& node, int depth, bool quiet)
    {
        const TypeTreeString& type = node.m_Type;
        EngineString value;
        uint8_t bytes[8] = {};
        // Keeps the read within the 8-byte buffer and also rejects -1, the byte size of a node
        // that was never given one.
        if (node.m_ByteSize <= 0 || node.m_ByteSize > 8)
        {
            Fail("field of unknown size");
            return;
        }
        if (!Take(bytes, (size_t)node.m_ByteSize))
            return;
        if (type == "bool")
            value = bytes[0] != 0 ? "true" : "false";
        else if (type == "UInt8")
            value = FormatString("%u", bytes[0]);
        else if (type == "char")
            value = FormatString("%d", (int)(int8_t)bytes[0]);
        else if (type == "SInt16")
        {
            // Values are copied out of the buffer in host byte order, so the data are taken to be
            // in that order too.
            int16_t v;
            std::memcpy(&v, bytes, 2);
            value = FormatString("%d", v);
        }
        else if (type == "UInt16")
        {
            uint16_t v;
            std::memcpy(&v, bytes, 2);
            value = FormatString("%u", v);
        }
        else if (type == "int")
        {
            int32_t v;
            std::memcpy(&v, bytes, 4);
            value = FormatString("%d", v);
        }
        else if (type == "unsigned int")
        {
            uint32_t v;
            std::memcpy(&v, bytes, 4);
            value = FormatString("%u", v);
        }
        else if (type == "float")
        {
            float v;
            std::memcpy(&v, bytes, 4);
            // Nine significant digits are enough to tell any two floats apart; doubles need the 17
            // used below.
            value = FormatString("%.9g", v);
        }
        else if (type == "UInt64")
        {
            uint64_t v;
            std::memcpy(&v, bytes, 8);
            value = FormatString("%llu", (unsigned long long)v);
        }
        else if (type == "double")
        {
            double v;
            std::memcpy(&v, bytes, 8);
            value = FormatString("%.17g", v);
        }
        else
            value = "0x" + BytesToHexString(bytes, (size_t)node.m_ByteSize);
        Line(node, depth, quiet, " = " + value);
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Failed;
    EngineString& m_Out;
    size_t m_MaxElements;
};
}

bool DumpTypeTreeData(const TypeTree& tree, const uint8_t* data, size_t size, EngineString& out, size_t maxElements)
{
    Walker walker(data, size, out, maxElements);
    walker.Walk(tree, 0, false);
    if (walker.Failed())
        return false;
    // Leftover bytes mean that the tree and the data disagree, even though each field could be
    // read.
    if (walker.Position() != size)
    {
        walker.Fail("bytes left after the last field");
        return false;
    }
    return true;
}
