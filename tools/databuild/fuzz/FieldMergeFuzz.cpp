// Feeds arbitrary bytes, read as the YAML of an entry's "fields", to the scene reader's field merge
// over a type tree of every kind of field a component has (numbers of each width, a check box,
// strings, vectors, both colour layouts, arrays of colours and of structures, a map, a
// reference): it must merge them or refuse them with one "line N: <field>: <what>" message, never
// crash or throw. A merge that succeeds gives data the same tree walks again: merged once more
// with no fields it comes back byte for byte, so the output has exactly the tree's layout.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "core/PPtr.h"
#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/EngineString.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector3.h"
#include "tools/databuild/FieldMerge.h"

namespace
{
struct Key
{
    float time = 0.0f;
    PackedColorRGBA color;
    bool on = false;

    static const char* GetTypeString() { return "Key"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(color, "color");
        transfer.Transfer(on, "on");
        transfer.Align();
    }
};

struct Fields
{
    int32_t m_Int = 0;
    uint8_t m_Enabled = 1;
    uint16_t m_Short = 0;
    uint64_t m_Long = 0;
    double m_Double = 0.0;
    bool m_Flag = false;
    EngineString m_Name;
    Vector3f m_Position;
    ColorRGBAf m_Color;
    PackedColorRGBA m_Color32;
    std::vector<PackedColorRGBA> m_Colors;
    std::vector<ColorRGBAf> m_Tints;
    std::vector<Key> m_Keys;
    std::map<EngineString, int32_t> m_Table;
    PPtr<Object> m_Target;

    static const char* GetTypeString() { return "Fields"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlagCheckBox);
        transfer.Transfer(m_Short, "m_Short");
        transfer.Align();
        transfer.Transfer(m_Long, "m_Long");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_Color32, "m_Color32");
        transfer.Transfer(m_Colors, "m_Colors");
        transfer.Transfer(m_Tints, "m_Tints");
        transfer.Transfer(m_Keys, "m_Keys");
        transfer.Transfer(m_Table, "m_Table");
        transfer.Transfer(m_Target, "m_Target");
    }
};

const TypeTree& Tree()
{
    static TypeTree tree;
    static bool built = false;
    if (!built)
    {
        Fields fields;
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        transfer.Transfer(fields, "Base");
        built = true;
    }
    return tree;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YAML::Node fields;
    try
    {
        fields = YAML::Load(std::string(reinterpret_cast<const char*>(data), size));
    }
    catch (const YAML::Exception&)
    {
        return 0;   // the builder reports the file's own syntax errors before any merge
    }
    // References resolve when they name "target"; anything else is refused, as an unknown id is.
    FieldMerge merge([](const YAML::Node& reference, const std::string&, int32_t& instanceID, std::string& error) {
        if (reference.IsScalar() && reference.Scalar() == "target")
            return instanceID = 2, true;
        error = "no object with that id";
        return false;
    });
    std::vector<uint8_t> merged;
    if (!merge.Merge(Tree(), nullptr, 0, fields, merged))
    {
        if (merge.GetError().compare(0, 5, "line ") != 0 || merge.GetErrorDetail().empty())
            std::abort();
        return 0;
    }
    std::vector<uint8_t> again;
    if (!merge.Merge(Tree(), merged.data(), merged.size(), YAML::Node(), again) || again != merged)
        std::abort();
    return 0;
}
