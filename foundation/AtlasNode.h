#pragma once

// The packing tree of the texture atlas packer: a space-partitioning tree of two-way splits over
// the atlas, in atlas pixels. A node with children is an inner node; a leaf is free or used (it
// holds one texture). Lives for one packing attempt. Any thread that owns it.
struct AtlasNode
{
    AtlasNode* left = nullptr;
    AtlasNode* right = nullptr;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool used = false;

    AtlasNode() = default;
    AtlasNode(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    ~AtlasNode() { DeleteChildren(); }
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    // A free leaf of at least width × height (plus padding) marked used, or null when none is
    // left. With align the split positions are multiples of 4 (block-compressed atlases).
    AtlasNode* Insert(float width, float height, float padding, bool align);
    // Deletes the subtree and marks the node free.
    void Reset();
    void DeleteChildren();
};

// The next power of two at or above v (1 stays 1, 0 gives 0).
int AtlasNextPowerOfTwo(int v);
