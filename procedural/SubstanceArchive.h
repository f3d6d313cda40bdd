#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/NamedObject.h"

// The package holding a procedural graph, as far as linking uses it: the graph data, whether the
// graph is pushed into the current linker and for which prototype names, and linked binaries saved
// by prototype name. Its own loading and storage are not part of this program, and it is not in
// the class registry.
class SubstanceArchive : public NamedObject
{
public:
    static constexpr int kClassID = 184;
    typedef NamedObject Super;

    SubstanceArchive(MemoryLabel label, ObjectCreationMode mode);
    ~SubstanceArchive() override;
    int GetClassID() const override { return kClassID; }

    // Registered run-time package with the graph bytes.
    static SubstanceArchive* Create(const void* graph, size_t size);

    const std::vector<uint8_t>& GetGraph() const { return m_Graph; }
    void SetGraph(const void* graph, size_t size);

    bool HasLinkedData(const std::string& prototype) const;
    // Null when none is saved.
    void* GetLinkedData(const std::string& prototype, size_t* size = nullptr) const;
    // Copies the data into the package (label "Substance", 32-byte aligned); false with a warning
    // when the name has data already or the copy cannot be allocated.
    bool SaveLinkedData(const std::string& prototype, const void* data, size_t size);

    bool pushed = false;
    std::set<std::string> pushedNames;

private:
    struct Linked
    {
        void* data;
        size_t size;
    };
    std::vector<uint8_t> m_Graph;
    std::map<std::string, Linked> m_Linked;
};
