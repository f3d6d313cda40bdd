/*
 * Packs rectangles by recursive splitting: Insert walks to a free leaf, cuts it across its roomier
 * side and descends into the near piece until the leaf fits closely enough to be marked used. A
 * node has both children or neither, so testing left suffices.
 */
#include "foundation/AtlasNode.h"

void AtlasNode::DeleteChildren()
{
    delete left;
    delete right;
    left = right = nullptr;
}

void AtlasNode::Reset()
{
    DeleteChildren();
    used = false;
}

AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool align)
{
    if (left != nullptr)
    {
        if (AtlasNode* found = left->Insert(w, h, padding, align))
            return found;
        return right->Insert(w, h, padding, align);
    }
    if (used)
        return nullptr;
    // The half pixel absorbs float rounding in child sizes computed as coordinate differences.
    if (w > width - padding + 0.5f || h > height - padding + 0.5f)
        return nullptr;
    const float dw = width - w;
    const float dh = height - h;
    if ((dw <= 2.0f * padding && dh <= 2.0f * padding) || (align && dw < 4.0f && dh < 4.0f))
    {
        used = true;
        return this;
    }
    int pw = (int)(w + padding);
    int ph = (int)(h + padding);
    // A w of 29 with padding 2 gives 31, rounded up to 32, where the right child starts.
    if (align)
    {
        pw = (pw + 3) & ~3;
        ph = (ph + 3) & ~3;
    }
    const float right_ = x + width;
    const float top = y + height;
    if (dw > dh)
    {
        left = new AtlasNode(x, y, (x + w + padding) - x, top - y);
        right = new AtlasNode(x + pw, y, right_ - (x + pw), top - y);
    }
    else
    {
        left = new AtlasNode(x, y, right_ - x, (y + h + padding) - y);
        right = new AtlasNode(x, y + ph, right_ - x, top - (y + ph));
    }
    return left->Insert(w, h, padding, align);
}

int AtlasNextPowerOfTwo(int v)
{
    // Subtracting 1 first keeps exact powers: 8 becomes 7 and returns 8, while 5 becomes 4, fills
    // to 7 and also returns 8.
    unsigned u = (unsigned)v - 1u;
    u |= u >> 1;
    u |= u >> 2;
    u |= u >> 4;
    u |= u >> 8;
    u |= u >> 16;
    return (int)(u + 1u);
}
