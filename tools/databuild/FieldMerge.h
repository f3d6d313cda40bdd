#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "core/serialize/TypeTree.h"

// Applies the field values of a text source to an object's binary data, guided by the object's
// type tree: every field the source names takes the source's value, every other field keeps the
// value of the default data (the freshly made object's own write). The result is the binary form
// the engine's read walk expects (same layout, same alignment), so the builder reads it back into
// the object with the engine's own reader and writes the file with the engine's own writer.
//
// Source forms, per type-tree node:
//   leaf numbers and bools   a scalar; integers are range-checked against the field's type; bools and
//                            the check-box bytes (UInt8 marked as one: m_Enabled, scripts' bools)
//                            take true or false
//   string                   a scalar
//   structure                a mapping of field names; a structure of only leaves also takes a
//                            sequence with one value per field, in field order ([1, 2, 3])
//   array / vector / set     a sequence; each element starts from zeros, so an element's
//                            unnamed fields are 0, empty or null
//   map                      a mapping (key → value) or a sequence of {first, second}
//   reference (PPtr<...>)    null (~) for none, anything else goes to the reference resolver
//   colour ("ColorRGBA")     also a string "#RRGGBB" (opaque) or "#RRGGBBAA", for both layouts:
//                            four float channels (each byte / 255) and the packed word, which
//                            takes the string as its "rgba" too ({rgba: "#ff8000"}); a colour
//                            field given no value (an unquoted "#..." is a YAML comment) fails
//
// Merge fails on the first problem and leaves a message "line N: <field path>: <what is wrong>"
// (1-based line of the source node): an unknown field name, a value of the wrong kind, a number
// out of range, a sequence of the wrong length, a reference the resolver refuses, or default data
// that end before the tree does.
class FieldMerge
{
public:
    // Gives the instance ID a reference node stands for; `typeName` is the reference's type in the
    // type tree ("PPtr<Transform>", "PPtr<$Transform>" for a script's field). False with `error`
    // set when the node names nothing that can be referenced there.
    typedef std::function<bool(const YAML::Node& reference, const std::string& typeName, int32_t& instanceID,
                               std::string& error)>
        ReferenceResolver;

    explicit FieldMerge(ReferenceResolver resolver) : m_Resolver(std::move(resolver)) {}

    // `root` is an object's type tree (its children are the object's fields), `fields` a mapping
    // of field names (or an undefined/null node for "all defaults"). `defaults` must start at a
    // multiple of 4 of its stream, as an object's data do. On success `out` holds the merged data.
    // `added` (optional, a mapping or undefined) holds more of the object's fields, which a caller
    // fills itself beside the source's: a field is taken from it first, then from `fields`; the two
    // are read, never changed, so `fields` can be the source document's own mapping.
    bool Merge(const TypeTree& root, const uint8_t* defaults, size_t defaultSize, const YAML::Node& fields,
               std::vector<uint8_t>& out);
    bool Merge(const TypeTree& root, const uint8_t* defaults, size_t defaultSize, const YAML::Node& fields,
               const YAML::Node& added, std::vector<uint8_t>& out);

    const std::string& GetError() const { return m_Error; }
    // The failure's parts: the 1-based source line (0 when no source node told it) and the text
    // after the line ("<field path>: <what is wrong>").
    int GetErrorLine() const { return m_ErrorLine; }
    const std::string& GetErrorDetail() const { return m_ErrorDetail; }

private:
    struct Source
    {
        const uint8_t* data;   // null: every value reads as zero
        size_t size;
        size_t position;
    };

    bool Walk(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out,
              const std::string& path);
    bool WalkLeaf(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out,
                  const std::string& path);
    bool WalkColorText(const TypeTree& node, bool packed, Source& source, const YAML::Node& value,
                       std::vector<uint8_t>* out, const std::string& path);
    bool WalkString(const TypeTree& node, const TypeTree& array, Source& source, const YAML::Node& value,
                    std::vector<uint8_t>* out, const std::string& path);
    bool WalkReference(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out, const std::string& path);
    bool WalkArray(const TypeTree& node, const TypeTree& array, Source& source, const YAML::Node& value,
                   std::vector<uint8_t>* out, const std::string& path);
    bool WalkArrayElements(const TypeTree& node, const TypeTree& array, Source& source, const YAML::Node& value,
                           std::vector<uint8_t>* out, const std::string& path);
    bool WalkStructure(const TypeTree& node, Source& source, const YAML::Node& value, std::vector<uint8_t>* out,
                       const std::string& path, const YAML::Node& added = YAML::Node());

    bool Take(Source& source, void* destination, size_t bytes, const std::string& path);
    bool Fail(const YAML::Node& at, const std::string& path, const std::string& what);

    ReferenceResolver m_Resolver;
    std::string m_Error;
    std::string m_ErrorDetail;
    int m_ErrorLine = 0;
    int m_LastLine = 0;
    int m_FieldLine = 0;   // the line of the field name last walked into
};
