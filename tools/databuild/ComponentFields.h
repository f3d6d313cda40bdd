#pragma once

#include <string>
#include <vector>

// The fields a scene source may set on each engine component, read from the components' own type
// trees (the tree FieldMerge walks when a source gives `fields:`), so the list is the builder's
// and cannot drift from it. Used by `databuild --component-fields` for the API reference.

struct ComponentField
{
    std::string name;   // as a scene source writes it ("m_LocalPosition", "orthographic size")
    std::string kind;   // what the value is: "float", "bool", "Vector3f {x, y, z}", "list of reference to Material"
};

struct ComponentFields
{
    std::string className;
    std::vector<ComponentField> fields;   // in the type tree's order
};

// Every registered component class that can be made, in class-name order, with the fields of its
// type tree that a source may give: the hierarchy links the builder fills itself (m_GameObject,
// m_Father, m_Children) and a script component's m_Script are left out. Needs the engine started
// (ToolEngine); each object is made, walked and deleted again.
std::vector<ComponentFields> ListComponentFields();

// The list as text: for each class a line "<class>", then one line "\t<field>\t<kind>" per field.
std::string FormatComponentFields(const std::vector<ComponentFields>& classes);
