/*
 * Describes how small math and colour values are serialized, with one field walk per type serving
 * reading, writing and type-tree visitors alike. A visitor enters through
 * SerializeTraits<T>::Transfer, which names the fields one after another; compound types such as
 * AABB recurse into the walks of their members. The order of the calls fixes the order of the
 * data, and the field names and type strings go into the type tree, so changing either changes the
 * format.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "foundation/math/AABB.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "foundation/math/Vector4.h"

// The field walks of the engine's value types, shared by every class that stores them:
//   "Vector2f" x y, "Vector3f" x y z, "Vector4f" x y z w, "Quaternionf" x y z w (each node
//   flagged kMetaFlagVectorValue), "ColorRGBA" r g b a (floats, flag 1 each, node flagged
//   kMetaFlagVectorValue), "ColorRGBA" of a PackedColorRGBA (version 2, one "rgba" unsigned int
//   holding the bytes r g b a in memory order, flag 1), "Rectf" x y width height, "AABB" m_Center
//   m_Extent, "BitField" (version 2, "m_Bits" unsigned int, flags 0x400001), "Matrix4x4f" e00 e01
//   ... e33 where eRC is row R, column C of the column-major matrix.

// One 32-bit word of bits, such as a layer mask.
struct BitField
{
    uint32_t m_Bits;

    constexpr BitField() : m_Bits(0) {}
    // Explicit, so that a plain integer does not turn into a BitField unnoticed.
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}
    constexpr bool operator==(const BitField& other) const { return m_Bits == other.m_Bits; }
    constexpr bool operator!=(const BitField& other) const { return m_Bits != other.m_Bits; }
};

// Constants shared by the traits below. kBytes has to match the sum of the fields the walk
// transfers: 3 * 4 = 12 for Vector3f, 2 * 12 = 24 for AABB, 16 * 4 = 64 for Matrix4x4f. None of
// these walks transfers an object reference, hence kMightContainPPtr is false.
template <class T, size_t kBytes>
struct ValueSerializeTraitsBase
{
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = kBytes;
    static constexpr bool kMightContainPPtr = false;
};

template <>
struct SerializeTraits<Vector2f> : ValueSerializeTraitsBase<Vector2f, 8>
{
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        // Set before the fields because the type-tree visitor copies a node's flags to the
        // children opened afterwards; set after them, the flag would reach the node but not x and
        // y.
        transfer.AddMetaFlag(kMetaFlagVectorValue);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct SerializeTraits<Vector3f> : ValueSerializeTraitsBase<Vector3f, 12>
{
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlagVectorValue);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct SerializeTraits<Vector4f> : ValueSerializeTraitsBase<Vector4f, 16>
{
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlagVectorValue);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<Quaternionf> : ValueSerializeTraitsBase<Quaternionf, 16>
{
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        // Same fields and size as Vector4f; in the type tree the type string is what tells the two
        // apart.
        transfer.AddMetaFlag(kMetaFlagVectorValue);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<ColorRGBAf> : ValueSerializeTraitsBase<ColorRGBAf, 16>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        // Each channel ends up with two flags in the type tree: this one, inherited from the node,
        // and the kMetaFlagHideInEditor passed with the field.
        transfer.AddMetaFlag(kMetaFlagVectorValue);
        transfer.Transfer(data.r, "r", kMetaFlagHideInEditor);
        transfer.Transfer(data.g, "g", kMetaFlagHideInEditor);
        transfer.Transfer(data.b, "b", kMetaFlagHideInEditor);
        transfer.Transfer(data.a, "a", kMetaFlagHideInEditor);
    }
};

template <>
struct SerializeTraits<PackedColorRGBA> : ValueSerializeTraitsBase<PackedColorRGBA, 4>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(PackedColorRGBA& data, TransferFunction& transfer)
    {
        // ColorRGBAf uses the type string "ColorRGBA" too, for four floats in 16 bytes. Version 2
        // and the single "rgba" child mark this 4-byte form.
        transfer.SetVersion(2);
        if constexpr (TransferFunction::kIsTypeTree)
        {
            // The word is the colour's own four bytes.
            uint32_t word = 0;
            // The node is opened by hand so that it records the colour's own address, and with it
            // an offset in the object; a transfer of the local word would record the address of
            // the local. The word's value is unused, only its size of 4 counts.
            transfer.BeginNode("rgba", "unsigned int", &data, kMetaFlagHideInEditor);
            transfer.TransferBasicData(word);
            transfer.EndNode();
        }
        else
        {
            uint32_t rgba;
            // Copying bytes keeps r g b a in memory order: on a little-endian machine the bytes 10
            // 20 30 40 (hex) become the word 0x40302010. The copy is made for reading as well, so
            // a visitor that leaves the word alone puts the old colour back instead of an
            // uninitialised value.
            std::memcpy(&rgba, &data, 4);
            transfer.Transfer(rgba, "rgba", kMetaFlagHideInEditor);
            if constexpr (TransferFunction::kIsReading)
                std::memcpy(static_cast<void*>(&data), &rgba, 4);
        }
    }
};

template <>
struct SerializeTraits<Rectf> : ValueSerializeTraitsBase<Rectf, 16>
{
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        // Unlike the vectors, no flag is added here, so the four fields carry only what the
        // enclosing node passes down.
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template <>
struct SerializeTraits<AABB> : ValueSerializeTraitsBase<AABB, 24>
{
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        // Each member opens a Vector3f node that flags itself as a vector value. That flag travels
        // down to x, y and z but not up, so the AABB node stays without it.
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

template <>
struct SerializeTraits<BitField> : ValueSerializeTraitsBase<BitField, 4>
{
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    static void Transfer(BitField& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.m_Bits, "m_Bits", kMetaFlagBitField | kMetaFlagHideInEditor);
    }
};

template <>
struct SerializeTraits<Matrix4x4f> : ValueSerializeTraitsBase<Matrix4x4f, 64>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        // The names are listed row by row while the matrix is stored column by column, hence the
        // two index formulas below. Row 1, column 2 takes the name kNames[6], "e12", and the value
        // m_Data[9].
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Rows are the outer loop, so the values go out as m_Data[0], [4], [8], [12], then [1] and
        // so on. Swapping the loops would keep each name with its value but change the order of
        // the data.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.m_Data[column * 4 + row], kNames[row * 4 + column]);
    }
};
