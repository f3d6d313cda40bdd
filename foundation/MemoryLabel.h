/*
 * Defines labels as plain integers that the memory manager uses as indices into its table of
 * allocators. While the manager is inactive the entries lead to the fallback heap;
 * CreateAllocators points them at the default heap and then redirects a few. On release the label
 * only decides where the search for the owner starts.
 */
#pragma once

#include <cstdint>

// A memory label says what an allocation is for. Every engine allocation names one; the memory
// manager maps each label to the allocator that serves it. The numbers are persistent (0 to 92)
// and the names are what the out-of-memory report prints.

using MemoryLabel = int32_t;

// While the manager is active, a kMemTempAlloc request that the thread's stack cannot serve
// continues under this label, and a failure is reported under it.
constexpr MemoryLabel kMemDefault = 0;
constexpr MemoryLabel kMemPermanent = 1;
// Passed by the global operator new and delete, and mapped to an allocator of its own.
constexpr MemoryLabel kMemNewDelete = 2;
constexpr MemoryLabel kMemMallocFree = 3;
constexpr MemoryLabel kMemThread = 4;
constexpr MemoryLabel kMemPVS = 5;
constexpr MemoryLabel kMemManager = 6;
// Labels 7 to 11 and 13 share one heap; kMemParticles (12), in between, stays on the default heap.
constexpr MemoryLabel kMemDynamicGeometry = 7;
constexpr MemoryLabel kMemVertexData = 8;
constexpr MemoryLabel kMemImmediateGeometry = 9;
constexpr MemoryLabel kMemGeometry = 10;
constexpr MemoryLabel kMemBatchedGeometry = 11;
constexpr MemoryLabel kMemParticles = 12;
constexpr MemoryLabel kMemTexture = 13;
constexpr MemoryLabel kMemShader = 14;
constexpr MemoryLabel kMemTextureCache = 15;
constexpr MemoryLabel kMemGfxDevice = 16;
constexpr MemoryLabel kMemGfxThread = 17;
constexpr MemoryLabel kMemAnimation = 18;
constexpr MemoryLabel kMemAudio = 19;
constexpr MemoryLabel kMemAudioData = 20;
constexpr MemoryLabel kMemAudioProcessing = 21;
constexpr MemoryLabel kMemFMOD = 22;
constexpr MemoryLabel kMemFont = 23;
constexpr MemoryLabel kMemPhysics = 24;
constexpr MemoryLabel kMemSerialization = 25;
constexpr MemoryLabel kMemIO = 26;
constexpr MemoryLabel kMemIO2 = 27;
constexpr MemoryLabel kMemThreadStack = 28;
constexpr MemoryLabel kMemTextAsset = 29;
constexpr MemoryLabel kMemGarbageCollector = 30;
constexpr MemoryLabel kMemGLib = 31;
constexpr MemoryLabel kMemGLibImage = 32;
constexpr MemoryLabel kMemMono = 33;
constexpr MemoryLabel kMemMonoCode = 34;
// Has a separate heap, though inside a load its blocks may be cut from the load region instead.
constexpr MemoryLabel kMemBaseObject = 35;
constexpr MemoryLabel kMemResource = 36;
constexpr MemoryLabel kMemRenderer = 37;
constexpr MemoryLabel kMemTransform = 38;
constexpr MemoryLabel kMemFile = 39;
constexpr MemoryLabel kMemTempOverflow = 40;
constexpr MemoryLabel kMemNetwork = 41;
constexpr MemoryLabel kMemWebCam = 42;
// Labels 43 to 45 share one heap; the table of external allocations is charged to 44.
constexpr MemoryLabel kMemProfiler = 43;
constexpr MemoryLabel kMemMemoryProfiler = 44;
constexpr MemoryLabel kMemMemoryProfilerString = 45;
constexpr MemoryLabel kMemCulling = 46;
constexpr MemoryLabel kMemSkinning = 47;
constexpr MemoryLabel kMemTerrain = 48;
constexpr MemoryLabel kMemShadow = 49;
constexpr MemoryLabel kMemSTL = 50;
constexpr MemoryLabel kMemString = 51;
// Mapped to the fallback heap, which teardown does not retire, so this label has the same
// allocator before, during and after the manager's active period.
constexpr MemoryLabel kMemStaticString = 52;
constexpr MemoryLabel kMemDynamicArray = 53;
constexpr MemoryLabel kMemUTF16String = 54;
constexpr MemoryLabel kMemUtility = 55;
constexpr MemoryLabel kMemCurl = 56;
constexpr MemoryLabel kMemPoolAlloc = 57;
constexpr MemoryLabel kMemNavigation = 58;
constexpr MemoryLabel kMemAssetServerCache = 59;
constexpr MemoryLabel kMemTypeTree = 60;
constexpr MemoryLabel kMemScriptManager = 61;
constexpr MemoryLabel kMemSubstance = 62;
constexpr MemoryLabel kMemSprites = 63;
constexpr MemoryLabel kMemClusterRenderer = 64;
constexpr MemoryLabel kMemEditorGui = 65;
constexpr MemoryLabel kMemEditorUtility = 66;
constexpr MemoryLabel kMemVersionControl = 67;
constexpr MemoryLabel kMemUndoBuffer = 68;
constexpr MemoryLabel kMemUndo = 69;
constexpr MemoryLabel kMemAssetDatabase = 70;
constexpr MemoryLabel kMemPreviewImage = 71;
constexpr MemoryLabel kMemAssetImporter = 72;
constexpr MemoryLabel kMemFBXImporter = 73;
// Tried on the calling thread's stack first. Freeing such a block under another label skips the
// quick pop and makes the manager search for its owner.
constexpr MemoryLabel kMemTempAlloc = 74;
constexpr MemoryLabel kMemWiiDefault1 = 75;
constexpr MemoryLabel kMemWiiDefault2 = 76;
constexpr MemoryLabel kMemWiiRVLAux1 = 77;
constexpr MemoryLabel kMemWiiRVLAux2 = 78;
constexpr MemoryLabel kMemWiiRenderTexture = 79;
constexpr MemoryLabel kMemWiiStrapReminder = 80;
constexpr MemoryLabel kMemWiiHBM = 81;
constexpr MemoryLabel kMemWiiMovie = 82;
constexpr MemoryLabel kMemWiiInput = 83;
constexpr MemoryLabel kMemWiiNand = 84;
constexpr MemoryLabel kMemWiiVI = 85;
constexpr MemoryLabel kMemWiiSkinning = 86;
constexpr MemoryLabel kMemWiiPThreads = 87;
constexpr MemoryLabel kMemPS3VideoMemory = 88;
constexpr MemoryLabel kMemPS3RingBuffers = 89;
constexpr MemoryLabel kMemPS3RSXBuffers = 90;
constexpr MemoryLabel kMemPS3DelayedRelease = 91;
constexpr MemoryLabel kMemWinRTTLS = 92;

// One past the highest label, 92 + 1 = 93; it is a count and has no name of its own.
constexpr MemoryLabel kMemLabelCount = 93;

// The label's name ("Default", "TempAlloc", ...); null for a label outside 0 to 92.
const char* GetMemoryLabelName(MemoryLabel label);
