#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/EngineString.h"

// One companion file of a serialized file ("resG", "res" or "resS"). A streamed image keeps only
// its path; any other loads the whole file at construction (alignment 16, label "Resource").
// A file that cannot be read completely logs "Resource image couldn't be loaded completely" and
// keeps the bytes that did arrive (the rest reads as zeros).
class ResourceImage
{
public:
    ResourceImage(const EngineString& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Null for a streamed image or an empty file. Lives as long as the image.
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    // Empty unless streamed.
    const EngineString& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data;
    size_t m_Size;
    EngineString m_Path;
};
