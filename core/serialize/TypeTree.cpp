/*
 * Implements copying, path look-up and comparison for type description trees. Each node holds its
 * children by value in a list and points back to its parent, so copying has to rebuild the parent
 * links, while look-up and comparison walk downwards through the lists.
 */
#include "core/serialize/TypeTree.h"

#include <cstring>

TypeTree::TypeTree()
    : m_Father(nullptr), m_ByteSize(-1), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlag(0), m_ByteOffset(-1),
      m_DataAddress(nullptr)
{
}

TypeTree::TypeTree(const TypeTree& other) : TypeTree()
{
    CopyFieldsFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
        CopyFieldsFrom(other);
    return *this;
}

void TypeTree::CopyFieldsFrom(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    // Copy into a separate list first: `other` may be a descendant of this node.
    TypeTreeList children;
    // Each copy is built in place and recurses through the copy constructor. List nodes keep their
    // addresses when swapped, so the parent links set deeper down stay valid.
    for (const TypeTree& child : other.m_Children)
        children.emplace_back(child);
    // The old children now sit in the local list and are freed on return, possibly with `other`
    // among them, so `other` must not be read after this.
    m_Children.swap(children);
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

const TypeTree* TypeTree::FindByPath(const char* path) const
{
    const TypeTree* node = this;
    const char* component = path;
    for (;;)
    {
        const char* dot = std::strchr(component, '.');
        // For "m_LocalPosition.x" the lengths are 15, then 1. Comparing lengths first stops a mere
        // prefix from matching.
        size_t length = dot != nullptr ? (size_t)(dot - component) : std::strlen(component);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        node = found;
        if (dot == nullptr)
            return node;
        component = dot + 1;
    }
}

bool TypeTree::Equals(const TypeTree& a, const TypeTree& b)
{
    if (a.m_ByteSize != b.m_ByteSize || a.m_Version != b.m_Version ||
        (a.m_MetaFlag & kMetaFlagAlignBytes) != (b.m_MetaFlag & kMetaFlagAlignBytes) || a.m_Name != b.m_Name ||
        a.m_Type != b.m_Type || a.m_Children.size() != b.m_Children.size())
        return false;
    TypeTreeList::const_iterator i = a.m_Children.begin();
    TypeTreeList::const_iterator j = b.m_Children.begin();
    // Equal child counts were checked above, so j cannot run past its end.
    for (; i != a.m_Children.end(); ++i, ++j)
        if (!Equals(*i, *j))
            return false;
    return true;
}
