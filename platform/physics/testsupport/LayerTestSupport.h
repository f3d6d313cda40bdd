/*
 * Gives physics tests a way to see what the SDK allocates and to hand it serialised data in
 * memory. The debug forms of malloc funnel into the one plain malloc that does the counting, and
 * free takes a block off the live count again. On the stream side, typed stores go through
 * storeBuffer and typed reads through readBuffer, so the bounds check sits in one place. Values
 * keep the machine's own byte order.
 */
#pragma once

// A malloc-backed allocator that counts live blocks and a growing byte stream, for the physics
// layer's tests and fuzz target (the engine supplies its own to the SDK).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"

class CountingAllocator : public NxUserAllocator
{
public:
    void* mallocDebug(size_t size, const char*, int) override { return malloc(size); }
    void* mallocDebug(size_t size, const char*, int, const char*, int) override { return malloc(size); }
    void* malloc(size_t size) override
    {
        ++live;
        ++total;
        return std::malloc(size);
    }
    void* malloc(size_t size, int) override { return malloc(size); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override
    {
        // Freeing null is legal and was never counted, so it must not lower the count.
        if (memory != nullptr)
            --live;
        std::free(memory);
    }
    void check() override {}

    int live = 0;
    long total = 0;  // blocks ever handed out
};

// Stores append; reads stop (copying nothing) where the stored bytes end.
class ByteStream : public NxStream
{
public:
    std::vector<uint8_t> data;
    // Read position, mutable because the read methods are const; readBuffer moves it and keeps it
    // at or below data.size().
    mutable size_t at = 0;

    NxU8 readByte() const override { return Read<NxU8>(); }
    NxU16 readWord() const override { return Read<NxU16>(); }
    NxU32 readDword() const override { return Read<NxU32>(); }
    float readFloat() const override { return Read<float>(); }
    double readDouble() const override { return Read<double>(); }
    void readBuffer(void* buffer, NxU32 size) const override
    {
        // Comparing with the bytes left avoids an overflow in at + size. A short read moves
        // nothing: with 3 bytes left, readDword gives 0 and a following readWord still succeeds.
        if (size > data.size() - at)
            return;
        std::memcpy(buffer, data.data() + at, size);
        at += size;
    }
    NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, 1); }
    NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, 2); }
    NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, 4); }
    NxStream& storeFloat(NxReal f) override { return storeBuffer(&f, 4); }
    NxStream& storeDouble(double f) override { return storeBuffer(&f, 8); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), bytes, bytes + size);
        return *this;
    }
    NxU32 remaining() const override { return (NxU32)(data.size() - at); }

private:
    template <class T>
    T Read() const
    {
        T value = 0;
        readBuffer(&value, sizeof value);
        return value;
    }
};
