// Natives of QuarnEngine.Mesh: vertex channels, index lists per sub-mesh, bounds, skinning data,
// blend-shape names and combining. Script access to the data is guarded by the mesh's readable
// flag: a guarded call on an unreadable mesh logs and does nothing (or gives an empty array).
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "core/PPtr.h"
#include "foundation/StringUtils.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshCombiner.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The managed CombineInstance as stored.
struct ScriptingCombineInstance
{
    // An object ID and not a pointer; Mesh_CombineMeshes resolves it through PPtr.
    int mesh;
    int subMeshIndex;
    // Order and sizes must match the managed struct, since array elements are read in place. With
    // 16 floats in the matrix an element takes 4 + 4 + 64 = 72 bytes.
    Matrix4x4f transform;
};

// Asked from the manager each time and not kept here, so the scripting manager must exist before a
// native needs an element class.
const CommonScriptingClasses& Classes()
{
    return GetScriptingManager().GetCommonClasses();
}

// The mesh of `self` when its data may be reached from scripts; otherwise logs the format with
// the mesh's name and gives null. A dead handle raises.
Mesh* ReadableMesh(ScriptingObjectPtr self, const char* format)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    // Null therefore has two causes, no mesh or an unreadable one, and only the second is logged
    // here. Callers can't tell them apart from the result.
    if (!mesh->GetIsReadable())
    {
        // The format needs a single %s for the mesh's name; the instance ID ties the log entry to
        // the mesh.
        ErrorStringObject(FormatString(format, mesh->GetName()).c_str(), mesh->GetInstanceID());
        return nullptr;
    }
    return mesh;
}

// A null managed array counts as empty, so a script that assigns null reaches the mesh setter with
// a length of 0.
size_t ArrayLength(ScriptingArrayPtr array)
{
    return array ? GetScriptingArraySize(array) : 0;
}

// Points straight into the managed array without copying, so T must have the layout of its
// elements. A null or empty array gives null, because element 0 can't be addressed there.
template <typename T>
const T* ArrayData(ScriptingArrayPtr array)
{
    return ArrayLength(array) ? GetScriptingArrayElementPtr<T>(array, 0) : nullptr;
}

// Creates a managed array and fills it with one raw copy, so elementSize must be right for both
// the native and the managed element: 10 elements of 12 bytes copy 120. For a count of 0 the copy
// is skipped and the empty array returned.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, size_t count, const void* bytes, size_t elementSize)
{
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, count);
    if (array != nullptr && count != 0 && bytes != nullptr)
        std::memcpy(GetScriptingArrayElementAddress(array, 0, elementSize), bytes, count * elementSize);
    return array;
}

// The managed element is a signed int of the same 4 bytes, so the indices are taken over bit for
// bit.
ScriptingArrayPtr IntArray(const std::vector<UInt32>& values)
{
    return NewArray(Classes().int32, values.size(), values.data(), sizeof(UInt32));
}

// A float channel copied out at its stream's stride (in one copy when the stream holds it alone);
// empty when missing.
ScriptingArrayPtr GetFloatChannel(Mesh& mesh, int channel, ScriptingClassPtr elementClass, size_t elementSize)
{
    const VertexData& data = mesh.GetVertexData();
    // Bit n of the mask stands for channel n: channel 2 is tested with 4.
    if (!(mesh.GetAvailableChannels() & (1u << channel)))
        return CreateScriptingArray(elementClass, 0);
    const int count = mesh.GetVertexCount();
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, count);
    StridedPointer p = data.GetChannel(channel);
    // With no address or no vertices there is nothing to copy, and the array goes back as it was
    // created.
    if (array == nullptr || p.address == nullptr || count == 0)
        return array;
    char* out = static_cast<char*>(GetScriptingArrayElementAddress(array, 0, elementSize));
    // A stride equal to the element size means the elements lie back to back: 100 positions of 12
    // bytes go over as 1200 at once. In an interleaved stream with stride 32, vertex 3 is read at
    // offset 96 and written at 36.
    if ((size_t)p.stride == elementSize)
        std::memcpy(out, p.address, (size_t)count * elementSize);
    else
        for (int i = 0; i < count; ++i)
            std::memcpy(out + (size_t)i * elementSize, p.address + (size_t)i * p.stride, elementSize);
    return array;
}

// For channels that the mesh has to convert, where a raw copy won't do. The member function passed
// as get writes one T per vertex, so the array is created with exactly the vertex count before its
// first element is handed over. A missing channel gives an empty array without calling it.
template <typename T>
ScriptingArrayPtr GetConverted(Mesh& mesh, int channel, ScriptingClassPtr elementClass,
                               void (Mesh::*get)(T*) const)
{
    if (!(mesh.GetAvailableChannels() & (1u << channel)))
        return CreateScriptingArray(elementClass, 0);
    const int count = mesh.GetVertexCount();
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, count);
    // Converted straight into the managed array, whose elements are laid out as T.
    if (array != nullptr && count != 0)
        (mesh.*get)(GetScriptingArrayElementPtr<T>(array, 0));
    return array;
}

void Mesh_Internal_Create(ScriptingObjectPtr mono)
{
    // Creates the native side for a managed Mesh that is being constructed.
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return;
    // The order matters: Reset puts the mesh in its initial state, then it is bound to the managed
    // object, and OnAfterLoad runs last, on a mesh that is already set up and bound.
    mesh->Reset();
    if (mono != nullptr)
        BindScriptingWrapper(mono, mesh);
    mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Not guarded by the readable flag, so an unreadable mesh can be cleared too.
void Mesh_Clear(ScriptingObjectPtr self, bool keepVertexLayout)
{
    if (Mesh* mesh = ScriptingObjectToObject<Mesh>(self))
        mesh->Clear(keepVertexLayout);
}

// A missing mesh counts as not readable. The function is also registered as get_canAccess, so both
// properties give the same answer.
bool Mesh_get_isReadable(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    return mesh != nullptr && mesh->GetIsReadable();
}

ScriptingArrayPtr Mesh_get_vertices(ScriptingObjectPtr self)
{
    Mesh* mesh = ReadableMesh(self, "Not allowed to access vertices on mesh '%s'");
    // A null self gives null here, while an unreadable mesh gives an empty array. The normal,
    // tangent, UV and colour getters give an empty array in both cases.
    if (mesh == nullptr)
        return self ? CreateScriptingArray(Classes().vector3, 0) : nullptr;
    // 12 is the size of three 4-byte floats, and must agree with the managed vector class passed
    // beside it.
    return GetFloatChannel(*mesh, kVertexChannelPosition, Classes().vector3, 12);
}

void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    // The length is counted in vectors, not bytes or floats. A null array arrives as a null
    // pointer with length 0.
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access vertices on mesh '%s'"))
        mesh->SetVertices(ArrayData<Vector3f>(values), ArrayLength(values));
}

ScriptingArrayPtr Mesh_get_normals(ScriptingObjectPtr self)
{
    Mesh* mesh = ReadableMesh(self, "Not allowed to access normals on mesh '%s'");
    if (mesh == nullptr)
        return CreateScriptingArray(Classes().vector3, 0);
    return GetFloatChannel(*mesh, kVertexChannelNormal, Classes().vector3, 12);
}

void Mesh_set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access normals on mesh '%s'"))
        mesh->SetNormals(ArrayData<Vector3f>(values), ArrayLength(values));
}

ScriptingArrayPtr Mesh_get_tangents(ScriptingObjectPtr self)
{
    Mesh* mesh = ReadableMesh(self, "Not allowed to access tangents on mesh '%s'");
    if (mesh == nullptr)
        return CreateScriptingArray(Classes().vector4, 0);
    // Tangents have four floats, so 16 bytes each, against 12 for positions and normals.
    return GetFloatChannel(*mesh, kVertexChannelTangent, Classes().vector4, 16);
}

void Mesh_set_tangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access tangents on mesh '%s'"))
        mesh->SetTangents(ArrayData<Vector4f>(values), ArrayLength(values));
}

// Shared by uv and uv2. The format comes from the caller, so a refusal names the property the
// script used.
ScriptingArrayPtr GetUVSet(ScriptingObjectPtr self, int set, const char* format)
{
    Mesh* mesh = ReadableMesh(self, format);
    if (mesh == nullptr)
        return CreateScriptingArray(Classes().vector2, 0);
    // Set 0 reads the first UV channel; any other number selects the second, and the callers here
    // pass 0 or 1.
    const int channel = set == 0 ? kVertexChannelUV : kVertexChannelUV2;
    if (!(mesh->GetAvailableChannels() & (1u << channel)))
        return CreateScriptingArray(Classes().vector2, 0);
    // GetUV fills one Vector2f per vertex, so the buffer must have the vertex count before the
    // call; it is then copied into the managed array.
    std::vector<Vector2f> values(mesh->GetVertexCount());
    mesh->GetUV(set, values.data());
    return NewArray(Classes().vector2, values.size(), values.data(), sizeof(Vector2f));
}

ScriptingArrayPtr Mesh_get_uv(ScriptingObjectPtr self)
{
    return GetUVSet(self, 0, "Not allowed to access uv on mesh '%s'");
}

ScriptingArrayPtr Mesh_get_uv2(ScriptingObjectPtr self)
{
    return GetUVSet(self, 1, "Not allowed to access uv2 on mesh '%s'");
}

void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access uv on mesh '%s'"))
        mesh->SetUV(0, ArrayData<Vector2f>(values), ArrayLength(values));
}

void Mesh_set_uv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access uv2 on mesh '%s'"))
        mesh->SetUV(1, ArrayData<Vector2f>(values), ArrayLength(values));
}

ScriptingArrayPtr Mesh_get_colors(ScriptingObjectPtr self)
{
    Mesh* mesh = ReadableMesh(self, "Not allowed to access colors on mesh '%s'");
    if (mesh == nullptr)
        return CreateScriptingArray(Classes().color, 0);
    // colors and colors32 read the same stored channel. The template argument decides the form the
    // script gets: floats here, packed bytes in Mesh_get_colors32.
    return GetConverted<ColorRGBAf>(*mesh, kVertexChannelColor, Classes().color, &Mesh::GetColors);
}

void Mesh_set_colors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access colors on mesh '%s'"))
        mesh->SetColors(ArrayData<ColorRGBAf>(values), ArrayLength(values));
}

ScriptingArrayPtr Mesh_get_colors32(ScriptingObjectPtr self)
{
    Mesh* mesh = ReadableMesh(self, "Not allowed to access colors on mesh '%s'");
    if (mesh == nullptr)
        return CreateScriptingArray(Classes().color32, 0);
    return GetConverted<PackedColorRGBA>(*mesh, kVertexChannelColor, Classes().color32, &Mesh::GetColors32);
}

void Mesh_set_colors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    // The refusal text is the one used for colors, since both properties write the same channel.
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access colors on mesh '%s'"))
        mesh->SetColors32(ArrayData<PackedColorRGBA>(values), ArrayLength(values));
}

// The managed Bounds is the centre then the extents, as the engine's box.
void Mesh_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    if (Mesh* mesh = ScriptingObjectToObject<Mesh>(self))
        *out = mesh->GetBounds();
}

// Bounds can be read and replaced on an unreadable mesh, as neither touches the vertex data;
// RecalculateBounds is guarded.
void Mesh_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB* value)
{
    if (Mesh* mesh = ScriptingObjectToObject<Mesh>(self))
        mesh->SetBounds(*value);
}

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

void Mesh_RecalculateNormals(ScriptingObjectPtr self)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

void Mesh_Optimize(ScriptingObjectPtr self)
{
    // The result is unused: the lookup is kept for its check of the handle, and a live mesh is not
    // changed.
    ScriptingObjectToObject<Mesh>(self);
}

ScriptingArrayPtr Mesh_get_triangles(ScriptingObjectPtr self)
{
    // Reused between calls, so a script reading the list every frame allocates only its array.
    thread_local std::vector<UInt32> triangles;
    // Drops the previous call's list but keeps its memory. Without it an unreadable mesh would
    // hand the script the indices of the last mesh read on this thread.
    triangles.clear();
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access triangles on mesh '%s'"))
        mesh->GetTriangles(triangles);
    return IntArray(triangles);
}

void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to access triangles on mesh '%s'"))
    {
        // Assigning triangles replaces the whole sub-mesh layout: the count goes to 1 first, then
        // the list into sub-mesh 0. A mesh with 3 sub-meshes ends up with one.
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(ArrayData<UInt32>(values), ArrayLength(values), 0, kPrimitiveTriangles);
    }
}

// Reads one sub-mesh, where the triangles property asks the mesh for its whole list. An unreadable
// mesh leaves the vector empty, so the script gets an empty array and not null.
ScriptingArrayPtr Mesh_GetTriangles(ScriptingObjectPtr self, int subMesh)
{
    std::vector<UInt32> triangles;
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh->GetSubMeshTriangles(triangles, subMesh);
    return IntArray(triangles);
}

void Mesh_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr values, int subMesh)
{
    // Leaves the sub-mesh count alone, unlike the triangles property; a script changes it through
    // subMeshCount.
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh->SetIndices(ArrayData<UInt32>(values), ArrayLength(values), subMesh, kPrimitiveTriangles);
}

ScriptingArrayPtr Mesh_GetIndices(ScriptingObjectPtr self, int subMesh)
{
    std::vector<UInt32> indices;
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh->GetIndices(indices, subMesh);
    return IntArray(indices);
}

// The topology is the number from the managed enum, passed on unchanged, whereas SetTriangles
// fixes it to triangles. Topology and sub-mesh change places between the script's argument order
// and that of the mesh's SetIndices, and both are ints, so the compiler won't notice a mix-up.
void Mesh_SetIndices(ScriptingObjectPtr self, ScriptingArrayPtr values, int topology, int subMesh)
{
    if (Mesh* mesh = ReadableMesh(self, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh->SetIndices(ArrayData<UInt32>(values), ArrayLength(values), subMesh, topology);
}

int Mesh_GetTopology(ScriptingObjectPtr self, int subMesh)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return 0;
    // The casts fold two tests into one: -1 becomes 4294967295 and fails like an index past the
    // end. On a mesh with 2 sub-meshes, 0 and 1 pass.
    if ((unsigned)subMesh < (unsigned)mesh->GetSubMeshCount())
        return mesh->GetSubMesh(subMesh).topology;
    ErrorString("Failed getting topology. Submesh index is out of bounds.");
    return 0;
}

int Mesh_get_vertexCount(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    return mesh ? mesh->GetVertexCount() : 0;
}

int Mesh_get_subMeshCount(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    return mesh ? mesh->GetSubMeshCount() : 0;
}

void Mesh_set_subMeshCount(ScriptingObjectPtr self, int count)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return;
    // 0 is allowed; a negative count is logged and the sub-meshes stay as they were.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh->SetSubMeshCount(count);
}

void Mesh_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr values, int subMesh)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return;
    const size_t count = ArrayLength(values);
    const int* strip = ArrayData<int>(values);
    std::vector<UInt16> shortStrip(count);
    for (size_t i = 0; i < count; ++i)
        shortStrip[i] = (UInt16)strip[i];
    // The strip itself is not kept. It is expanded to a triangle list and stored with triangle
    // topology; 5 strip indices describe at most 3 triangles, which makes 9 list entries.
    std::vector<UInt32> triangles;
    StripToTriangles(shortStrip.data(), count, triangles);
    mesh->SetIndices(triangles.data(), triangles.size(), subMesh, kPrimitiveTriangles);
}

// Builds a strip afresh from the stored triangle list, so the result need not have the order or
// length of one set earlier through SetTriangleStrip. Without a mesh the array is empty.
ScriptingArrayPtr Mesh_GetTriangleStrip(ScriptingObjectPtr self, int subMesh)
{
    std::vector<UInt32> strip;
    if (Mesh* mesh = ScriptingObjectToObject<Mesh>(self))
    {
        std::vector<UInt32> triangles;
        mesh->GetSubMeshTriangles(triangles, subMesh);
        BuildTriangleStrip(triangles.data(), triangles.size(), strip);
    }
    return IntArray(strip);
}

// Writes the combination into self, after translating the managed instances into the native form.
// A null array gives an empty instance list, which still goes to CombineMeshes.
void Mesh_CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr combine, bool mergeSubMeshes, bool useMatrices)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return;
    const size_t count = ArrayLength(combine);
    const ScriptingCombineInstance* in = ArrayData<ScriptingCombineInstance>(combine);
    std::vector<CombineInstance> instances(count);
    for (size_t i = 0; i < count; ++i)
    {
        // An ID that leads to no mesh leaves a null pointer in the instance, which is passed on
        // with the others, so instance i keeps matching element i of the script's array.
        instances[i].mesh = PPtr<Mesh>(in[i].mesh).Dereference();
        instances[i].subMeshIndex = in[i].subMeshIndex;
        instances[i].transform = in[i].transform;
        // The managed struct has no lightmap placement, so a neutral one is filled in: a tiling of
        // 1 and an offset of 0 leave coordinates as they are, 0.25 * 1 + 0 = 0.25.
        instances[i].lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    }
    // Runs once after the loop, because it needs the complete list.
    CombineMeshes(instances, *mesh, mergeSubMeshes, useMatrices);
}

ScriptingArrayPtr Mesh_get_boneWeights(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    const std::vector<BoneInfluence>& skin = mesh->GetSkin();
    // The weights are copied as raw bytes, so BoneInfluence must match the managed BoneWeight
    // field for field. The script gets a copy: editing the array doesn't change the mesh until it
    // is assigned back.
    return NewArray(Classes().boneWeight, skin.size(), skin.data(), sizeof(BoneInfluence));
}

void Mesh_set_boneWeights(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    // Not guarded by the readable flag, like the getter. A null array arrives as length 0.
    if (Mesh* mesh = ScriptingObjectToObject<Mesh>(self))
        mesh->SetBoneWeights(ArrayData<BoneInfluence>(values), ArrayLength(values));
}

ScriptingArrayPtr Mesh_get_bindposes(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    const std::vector<Matrix4x4f>& poses = mesh->GetBindposes();
    // No bind poses gives an empty array, while a missing mesh gives null above. With 64 bytes to
    // a matrix, 20 poses copy 1280 bytes.
    return NewArray(Classes().matrix4x4, poses.size(), poses.data(), sizeof(Matrix4x4f));
}

void Mesh_set_bindposes(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ScriptingObjectToObject<Mesh>(self))
        mesh->SetBindposes(ArrayData<Matrix4x4f>(values), ArrayLength(values));
}

void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    // An unreadable mesh is skipped silently here; ReadableMesh is not used, so nothing is logged.
    if (mesh != nullptr && mesh->GetIsReadable())
        mesh->MarkDynamic();
}

void Mesh_UploadMeshData(ScriptingObjectPtr self, bool markNoLongerReadable)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    // Once the mesh is not readable, a further upload request is ignored without a message.
    if (mesh != nullptr && mesh->GetIsReadable())
        mesh->UploadMeshData(markNoLongerReadable);
}

int Mesh_get_blendShapeCount(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    return mesh ? (int)mesh->GetBlendShapes().channels.size() : 0;
}

// An index outside the shapes logs and gives "" instead of reading past the list.
ScriptingStringPtr Mesh_GetBlendShapeName(ScriptingObjectPtr self, int index)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    const auto& channels = mesh->GetBlendShapes().channels;
    // The cast makes a negative index a very large one, so a single comparison rejects both ends.
    // With 3 shapes, 0 to 2 pass.
    if ((unsigned)index >= channels.size())
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", index, (int)channels.size()).c_str());
        return CreateScriptingString("");
    }
    return CreateScriptingString(channels[index].name.c_str());
}

int Mesh_GetBlendShapeIndex(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Mesh* mesh = ScriptingObjectToObject<Mesh>(self);
    if (mesh == nullptr)
        return -1;
    // Converted once before the loop, so the search compares plain UTF-8 strings.
    const EngineString wanted = ScriptingStringToUTF8(name);
    const auto& channels = mesh->GetBlendShapes().channels;
    // The comparison is exact, including upper and lower case. When names repeat, the lowest index
    // wins; a name that isn't found gives -1, the same as a missing mesh.
    for (size_t i = 0; i < channels.size(); ++i)
        if (std::strcmp(wanted.c_str(), channels[i].name.c_str()) == 0)
            return (int)i;
    return -1;
}
}

void RegisterMeshBindings()
{
    // Script calls reach these functions by name, so a string must match its managed declaration
    // and the native's parameters must match the managed ones in order and type.
    RegisterInternalCall("QuarnEngine.Mesh::Internal_Create", &Mesh_Internal_Create);
    RegisterInternalCall("QuarnEngine.Mesh::Clear", &Mesh_Clear);
    RegisterInternalCall("QuarnEngine.Mesh::get_isReadable", &Mesh_get_isReadable);
    RegisterInternalCall("QuarnEngine.Mesh::get_canAccess", &Mesh_get_isReadable);
    RegisterInternalCall("QuarnEngine.Mesh::get_vertices", &Mesh_get_vertices);
    RegisterInternalCall("QuarnEngine.Mesh::set_vertices", &Mesh_set_vertices);
    RegisterInternalCall("QuarnEngine.Mesh::get_normals", &Mesh_get_normals);
    RegisterInternalCall("QuarnEngine.Mesh::set_normals", &Mesh_set_normals);
    RegisterInternalCall("QuarnEngine.Mesh::get_tangents", &Mesh_get_tangents);
    RegisterInternalCall("QuarnEngine.Mesh::set_tangents", &Mesh_set_tangents);
    RegisterInternalCall("QuarnEngine.Mesh::get_uv", &Mesh_get_uv);
    RegisterInternalCall("QuarnEngine.Mesh::set_uv", &Mesh_set_uv);
    RegisterInternalCall("QuarnEngine.Mesh::get_uv2", &Mesh_get_uv2);
    RegisterInternalCall("QuarnEngine.Mesh::set_uv2", &Mesh_set_uv2);
    RegisterInternalCall("QuarnEngine.Mesh::get_colors", &Mesh_get_colors);
    RegisterInternalCall("QuarnEngine.Mesh::set_colors", &Mesh_set_colors);
    RegisterInternalCall("QuarnEngine.Mesh::get_colors32", &Mesh_get_colors32);
    RegisterInternalCall("QuarnEngine.Mesh::set_colors32", &Mesh_set_colors32);
    RegisterInternalCall("QuarnEngine.Mesh::INTERNAL_get_bounds", &Mesh_INTERNAL_get_bounds);
    RegisterInternalCall("QuarnEngine.Mesh::INTERNAL_set_bounds", &Mesh_INTERNAL_set_bounds);
    RegisterInternalCall("QuarnEngine.Mesh::RecalculateBounds", &Mesh_RecalculateBounds);
    RegisterInternalCall("QuarnEngine.Mesh::RecalculateNormals", &Mesh_RecalculateNormals);
    RegisterInternalCall("QuarnEngine.Mesh::Optimize", &Mesh_Optimize);
    RegisterInternalCall("QuarnEngine.Mesh::get_triangles", &Mesh_get_triangles);
    RegisterInternalCall("QuarnEngine.Mesh::set_triangles", &Mesh_set_triangles);
    RegisterInternalCall("QuarnEngine.Mesh::GetTriangles", &Mesh_GetTriangles);
    RegisterInternalCall("QuarnEngine.Mesh::SetTriangles", &Mesh_SetTriangles);
    RegisterInternalCall("QuarnEngine.Mesh::GetIndices", &Mesh_GetIndices);
    RegisterInternalCall("QuarnEngine.Mesh::SetIndices", &Mesh_SetIndices);
    RegisterInternalCall("QuarnEngine.Mesh::GetTopology", &Mesh_GetTopology);
    RegisterInternalCall("QuarnEngine.Mesh::get_vertexCount", &Mesh_get_vertexCount);
    RegisterInternalCall("QuarnEngine.Mesh::get_subMeshCount", &Mesh_get_subMeshCount);
    RegisterInternalCall("QuarnEngine.Mesh::set_subMeshCount", &Mesh_set_subMeshCount);
    RegisterInternalCall("QuarnEngine.Mesh::SetTriangleStrip", &Mesh_SetTriangleStrip);
    RegisterInternalCall("QuarnEngine.Mesh::GetTriangleStrip", &Mesh_GetTriangleStrip);
    RegisterInternalCall("QuarnEngine.Mesh::CombineMeshes", &Mesh_CombineMeshes);
    RegisterInternalCall("QuarnEngine.Mesh::get_boneWeights", &Mesh_get_boneWeights);
    RegisterInternalCall("QuarnEngine.Mesh::set_boneWeights", &Mesh_set_boneWeights);
    RegisterInternalCall("QuarnEngine.Mesh::get_bindposes", &Mesh_get_bindposes);
    RegisterInternalCall("QuarnEngine.Mesh::set_bindposes", &Mesh_set_bindposes);
    RegisterInternalCall("QuarnEngine.Mesh::MarkDynamic", &Mesh_MarkDynamic);
    RegisterInternalCall("QuarnEngine.Mesh::UploadMeshData", &Mesh_UploadMeshData);
    RegisterInternalCall("QuarnEngine.Mesh::get_blendShapeCount", &Mesh_get_blendShapeCount);
    RegisterInternalCall("QuarnEngine.Mesh::GetBlendShapeName", &Mesh_GetBlendShapeName);
    RegisterInternalCall("QuarnEngine.Mesh::GetBlendShapeIndex", &Mesh_GetBlendShapeIndex);
}
