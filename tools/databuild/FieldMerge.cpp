/*
 * Produces an object's serialized bytes by walking its type tree over a default byte stream and a
 * YAML mapping together: where the mapping gives a value, that value is written, elsewhere the
 * default bytes are copied. Merge resets the error state and starts at the root structure; from
 * there Walk picks a handler by the node's shape, and structures and arrays come back to Walk for
 * their children. The read position and the output advance separately, since replaced strings and
 * arrays change length, so a handler must read past the default it replaces. A Source with null
 * data supplies zeros, and a null output means read without writing. A handler that fails stores
 * its message through Fail, and the false it returns ends the whole walk.
 */
#include "tools/databuild/FieldMerge.h"

#include "tools/databuild/SourceValues.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace
{
// Hides the node's own IsDefined, which is true for a null. Here a null counts as not given, so a
// plain field, string, array or structure written as `~` keeps its default. References and colours
// test IsSourceNull as well, because a written null means something for them.
bool IsDefined(const YAML::Node& node)
{
    return node.IsDefined() && !node.IsNull();
}

// Whether the source gives the node: a null of the source's own ("~", or a key without a value)
// has a place in the text, the walk's own "no value" (YAML::Node()) has none.
bool IsSourceNull(const YAML::Node& node)
{
    return node.IsDefined() && node.IsNull() && node.Mark().line >= 0;
}

// A null `out` turns the write into nothing, so the same walk can serve to skip default data that
// is being replaced.
void Append(std::vector<uint8_t>* out, const void* bytes, size_t size)
{
    if (out != nullptr)
        out->insert(out->end(), (const uint8_t*)bytes, (const uint8_t*)bytes + size);
}

// Pads with zeros to the next multiple of four, counted from the start of `out`: 5 bytes become 8,
// and 8 stay 8. Aligning twice in a row is therefore harmless, which happens when an array node
// and its parent both carry the flag.
void AlignOut(std::vector<uint8_t>* out)
{
    if (out != nullptr)
        out->resize((out->size() + 3) & ~(size_t)3, 0);
}

// Can move the position past the end of the data, for example from 10 to 12 in a 10-byte stream.
// Take and the final size check in Merge catch that.
void AlignSource(size_t& position)
{
    position = (position + 3) & ~(size_t)3;
}

// Finds the array node inside a container node: a sole child marked as an array. Null for every
// other shape, including a node that is itself the array, which Walk handles separately.
const TypeTree* MergeArrayChild(const TypeTree& node)
{
    if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
        return &node.m_Children.front();
    return nullptr;
}

bool BeginsWith(const TypeTreeString& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Integer limits per leaf type name; false for types that are not integers.
bool IntegerRange(const TypeTreeString& type, long double& low, long double& high)
{
    struct Range
    {
        const char* type;
        long double low, high;
    };
    static const Range kRanges[] = {
        {"UInt8", 0, 255},
        {"char", -128, 127},
        {"SInt8", -128, 127},
        {"SInt16", -32768, 32767},
        {"UInt16", 0, 65535},
        {"int", -2147483648.0L, 2147483647.0L},
        {"SInt32", -2147483648.0L, 2147483647.0L},
        {"unsigned int", 0, 4294967295.0L},
        {"UInt32", 0, 4294967295.0L},
        {"SInt64", -9223372036854775808.0L, 9223372036854775807.0L},
        {"UInt64", 0, 18446744073709551615.0L},
    };
    for (const Range& range : kRanges)
        if (type == range.type)
        {
            low = range.low;
            high = range.high;
            return true;
        }
    return false;
}
}

namespace
{
// The two layouts of a "ColorRGBA" node: four float channels r g b a, or one 32-bit word "rgba"
// holding the bytes r g b a in memory order (red in the lowest byte).
enum class ColorLayout
{
    kNone,
    kFloats,
    kPacked,
};

// Checks the children as well as the type name, since WalkColorText writes raw bytes that must
// match the layout exactly. A "ColorRGBA" of another shape gives kNone and is walked like any
// other node.
ColorLayout ColorLayoutOf(const TypeTree& node)
{
    if (node.m_Type != "ColorRGBA")
        return ColorLayout::kNone;
    const auto leaf = [](const TypeTree& child, const char* name, int size) {
        return child.m_Children.empty() && child.m_Name == name && child.m_ByteSize == size;
    };
    std::vector<const TypeTree*> c;
    for (const TypeTree& child : node.m_Children)
        c.push_back(&child);
    if (c.size() == 4 && leaf(*c[0], "r", 4) && leaf(*c[1], "g", 4) && leaf(*c[2], "b", 4) && leaf(*c[3], "a", 4) &&
        c[0]->m_Type == "float")
        return ColorLayout::kFloats;
    if (c.size() == 1 && leaf(*c[0], "rgba", 4))
        return ColorLayout::kPacked;
    return ColorLayout::kNone;
}
}

bool FieldMerge::Merge(const TypeTree& root, const uint8_t* defaults, size_t defaultSize, const YAML::Node& fields,
                       std::vector<uint8_t>& out)
{
    return Merge(root, defaults, defaultSize, fields, YAML::Node(), out);
}

// `added` is a second mapping of top-level fields that takes precedence over `fields`. `defaults`
// may be null, which starts everything from zero; it must not point into `out`, which is cleared
// before the walk reads. `out` is complete only when this returns true: after a failure it may
// hold the part written so far.
bool FieldMerge::Merge(const TypeTree& root, const uint8_t* defaults, size_t defaultSize, const YAML::Node& fields,
                       const YAML::Node& added, std::vector<uint8_t>& out)
{
    m_Error.clear();
    m_ErrorDetail.clear();
    m_ErrorLine = 0;
    m_LastLine = 0;
    m_FieldLine = 0;
    out.clear();
    Source source{defaults, defaultSize, 0};
    if (IsDefined(fields) && !fields.IsMap())
        return Fail(fields, root.m_Type.c_str(), "expected a mapping of field names");
    if (IsDefined(added) && !added.IsMap())
        return Fail(added, root.m_Type.c_str(), "expected a mapping of field names");
    // The root goes straight to WalkStructure, because Walk has no way to pass `added` on. The
    // alignment Walk would do after a node is therefore done here for the root.
    if (!WalkStructure(root, source, fields, &out, "", added))
        return false;
    if (root.m_MetaFlag & kMetaFlagAlignBytes)
    {
        AlignSource(source.position);
        AlignOut(&out);
    }
    // The walk must end exactly at the end of the default data. Leftover bytes mean that data and
    // tree disagree, so values may have been read from the wrong places; a tree that uses 12 of 16
    // bytes is refused.
    if (defaults != nullptr && source.position != defaultSize)
        return Fail(fields, root.m_Type.c_str(), "default data longer than the type tree");
    return true;
}

// Always returns false, so callers can write `return Fail(...)`. A node without a place in the
// text, such as an absent value, is reported at the last source line walked. IsDefined is tested
// first because Mark throws on the invalid node that a lookup of a missing key returns.
bool FieldMerge::Fail(const YAML::Node& at, const std::string& path, const std::string& what)
{
    int line = m_LastLine;
    // yaml-cpp counts lines from 0 and uses -1 for no place; messages count from 1.
    if (at.IsDefined() && at.Mark().line >= 0)
        line = at.Mark().line + 1;
    m_ErrorLine = line;
    m_ErrorDetail = (path.empty() ? std::string("(object)") : path) + ": " + what;
    m_Error = "line " + std::to_string(line) + ": " + m_ErrorDetail;
    return false;
}

bool FieldMerge::Take(Source& source, void* destination, size_t bytes, const std::string& path)
{
    if (source.data == nullptr)
    {
        std::memset(destination, 0, bytes);
        return true;
    }
    // The position is compared first because alignment may have put it past the end, where the
    // unsigned subtraction would wrap to a huge number and let the read through.
    if (source.position > source.size || bytes > source.size - source.position)
        return Fail(YAML::Node(), path, "default data end before the type tree does");
    std::memcpy(destination, source.data + source.position, bytes);
    source.position += bytes;
    return true;
}

// Handles one node of any shape and leaves both streams just behind it, padding included. The
// order of the tests matters: a string also has an array child, and a reference or a colour would
// otherwise pass as an ordinary structure.
bool FieldMerge::Walk(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out,
                      const std::string& path)
{
    // Remembered for failures that have no node of their own, such as default data ending early.
    if (value.IsDefined() && value.Mark().line >= 0)
        m_LastLine = value.Mark().line + 1;

    bool ok;
    const TypeTree* array = MergeArrayChild(node);
    const ColorLayout color = ColorLayoutOf(node);
    // A colour given as text, or given nothing in the source (a null node of the source's own, which
    // has a place in it; the walk's "no value" nodes have none).
    const bool sourceNull = IsSourceNull(value);
    // Packed colours also take `{rgba: "#FF8000"}`. A mapping whose `rgba` does not start with
    // `#`, such as `{rgba: 255}`, falls through to WalkStructure and is read as an integer. The
    // skipping walk in WalkColorText passes a node without a place, so it cannot land in this
    // branch again.
    if (color != ColorLayout::kNone &&
        (sourceNull ||
         (IsDefined(value) &&
          (value.IsScalar() || (color == ColorLayout::kPacked && value.IsMap() && value.size() == 1 &&
                                value["rgba"].IsDefined() && value["rgba"].IsScalar() &&
                                value["rgba"].Scalar().compare(0, 1, "#") == 0)))))
        ok = WalkColorText(node, color == ColorLayout::kPacked, source, value, out, path);
    else if (node.m_Type == "string" && array != nullptr)
        ok = WalkString(node, *array, source, value, out, path);
    else if (BeginsWith(node.m_Type, "PPtr<") && node.m_Children.size() == 2)
        ok = WalkReference(node, source, value, out, path);
    else if (array != nullptr)
        ok = WalkArray(node, *array, source, value, out, path);
    else if (node.m_IsArray)
        ok = WalkArray(node, node, source, value, out, path);
    else if (node.m_Children.empty() && node.m_ByteSize == 0)
        ok = !IsDefined(value) || Fail(value, path, "field holds no value");
    else if (node.m_Children.empty())
        ok = WalkLeaf(node, source, value, out, path);
    else
        ok = WalkStructure(node, source, value, out, path);
    if (!ok)
        return false;
    if (node.m_MetaFlag & kMetaFlagAlignBytes)
    {
        AlignSource(source.position);
        AlignOut(out);
    }
    return true;
}

// Starts from the default bytes and overwrites them if a value is given. The type name matters
// only then: a leaf of a type not handled here is still copied by its size, and fails only when
// the source tries to set it.
bool FieldMerge::WalkLeaf(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out,
                          const std::string& path)
{
    const size_t size = (size_t)node.m_ByteSize;
    // Sizes of 1 to 8 are accepted because the value passes through the 8-byte buffer below.
    if (node.m_ByteSize <= 0 || size > 8)
        return Fail(value, path, "field of unknown size in the type tree");
    uint8_t bytes[8] = {};
    if (!Take(source, bytes, size, path))
        return false;
    if (IsDefined(value))
    {
        if (!value.IsScalar())
            return Fail(value, path, "expected a " + std::string(node.m_Type.c_str()) + " value");
        const std::string text = value.Scalar();
        const TypeTreeString& type = node.m_Type;
        long double low, high;
        // bool, and the check-box bytes of behaviours and scripts' bool fields ("UInt8" marked as
        // a check box), take true or false.
        if (type == "bool" || (type == "UInt8" && (node.m_MetaFlag & kMetaFlagCheckBox) && !text.empty() &&
                               !(text[0] >= '0' && text[0] <= '9')))
        {
            bool flag;
            if (!YAML::convert<bool>::decode(value, flag))
                return Fail(value, path, "expected true or false, found \"" + text + "\"");
            bytes[0] = flag ? 1 : 0;
        }
        else if (type == "float" || type == "double")
        {
            double number;
            if (!YAML::convert<double>::decode(value, number))
                return Fail(value, path, "expected a number, found \"" + text + "\"");
            if (type == "float")
            {
                // Only finite numbers are checked, so `.inf` and `.nan` pass through to the float,
                // while 1e39 is refused instead of becoming infinity.
                if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
                    return Fail(value, path, "number out of range for float: " + text);
                float single = (float)number;
                std::memcpy(bytes, &single, 4);
            }
            else
                std::memcpy(bytes, &number, 8);
        }
        else if (IntegerRange(type, low, high))
        {
            // Integers only: "1.5" and "x" are refused, "0x10" is read as hexadecimal.
            long double number;
            // The sign selects the parser: unsigned parsing is needed for UInt64 values above the
            // signed maximum, signed parsing for negatives. A `-1` for an unsigned field parses
            // and is then refused by the range check, so the message names the range.
            bool negative = !text.empty() && text[0] == '-';
            if (negative)
            {
                long long parsed;
                if (!YAML::convert<long long>::decode(value, parsed))
                    return Fail(value, path, "expected an integer, found \"" + text + "\"");
                number = (long double)parsed;
            }
            else
            {
                unsigned long long parsed;
                if (!YAML::convert<unsigned long long>::decode(value, parsed))
                    return Fail(value, path, "expected an integer, found \"" + text + "\"");
                number = (long double)parsed;
            }
            if (number < low || number > high)
                return Fail(value, path, "integer out of range for " + std::string(type.c_str()) + ": " + text);
            if (negative)
            {
                int64_t signedValue = (int64_t)number;
                // Two's complement keeps the value in the low bytes once the range is checked: -5
                // in an SInt16 is written as FB FF.
                std::memcpy(bytes, &signedValue, size);   // little-endian: the low bytes first
            }
            else
            {
                uint64_t unsignedValue = (uint64_t)number;
                std::memcpy(bytes, &unsignedValue, size);
            }
        }
        else
            return Fail(value, path, "cannot set a field of type " + std::string(type.c_str()) + " from text");
    }
    Append(out, bytes, size);
    return true;
}

// Replaces a whole colour node with the bytes of a hexadecimal text. `packed` must match the
// node's layout, as it decides between 4 bytes and 16 bytes of output.
bool FieldMerge::WalkColorText(const TypeTree& node, bool packed, Source& source, const YAML::Node& value,
                               std::vector<uint8_t>* out, const std::string& path)
{
    // The default data's colour is read past; the text's replaces it.
    if (!Walk(node, source, YAML::Node(), nullptr, path))
        return false;
    // An unquoted "#..." is a comment to YAML, which leaves the field without a value: that is
    // refused rather than silently kept at its default.
    if (value.IsNull())
    {
        // The null's own place is past the comment: the field's name is where it went wrong.
        m_LastLine = m_FieldLine;
        return Fail(YAML::Node(), path, "expected a colour, found nothing (write \"#RRGGBB\" in quotes: # starts a comment)");
    }
    // Walk lets only two forms of value get here besides null: a scalar, or a packed colour's
    // one-key `rgba` mapping.
    const bool word = !value.IsScalar();
    const YAML::Node text = word ? value["rgba"] : value;
    const std::string at = word ? path + ".rgba" : path;
    uint8_t rgba[4];
    if (!SourceValues::HexColor(text.Scalar(), rgba))
    {
        const char* forms = word     ? "\"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits) or a number"
                            : packed ? "\"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits) or {rgba: N}"
                                     : "\"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits), [r, g, b, a] or {r: .., g: .., b: .., a: ..}";
        return Fail(text, at, std::string("expected a colour ") + forms + ", found \"" + text.Scalar() + "\"");
    }
    // Packed bytes go out as they are: FF 80 00 FF is the little-endian word 0xFF0080FF. Float
    // channels are scaled to 0..1, so 255 gives 1.0 and 128 about 0.502.
    if (packed)
        Append(out, rgba, 4);
    else
        for (uint8_t channel : rgba)
        {
            const float f = (float)channel / 255.0f;
            Append(out, &f, 4);
        }
    return true;
}

// A string is a 4-byte length, that many bytes without a terminator, then padding if the array
// node asks for it. The default text is stepped over even when a new one is given, or the next
// field would be read from the middle of it.
bool FieldMerge::WalkString(const TypeTree& node, const TypeTree& array, Source& source, const YAML::Node& value,
                            std::vector<uint8_t>* out, const std::string& path)
{
    int32_t length;
    if (!Take(source, &length, 4, path))
        return false;
    // Take has succeeded, so the position is within the data and the subtraction cannot wrap.
    if (source.data != nullptr && (length < 0 || (size_t)length > source.size - source.position))
        return Fail(value, path, "default data hold a string that cannot fit");
    const uint8_t* text = source.data != nullptr ? source.data + source.position : nullptr;
    if (source.data != nullptr)
        source.position += (size_t)length;
    else
        length = 0;

    if (IsDefined(value))
    {
        if (!value.IsScalar())
            return Fail(value, path, "expected a string");
        const std::string& given = value.Scalar();
        if (given.size() > (size_t)std::numeric_limits<int32_t>::max())
            return Fail(value, path, "string too long");
        int32_t givenLength = (int32_t)given.size();
        Append(out, &givenLength, 4);
        Append(out, given.data(), given.size());
    }
    else
    {
        Append(out, &length, 4);
        Append(out, text, (size_t)length);
    }
    if (array.m_MetaFlag & kMetaFlagAlignBytes)
    {
        // The two sides pad by their own offsets. At offset 0, replacing a default "abc" with
        // "hello" moves the source from 7 to 8 and the output from 9 to 12.
        AlignSource(source.position);
        AlignOut(out);
    }
    return true;
}

// Reads and writes a reference as two 4-byte integers. A null written in the source clears the
// reference, while a field left out keeps the default's.
bool FieldMerge::WalkReference(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out,
                               const std::string& path)
{
    int32_t ids[2];
    if (!Take(source, ids, 8, path))
        return false;
    // Only a reference the source gives changes: one inside an element or a structure the source
    // leaves out keeps the default data's.
    if (IsDefined(value) || IsSourceNull(value))
    {
        // Written as the write walk writes references outside a file: the instance ID, then 0.
        int32_t instanceID = 0;
        if (!value.IsNull())
        {
            std::string error;
            // Without a resolver only null references can be written. The node's type text is
            // passed along so that the resolver knows which kind of reference the field holds.
            if (!m_Resolver || !m_Resolver(value, node.m_Type.c_str(), instanceID, error))
                return Fail(value, path, error.empty() ? "unresolved reference" : error);
        }
        ids[0] = instanceID;
        ids[1] = 0;
    }
    Append(out, ids, 8);
    return true;
}

// Adds the array node's own padding around WalkArrayElements, which returns from several places.
// `array` may be the same node as `node`, when the field is itself the array.
bool FieldMerge::WalkArray(const TypeTree& node, const TypeTree& array, Source& source, const YAML::Node& value,
                           std::vector<uint8_t>* out, const std::string& path)
{
    // An array of one-byte elements (bool, byte, char) is followed by padding to four bytes, which
    // its type tree marks on the array node: the default data hold it, so the output must too.
    if (!WalkArrayElements(node, array, source, value, out, path))
        return false;
    if (array.m_MetaFlag & kMetaFlagAlignBytes)
    {
        AlignSource(source.position);
        AlignOut(out);
    }
    return true;
}

// An array is given whole or not at all: a sequence of two replaces a default of five, with no
// merging by index. The result is a 4-byte count followed by the elements.
bool FieldMerge::WalkArrayElements(const TypeTree& node, const TypeTree& array, Source& source, const YAML::Node& value,
                                   std::vector<uint8_t>* out, const std::string& path)
{
    if (array.m_Children.size() != 2)
        return Fail(value, path, "array without element description in the type tree");
    // The first child describes the count, the last one the element.
    const TypeTree& element = array.m_Children.back();
    int32_t count;
    if (!Take(source, &count, 4, path))
        return false;
    if (source.data == nullptr)
        count = 0;
    // A count above the number of bytes left is refused before the loops run, which keeps damaged
    // data from driving a huge loop. Larger elements that still do not fit are caught by Take.
    if (count < 0 || (source.data != nullptr && (size_t)count > source.size - source.position))
        return Fail(value, path, "default data hold an element count that cannot fit");

    if (!IsDefined(value))
    {
        Append(out, &count, 4);
        for (int32_t i = 0; i < count; ++i)
            if (!Walk(element, source, YAML::Node(), out, path + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    }

    // The source's elements are read past; the given ones replace them.
    for (int32_t i = 0; i < count; ++i)
        if (!Walk(element, source, YAML::Node(), nullptr, path))
            return false;

    const bool pairs = element.m_Type == "pair" && element.m_Children.size() == 2;
    // The mapping form of an array of pairs: `{a: 1, b: 2}` writes the count 2, then each key
    // followed by its value, in the order the mapping yields them.
    if (value.IsMap() && pairs)
    {
        int32_t given = (int32_t)value.size();
        Append(out, &given, 4);
        // Each key and value is walked where it stands: a pair node made here would share its
        // memory with the source document, which copies the document's nodes into it.
        for (const auto& entry : value)
        {
            // Given elements start from zero, not from the default element at their index. An
            // element that sets one field of a structure gets zeros, empty strings and null
            // references in the others.
            Source zeros{nullptr, 0, 0};
            const std::string at = path + "[" + entry.first.Scalar() + "]";
            if (!Walk(element.m_Children.front(), zeros, entry.first, out, at + "." + element.m_Children.front().m_Name.c_str()) ||
                !Walk(element.m_Children.back(), zeros, entry.second, out, at + "." + element.m_Children.back().m_Name.c_str()))
                return false;
            // Walk is called for the pair's two halves and not for the pair, so the pair's own
            // padding has to be added here.
            if (element.m_MetaFlag & kMetaFlagAlignBytes)
                AlignOut(out);
        }
        return true;
    }
    if (!value.IsSequence())
        return Fail(value, path, pairs ? "expected a mapping or a sequence" : "expected a sequence");
    if (value.size() > (size_t)std::numeric_limits<int32_t>::max())
        return Fail(value, path, "too many elements");
    int32_t given = (int32_t)value.size();
    Append(out, &given, 4);
    for (int32_t i = 0; i < given; ++i)
    {
        Source zeros{nullptr, 0, 0};
        if (!Walk(element, zeros, value[(size_t)i], out, path + "[" + std::to_string(i) + "]"))
            return false;
    }
    return true;
}

// Writes the children in type tree order, whatever order the source names them in, because the
// bytes carry no names. A null value counts as absent and leaves each child at its default.
// `added` is used for the root alone; Walk passes none for nested structures.
bool FieldMerge::WalkStructure(const TypeTree& node, Source& source, const YAML::Node& value,
                               std::vector<uint8_t>* out, const std::string& path, const YAML::Node& added)
{
    const auto childPath = [&](const TypeTree& child) {
        return path.empty() ? std::string(child.m_Name.c_str()) : path + "." + child.m_Name.c_str();
    };

    if (IsDefined(value) && value.IsSequence())
    {
        // Positional form for structures of leaves: vectors, colours, rectangles.
        bool allLeaves = !node.m_Children.empty();
        // A string or a nested structure has children of its own, so a structure containing one
        // must be given by names. `[0, 1, 0]` fits a node with three leaves, and the count must
        // match exactly.
        for (const TypeTree& child : node.m_Children)
            allLeaves = allLeaves && child.m_Children.empty() && child.m_ByteSize > 0;
        if (!allLeaves)
            return Fail(value, path, "expected a mapping of field names");
        if (value.size() != node.m_Children.size())
            return Fail(value, path,
                        "expected " + std::to_string(node.m_Children.size()) + " values, found " +
                            std::to_string(value.size()));
        size_t index = 0;
        for (const TypeTree& child : node.m_Children)
            if (!Walk(child, source, value[index++], out, childPath(child)))
                return false;
        return true;
    }
    if (IsDefined(value) && !value.IsMap())
        return Fail(value, path, "expected a mapping of field names, found a single value");

    // Unknown names are looked for up front because the loop over the children asks only for names
    // the tree has: a misspelt field would otherwise be dropped without a message.
    const bool hasAdded = IsDefined(added);
    if (IsDefined(value) || hasAdded)
    {
        std::set<std::string> names;
        for (const TypeTree& child : node.m_Children)
            names.insert(child.m_Name.c_str());
        for (const YAML::Node* given : {&value, &added})
            if (IsDefined(*given))
                for (const auto& entry : *given)
                {
                    const std::string key = entry.first.Scalar();
                    if (names.count(key) == 0)
                        return Fail(entry.first, path.empty() ? key : path + "." + key,
                                    "unknown field of " + std::string(node.m_Type.c_str()));
                }
    }
    for (const TypeTree& child : node.m_Children)
    {
        // This is the node's own IsDefined, not the helper above, so even a null in `added`
        // displaces the value that `fields` gives under the same name.
        const bool fromAdded = hasAdded && added[child.m_Name.c_str()].IsDefined();
        YAML::Node childValue = fromAdded          ? added[child.m_Name.c_str()]
                                : IsDefined(value) ? value[child.m_Name.c_str()]
                                                   : YAML::Node();
        // A lookup returns only the value, so the entries are searched for the key's line.
        // WalkColorText reports that line when a colour's value is missing.
        if (IsDefined(value))
            for (const auto& entry : value)
                if (entry.first.Scalar() == child.m_Name.c_str() && entry.first.Mark().line >= 0)
                    m_FieldLine = entry.first.Mark().line + 1;
        if (!Walk(child, source, childValue, out, childPath(child)))
            return false;
    }
    return true;
}
