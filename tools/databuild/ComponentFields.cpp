/*
 * Makes a temporary object of a component class, builds its type tree, and turns the tree's
 * top-level fields into pairs of name and kind. Kind works recursively, so a list or map is
 * described through its element type. The entries are gathered per class and sorted by class name,
 * and FormatComponentFields then prints them in the order it is given.
 */
#include "tools/databuild/ComponentFields.h"

#include <algorithm>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/DynamicArray.h"

namespace
{
const TypeTree* SingleArrayChild(const TypeTree& node)
{
    if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
        return &node.m_Children.front();
    return nullptr;
}

// What a source writes for the node, in the forms FieldMerge accepts.
std::string Kind(const TypeTree& node)
{
    const std::string type = node.m_Type.c_str();
    if (type == "string")
        return "string";
    // The six characters taken off are "PPtr<" and the closing ">". For "PPtr<$Texture>", 14
    // characters long, substr keeps the 8 of "$Texture", and dropping the "$" gives "reference to
    // Texture".
    if (type.compare(0, 5, "PPtr<") == 0 && type.size() > 6)
    {
        std::string target = type.substr(5, type.size() - 6);
        if (!target.empty() && target[0] == '$')
            target.erase(0, 1);
        return "reference to " + target;
    }
    if (node.m_MetaFlag & kMetaFlagCheckBox)
        return "bool";
    if (const TypeTree* array = SingleArrayChild(node))
    {
        // The array node's last child describes its element, so that is the one Kind recurses
        // into. An array node without children has no element to name and stays a plain "list".
        if (array->m_Children.empty())
            return "list";
        return (type == "map" ? "map of " : "list of ") + Kind(array->m_Children.back());
    }
    if (node.m_Children.empty())
        return type;
    std::string kind = type + " {";
    bool first = true;
    for (const TypeTree& child : node.m_Children)
    {
        kind += (first ? "" : ", ") + std::string(child.m_Name.c_str());
        first = false;
    }
    return kind + "}";
}

bool FilledByTheBuilder(const TypeTree& field, bool script)
{
    // m_Script is held back only for MonoBehaviour; a field of that name on another class would
    // still be listed.
    return (field.m_MetaFlag & kMetaFlagHierarchyLink) || (script && field.m_Name == "m_Script");
}
}

std::vector<ComponentFields> ListComponentFields()
{
    std::vector<ComponentFields> classes;
    const int component = ClassNameToID("Component");
    const int monoBehaviour = ClassNameToID("MonoBehaviour");
    if (component < 0)
        return classes;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllDerivedClasses(component, ids, true);
    for (int32_t id : ids)
    {
        Object* object = CreateObjectOfClass(id, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            continue;
        object->ResetDefaults();
        TypeTree tree;
        BuildObjectTypeTree(*object, tree, 0);
        // The object can go as soon as its tree is built, since the fields below are read from the
        // tree alone.
        DeleteObject(object);
        ComponentFields entry;
        entry.className = ClassIDToName(id);
        for (const TypeTree& field : tree.m_Children)
            if (!FilledByTheBuilder(field, id == monoBehaviour))
                entry.fields.push_back({field.m_Name.c_str(), Kind(field)});
        classes.push_back(std::move(entry));
    }
    std::sort(classes.begin(), classes.end(),
              [](const ComponentFields& a, const ComponentFields& b) { return a.className < b.className; });
    return classes;
}

std::string FormatComponentFields(const std::vector<ComponentFields>& classes)
{
    std::string text;
    for (const ComponentFields& entry : classes)
    {
        text += entry.className + "\n";
        for (const ComponentField& field : entry.fields)
            text += "\t" + field.name + "\t" + field.kind + "\n";
    }
    return text;
}
