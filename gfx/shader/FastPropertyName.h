#pragma once

#include <cstdint>

// Shader property names interned to 32-bit IDs, so that every later use is an integer compare.
//
// ID scheme (the top two bits tell the kind):
//   -1                        not initialised; its name is "<noninit>"
//   0 .. 0x3FFFFFFF           a named property, numbered in the order of first interning
//   0x40000000 + i            built-in vector i (BuiltinShaderParamValues::vectors)
//   0x80000000 + i            built-in matrix i
//   0xC0000000 + i            built-in texture i (the device's texture environments)
// Built-in IDs are never looked up in a property sheet. IDs stay valid until ReleasePropertyNames;
// the named-property counter is never reset, so an ID is never handed out twice in a process.
//
// Interning works from static initialisers (the table is made on first use). Main thread only.
struct FastPropertyName
{
    enum : uint32_t
    {
        kKindMask = 0xC0000000u,
        kBuiltinVector = 0x40000000u,
        kBuiltinMatrix = 0x80000000u,
        kBuiltinTexture = 0xC0000000u,
        kIndexMask = 0x3FFFFFFFu,
    };

    int index = -1;

    FastPropertyName() = default;
    // Wraps an existing ID (no interning).
    explicit FastPropertyName(int id) : index(id) {}
    // Interns the name.
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the name (exact, case-sensitive): built-in names and their aliases take their
    // built-in ID, any other name its named ID (the next counter value on first sight). The ID is
    // stored and returned.
    int Init(const char* name);

    // The name: "<noninit>" for -1 and for an ID never handed out; the family's own name for a
    // built-in (never an alias). The text lives until ReleasePropertyNames.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    // True for the three built-in families (an ID at or above 0x40000000 taken as unsigned).
    bool IsBuiltin() const { return index != -1 && (uint32_t)index >= kBuiltinVector; }
    bool IsBuiltinVector() const { return ((uint32_t)index & kKindMask) == kBuiltinVector; }
    bool IsBuiltinMatrix() const { return ((uint32_t)index & kKindMask) == kBuiltinMatrix; }
    bool IsBuiltinTexture() const { return index != -1 && ((uint32_t)index & kKindMask) == kBuiltinTexture; }
    // The slot of a built-in in its family.
    int BuiltinIndex() const { return (int)((uint32_t)index & kIndexMask); }

    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    // Signed order of the IDs: the order of every property map.
    bool operator<(const FastPropertyName& o) const { return index < o.index; }
};

// The 28-bit name hash of animated material properties: CRC-32 of the text's bytes, low 28 bits.
uint32_t PropertyNameHash(const char* text);

// The ID whose interned name has that hash (the last match in name order wins); -1 when nothing
// interned matches or nothing was ever interned. A linear walk: for binding set-up, not per frame.
int FindPropertyByNameHash(uint32_t hash);

// Frees the name table and the built-in name tables. IDs handed out before stay meaningless until
// their names are interned again; new named IDs continue the old count.
void ReleasePropertyNames();
