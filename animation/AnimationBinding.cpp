/*
 * Samples animation clips onto scene objects: curves are matched to targets once, then blended
 * straight into the targets' memory on each sample. RebuildBindings gives a distinct curve
 * identity one record in m_BoundCurves, and its index also addresses the curve tables of the
 * states. SampleInternal drives the work: check the bindings, rebuild or sort if dirty, pick the
 * active states, blend, add the additive states, then notify transforms. Blending takes a fast
 * path with bit masks while the active states fit in a fixed array, and a general path otherwise.
 * Raw target pointers are trusted only after ValidateBindings has matched them to instance IDs.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <unordered_map>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "animation/Animation.h"
#include "animation/GenericAnimationBindingCache.h"
#include "animation/NameHash.h"
#include "core/GameObject.h"
#include "core/InstanceIDMap.h"
#include "core/Transform.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "render/renderers/Renderer.h"

namespace
{
// Kept in the low four bits of BoundCurve::bindType, so a value must not exceed 15. The kind
// decides how the rest of the record is read. A blend shape puts its index in the bits from 4 up;
// the material kinds put a 20-bit property index in bits 4 to 23 and a component number from bit
// 28 up, and use target as a material index, not as an address.
enum BindKind : uint32_t
{
    kUnbound = 0,
    kBindPosition = 1,
    kBindRotation = 2,
    kBindScale = 3,
    kBindFloat = 5,
    kBindBool = 6,
    kBindBlendShape = 7,
    kBindGameObjectActive = 8,
    kBindMaterialReference = 9,
    kBindSpriteReference = 10,
    kBindMaterialFloat = 11,
    kBindMaterialVector = 12,
    kBindMaterialScaleOffset = 13,
};

uint32_t KindOf(const BoundCurve& bound)
{
    return bound.bindType & 0xF;
}

// The identifiers' hash over the bytes as signed chars (a PJW-style string hash).
uint32_t HashString(const std::string& text)
{
    // Each character shifts the hash by four bits; whatever reaches the top four bits is folded
    // back into bits 4 to 7 and then cleared, so the result stays below 2^28. For "ab" this gives
    // 97, then 97 * 16 + 98 = 1650. The signed cast makes bytes above 127 count as negative
    // numbers on platforms where plain char is unsigned too.
    uint32_t h = 0;
    for (char c : text)
    {
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        const uint32_t g = h & 0xF0000000u;
        h = (h ^ (g >> 24)) & ~g;
    }
    return h;
}

uint32_t CurveHash(const std::string& path, const std::string& attribute)
{
    // Zero must not come out of here, because CachedHash reads a zero in the curve as "not
    // computed yet" and would hash the strings again on each call. Results 0 and 1 both become 2.
    uint32_t h = HashString(path) ^ 4u ^ HashString(attribute);
    return h <= 1 ? 2 : h;
}

// Identifies what a curve animates. The strings are borrowed from the clip's curve or from the
// constants below, so an ID must not outlive the clip's curve arrays. The hash covers just path
// and attribute; classID and script are told apart by operator==, which compares the cheap
// integers before the strings.
struct CurveID
{
    const std::string* path;
    int classID;
    const std::string* attribute;
    int32_t script;
    uint32_t hash;
    bool operator==(const CurveID& o) const
    {
        return hash == o.hash && classID == o.classID && script == o.script && *path == *o.path && *attribute == *o.attribute;
    }
};
struct CurveIDHash
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};
// Maps an identity to its position in the order of first appearance, which is also its index in
// m_BoundCurves and in the curve tables of the states.
typedef std::unordered_map<CurveID, int, CurveIDHash> CurveIDSet;

// CurveID keeps the addresses of these strings, so they have to be long-lived objects and not
// temporaries built at the call.
const std::string kRotation = "m_LocalRotation";
const std::string kPosition = "m_LocalPosition";
const std::string kScale = "m_LocalScale";

template <class Curve>
uint32_t CachedHash(Curve& curve, const std::string& attribute)
{
    // The hash is stored in the curve itself, so later rebuilds skip the string walk. A nonzero
    // value is taken as it stands, which ties it to the path and attribute the curve had on first
    // use.
    if (curve.hash == 0)
        curve.hash = CurveHash(curve.path, attribute);
    return curve.hash;
}

// Calls visit(curveID, curvePointer, keyCount) for every curve of the clip, in binding order.
template <class Visit>
void ForEachClipCurve(AnimationClip& clip, Visit&& visit)
{
    // RebuildBindings walks the clips through here twice, once to collect identities and once to
    // fill the tables. The visitor gets the curve as an untyped pointer; the kind of the bound
    // record later decides which curve type it is cast back to.
    for (QuaternionCurve& c : clip.GetRotationCurves())
        visit(CurveID{&c.path, kTransformClassID, &kRotation, 0, CachedHash(c, kRotation)}, static_cast<const void*>(&c.curve),
              c.curve.GetKeyCount());
    for (Vector3Curve& c : clip.GetPositionCurves())
        visit(CurveID{&c.path, kTransformClassID, &kPosition, 0, CachedHash(c, kPosition)}, static_cast<const void*>(&c.curve),
              c.curve.GetKeyCount());
    for (Vector3Curve& c : clip.GetScaleCurves())
        visit(CurveID{&c.path, kTransformClassID, &kScale, 0, CachedHash(c, kScale)}, static_cast<const void*>(&c.curve),
              c.curve.GetKeyCount());
    for (FloatCurve& c : clip.GetFloatCurves())
        visit(CurveID{&c.path, c.classID, &c.attribute, c.script.m_InstanceID,
                      CachedHash(c, c.attribute)},
              static_cast<const void*>(&c.curve), c.curve.GetKeyCount());
}

}  // namespace

// Splits a material attribute into an index, a property and a component, and packs the last two
// into bindType. "[2]._Color.g" gives materialIndex 2, the property _Color and component 1 of a
// vector. Without a bracket the index is 0, and without a dot after the property the whole name is
// a plain float. On false, materialIndex may already have changed, so the outputs count only on
// true. The index is not compared with a renderer here; WriteBoundCurveValue does that.
bool ResolveMaterialAttribute(const std::string& attribute, int& materialIndex, uint32_t& bindType)
{
    std::string remainder = attribute;
    materialIndex = 0;
    if (!attribute.empty() && attribute[0] == '[')
    {
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        const size_t close = attribute.find(']');
        // The digits end at the bracket if it comes before the first dot, else at the dot. For
        // "[12]._Color" the dot is at 4 and the bracket at 3, so substr(1, 2) yields "12".
        const std::string digits = attribute.substr(1, (close != std::string::npos && close < dot ? close : dot) - 1);
        // Nine digits at most keep the number below 2^31, so atoi cannot overflow. Signs and
        // spaces, which atoi would accept, are refused too.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        materialIndex = std::atoi(digits.c_str());
        remainder = attribute.substr(dot + 1);
    }
    const size_t dot = remainder.find('.');
    if (dot == std::string::npos)
    {
        bindType = kBindMaterialFloat | ((static_cast<uint32_t>(FastPropertyName(remainder.c_str()).index) & 0xFFFFF) << 4);
        return true;
    }
    const uint32_t property = (static_cast<uint32_t>(FastPropertyName(remainder.substr(0, dot).c_str()).index) & 0xFFFFF) << 4;
    const std::string suffix = remainder.substr(dot + 1);
    if (suffix.empty())
        return false;
    // For scale and offset, the first letter of the suffix picks the pair and the last letter of
    // the whole attribute picks the axis. "_MainTex.scale.x" gives component 0 and
    // "_MainTex.offset.y" gives 3; a last letter other than x counts as the second axis.
    const char last = remainder.back();
    uint32_t kind = kBindMaterialVector, component = 0;
    switch (suffix[0])
    {
    case 'x': component = 0; break;
    case 'r':
        if (suffix.size() != 1)
            return false;
        component = 0;
        break;
    case 'y': case 'g': component = 1; break;
    case 'z': case 'b': component = 2; break;
    case 'w': case 'a': component = 3; break;
    case 's': kind = kBindMaterialScaleOffset; component = last == 'x' ? 0 : 1; break;
    case 'o': kind = kBindMaterialScaleOffset; component = last == 'x' ? 2 : 3; break;
    default: return false;
    }
    bindType = kind | property | (component << 28);
    return true;
}

namespace
{
// One type tree per class, built from the first object bound through a field path; the offsets
// hold for every object of the class. Freed with the class (FreeBindingTypeTrees).
std::unordered_map<int, std::unique_ptr<TypeTree>>* g_TypeTrees = nullptr;

const TypeTree& TypeTreeOfClass(Object& object)
{
    if (g_TypeTrees == nullptr)
        g_TypeTrees = new std::unordered_map<int, std::unique_ptr<TypeTree>>();
    // The map owns the trees through pointers, so a returned reference survives a rehash when
    // another class is added. It ends with FreeBindingTypeTrees.
    std::unique_ptr<TypeTree>& tree = (*g_TypeTrees)[object.GetClassID()];
    if (tree == nullptr)
    {
        tree.reset(new TypeTree());
        BuildObjectTypeTree(object, *tree, 0);
    }
    return *tree;
}
}  // namespace

void FreeBindingTypeTrees()
{
    // The pointer is set back to null so that the next lookup starts a new map and does not touch
    // the deleted one.
    delete g_TypeTrees;
    g_TypeTrees = nullptr;
}

// Binds a serialized field by its path in the class's type tree. The record receives a raw address
// inside the object, good only while that object lives, which is why the instance ID is stored
// beside it for ValidateBindings. On false, bound is left as it was.
bool ResolveFieldAttribute(Object& object, const std::string& attribute, BoundCurve& bound)
{
    const TypeTree* node = TypeTreeOfClass(object).FindByPath(attribute.c_str());
    const ClassRecord* record = FindObjectClass(object.GetClassID());
    // Just a leaf field that lies wholly inside the object may be bound, since the value is later
    // written through a bare pointer. The size is clamped at zero before the cast, because a
    // negative one would turn into a huge size_t and could wrap the sum.
    if (node == nullptr || !node->m_Children.empty() || node->m_ByteOffset < 0 || record == nullptr ||
        static_cast<size_t>(node->m_ByteOffset) + static_cast<size_t>(std::max(node->m_ByteSize, 0)) > record->size)
        return false;
    uint32_t kind = kUnbound;
    // The byte size is checked along with the type name because WriteBoundCurveValue stores
    // exactly four bytes for a float and one for a bool.
    if (node->m_Type == "float" && node->m_ByteSize == 4)
        kind = kBindFloat;
    else if ((node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & 0x100) != 0)) && node->m_ByteSize == 1)
        kind = kBindBool;
    else if (node->m_Type == "PPtr<Material>")
        kind = kBindMaterialReference;
    else if (node->m_Type == "PPtr<Sprite>")
        kind = kBindSpriteReference;
    if (kind == kUnbound)
        return false;
    bound.bindType = kind;
    bound.target = reinterpret_cast<char*>(&object) + node->m_ByteOffset;
    bound.targetObject = &object;
    bound.targetInstanceID = object.GetInstanceID();
    return true;
}

// Writes one blended scalar to its target. Position, rotation and scale are not handled here and
// return false, as they are written as whole vectors in BlendRecord and BlendPositions.
bool WriteBoundCurveValue(const BoundCurve& bound, float value)
{
    switch (KindOf(bound))
    {
    case kBindFloat:
        *static_cast<float*>(bound.target) = value;
        return true;
    // A blended bool is rarely exactly 0 or 1, so anything further than 0.001 from zero counts as
    // true: 0.3 and -1 give 1, 0.0005 gives 0. The active flag below follows the same rule.
    case kBindBool:
        *static_cast<uint8_t*>(bound.target) = std::fabs(value) > 0.001f ? 1 : 0;
        return true;
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(static_cast<Component*>(bound.targetObject))
            ->SetBlendShapeWeight(bound.bindType >> 4, value);
        return true;
    case kBindGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(std::fabs(value) > 0.001f ? 1 : 0);
        return true;
    case kBindMaterialFloat:
    case kBindMaterialVector:
    case kBindMaterialScaleOffset:
    {
        Renderer* renderer = static_cast<Renderer*>(bound.targetObject);
        // Here target carries the material index that BindCurveToTarget cast to a pointer, so it
        // must not be dereferenced. The index is compared with the count on each write, because
        // the renderer's materials can change after binding.
        const int index = static_cast<int>(reinterpret_cast<intptr_t>(bound.target));
        if (index >= renderer->GetMaterialCount())
            return false;
        Material* material = renderer->GetInstantiatedMaterial(index, false);
        if (material == nullptr)
            return false;
        const FastPropertyName name(static_cast<int>((bound.bindType >> 4) & 0xFFFFF));
        const int component = static_cast<int>(bound.bindType >> 28);
        if (KindOf(bound) == kBindMaterialFloat)
            material->SetFloat(name, value);
        else if (KindOf(bound) == kBindMaterialVector)
            material->SetColorComponent(name, component, value);
        else
            material->SetTexturePlacementComponent(name, component, value);
        return true;
    }
    default:
        return false;
    }
}

namespace
{
// Per-state weights of one binding's taking-part set, normalised (see the layer rules below).
void ComputeLayerWeights(AnimationState* const* states, int count, const bool* takes, float* out)
{
    // Scratch on the stack for the fast path's at most 32 states, else on the heap.
    constexpr int kStack = Animation::kMaxActiveStates + 1;
    int stackGroups[kStack];
    float stackSums[kStack];
    float stackScale[kStack];
    std::vector<int> heapGroups;
    std::vector<float> heapSums, heapScale;
    int* stateGroups = stackGroups;
    float* groupSums = stackSums;
    float* scale = stackScale;
    // There can be one group more than there are states at most, hence count + 1 entries. With 32
    // states that is 33, which still fits the stack arrays; only BlendAllStates can bring a longer
    // list.
    if (count + 1 > kStack)
    {
        heapGroups.resize(count + 1);
        heapSums.resize(count + 1);
        heapScale.resize(count + 1);
        stateGroups = heapGroups.data();
        groupSums = heapSums.data();
        scale = heapScale.data();
    }
    std::fill(groupSums, groupSums + count + 1, 0.0f);
    int group = 0;
    int previousLayer = count > 0 ? states[0]->GetLayer() : 0;
    for (int i = 0; i < count; ++i)
    {
        const int layer = states[i]->GetLayer();
        if (takes[i])
        {
            if (layer != previousLayer)
                ++group;
            groupSums[group] += states[i]->GetWeight();
            out[i] = states[i]->GetWeight();
        }
        else
        {
            out[i] = 0;
        }
        stateGroups[i] = group;
        previousLayer = layer;
    }
    // Groups are served in list order, so earlier states take precedence. A group whose weights
    // sum above 1 is scaled down to fit its share, and what it leaves goes to the next. Sums 0.6
    // and 1.0 give scales 1 and 0.4, so the second group contributes 0.4; a first sum of 2 gives
    // scale 0.5 and leaves nothing. A group with sum 0 passes the share on unchanged.
    float remaining = 1;
    for (int g = 0; g <= group; ++g)
    {
        const float m = std::max(groupSums[g], 1.0f);
        scale[g] = m > 0.0001f ? remaining * (1.0f / m) : 0.0f;
        remaining = std::max(0.0f, remaining - remaining * groupSums[g]);
    }
    float total = 0;
    for (int i = 0; i < count; ++i)
    {
        out[i] *= scale[stateGroups[i]];
        total += out[i];
    }
    // Brings the weights to a sum of 1, so a single state at weight 0.3 still drives its target
    // fully. If the total is practically zero, all results become 0 and no division takes place.
    const float inverse = total > 0.0001f ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        out[i] *= inverse;
}

// EvaluateClamp with its cached segment's cubic inline (the times move a little each frame, so
// the segment mostly holds); a miss, or a curve without keys, takes the full evaluation.
template <class T>
inline T EvaluateClampInline(AnimationCurveTpl<T>& curve, float t)
{
    // The segment is half open: a time equal to timeEnd belongs to the next one and goes to
    // EvaluateClamp.
    const CurveSegmentCache<T>& cache = curve.m_ClampCache;
    if (cache.time <= t && t < cache.timeEnd && curve.GetKeyCount() != 0)
        return cache.Evaluate(t);
    return curve.EvaluateClamp(t);
}

#if defined(__SSE2__)
// x, y, z of v in the first three lanes, without reading past it.
inline __m128 LoadVector3(const Vector3f& v)
{
    // Two floats are loaded into the low half and z alone into a second register; joining the
    // halves gives (x, y, z, 0).
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
}
#endif

// The blend of one position record over the active states' curve tables: the weighted sum of
// every taking-part state's clamped value, in state order, with the operations of
// sum = sum + EvaluateClamp(time) * weight (the cached cubic evaluated in place on a hit),
// written to out.
inline void BlendPositions(const void** const* curves, const float* times, const float* weights, int count, size_t b,
                           Vector3f& out)
{
#if defined(__SSE2__)
    // The three components side by side in one register; the fourth lane is never stored.
    __m128 sum = _mm_setzero_ps();
    for (int i = 0; i < count; ++i)
    {
        // The weight test has to come first. A state outside the record's mask has weight 0, and
        // its table may be null or shorter than b, so curves[i][b] must not be read for it.
        // Written as a negated comparison, the test also skips a NaN weight.
        if (!(weights[i] > 0) || curves[i][b] == nullptr)
            continue;
        auto* curve = static_cast<AnimationCurveTpl<Vector3f>*>(const_cast<void*>(curves[i][b]));
        const CurveSegmentCache<Vector3f>& cache = curve->m_ClampCache;
        const float t = times[i];
        __m128 value;
        if (cache.time <= t && t < cache.timeEnd && curve->GetKeyCount() != 0)
        {
            // d + u·(c + u·(b + u·a)); a, b and c are each followed by the next coefficient, so
            // their four-float loads stay inside the cache.
            const __m128 u = _mm_set1_ps(t - cache.time);
            value = _mm_mul_ps(u, _mm_loadu_ps(&cache.coeff[0].x));
            value = _mm_mul_ps(u, _mm_add_ps(_mm_loadu_ps(&cache.coeff[1].x), value));
            value = _mm_mul_ps(u, _mm_add_ps(_mm_loadu_ps(&cache.coeff[2].x), value));
            // The last coefficient has no further one behind it, so it goes through LoadVector3
            // and not through a four-float load.
            value = _mm_add_ps(LoadVector3(cache.coeff[3]), value);
        }
        else
            value = LoadVector3(curve->EvaluateClamp(t));
        sum = _mm_add_ps(sum, _mm_mul_ps(value, _mm_set1_ps(weights[i])));
    }
    // Stores x and y, then z on its own. A four-float store would overwrite whatever follows the
    // vector in the transform.
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), sum);
    _mm_store_ss(&out.z, _mm_movehl_ps(sum, sum));
#else
    Vector3f sum(0, 0, 0);
    for (int i = 0; i < count; ++i)
        if (weights[i] > 0 && curves[i][b] != nullptr)
        {
            auto* curve = static_cast<AnimationCurveTpl<Vector3f>*>(const_cast<void*>(curves[i][b]));
            sum = sum + EvaluateClampInline(*curve, times[i]) * weights[i];
        }
    out = sum;
#endif
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    // A sum of opposing or missing rotations can have almost no length, and dividing by it would
    // give huge values or NaN; identity is returned in that case. (0, 0, 0, 2) becomes (0, 0, 0,
    // 1).
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 0.00001f)
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Blends the curves of the taking-part states at `index` into the record's target.
void BlendRecord(BoundCurve& bound, int index, AnimationState* const* states, int count, const float* weights, bool onlyWhenAny,
                 Object*& pendingNotify)
{
    // The kind selects the type to which both the curve and the target are cast, so record and
    // table entry must agree on it. With onlyWhenAny set, a target that no state reaches with a
    // weight above 0.0001 keeps its value; without that check the zero sum would be written over
    // it.
    const uint32_t kind = KindOf(bound);
    bool any = false;
    if (kind == kBindPosition || kind == kBindScale)
    {
        Vector3f sum(0, 0, 0);
        for (int i = 0; i < count; ++i)
            if (weights[i] > 0 && states[i]->GetCurves()[index] != nullptr)
            {
                auto* curve = static_cast<AnimationCurveTpl<Vector3f>*>(const_cast<void*>(states[i]->GetCurves()[index]));
                sum = sum + curve->EvaluateClamp(states[i]->GetWrappedTime()) * weights[i];
                any = any || weights[i] > 0.0001f;
            }
        if (onlyWhenAny && !any)
            return;
        *static_cast<Vector3f*>(bound.target) = sum;
        // The scale was written directly into the field, so the transform has to derive its scale
        // type again.
        if (kind == kBindScale)
            static_cast<Transform*>(bound.targetObject)->RecomputeScaleType();
    }
    else if (kind == kBindRotation)
    {
        Quaternionf sum(0, 0, 0, 0);
        for (int i = 0; i < count; ++i)
            if (weights[i] > 0 && states[i]->GetCurves()[index] != nullptr)
            {
                auto* curve = static_cast<AnimationCurveTpl<Quaternionf>*>(const_cast<void*>(states[i]->GetCurves()[index]));
                Quaternionf q = curve->EvaluateClamp(states[i]->GetWrappedTime());
                // q and -q are the same rotation, but they cancel when added. Each value is
                // therefore flipped to the side of the sum so far: with sum (0, 0, 0, 0.5) and q
                // (0, 0, 0, -1) the dot product is -0.5 and q becomes (0, 0, 0, 1). For the first
                // state the sum is zero, so nothing flips.
                if (Dot(sum, q) < 0)
                    q = q * -1.0f;
                sum = Quaternionf(sum.x + q.x * weights[i], sum.y + q.y * weights[i], sum.z + q.z * weights[i], sum.w + q.w * weights[i]);
                any = any || weights[i] > 0.0001f;
            }
        if (onlyWhenAny && !any)
            return;
        *static_cast<Quaternionf*>(bound.target) = NormalizeOrIdentity(sum);
    }
    else if (kind != kUnbound)
    {
        float sum = 0;
        for (int i = 0; i < count; ++i)
            if (weights[i] > 0 && states[i]->GetCurves()[index] != nullptr)
            {
                auto* curve = static_cast<AnimationCurve*>(const_cast<void*>(states[i]->GetCurves()[index]));
                sum += curve->EvaluateClamp(states[i]->GetWrappedTime()) * weights[i];
                any = any || weights[i] > 0.0001f;
            }
        if (onlyWhenAny && !any)
            return;
        WriteBoundCurveValue(bound, sum);
        // OnAfterLoad is held back while consecutive records write to the same object, so several
        // fields cost one call. For records on A, A, B, object A is notified when B's record
        // arrives, and B stays pending. The caller must therefore notify the last pending object
        // after its loop.
        if (kind == kBindFloat || kind == kBindBool)
        {
            if (pendingNotify != nullptr && pendingNotify != bound.targetObject)
                pendingNotify->OnAfterLoad(kDefaultAwakeFromLoad);
            pendingNotify = bound.targetObject;
        }
    }
}
}  // namespace

// Finds the object a curve drives and fills the record with kind, address and owner. The special
// cases come before the type tree lookup at the end, because they need a setter or a packed index
// and not a plain write into a field.
bool BindCurveToTarget(Transform& root, const std::string& path, int classID, const std::string& attribute,
                       BoundCurve& bound, int32_t scriptInstanceID)
{
    // Resetting first means that a failed lookup leaves a default record and not the remains of an
    // earlier target. RebuildBindings keeps such a record in its slot so the indices stay aligned.
    bound = BoundCurve();
    Transform* transform = path.empty() ? &root : root.Find(path.c_str());
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return false;
    GameObject& owner = transform->GetGameObject();
    if (classID == kTransformClassID)
    {
        const uint32_t kind = attribute == kPosition ? kBindPosition : attribute == kRotation ? kBindRotation
                                                                   : attribute == kScale ? kBindScale : kUnbound;
        if (kind == kUnbound)
            return false;
        bound.bindType = kind;
        // These are the addresses of the transform's own fields, with the const of the getters
        // cast away. Blending thus goes past the setters, and BlendRecord and
        // NotifyAnimatedTransforms have to do the follow-up work.
        bound.target = kind == kBindPosition ? static_cast<void*>(const_cast<Vector3f*>(&transform->GetLocalPosition()))
                       : kind == kBindRotation ? static_cast<void*>(const_cast<Quaternionf*>(&transform->GetLocalRotation()))
                                               : static_cast<void*>(const_cast<Vector3f*>(&transform->GetLocalScale()));
        bound.targetObject = transform;
        bound.targetInstanceID = transform->GetInstanceID();
        return true;
    }
    if (classID == kGameObjectClassID && attribute == "m_IsActive")
    {
        bound.bindType = kBindGameObjectActive;
        bound.target = &owner;
        bound.targetObject = &owner;
        bound.targetInstanceID = owner.GetInstanceID();
        return true;
    }
    if (classID == kMaterialClassID)
    {
        // A material curve is bound to the renderer on the game object, not to a material, so the
        // material is looked up anew on each write.
        Component* renderer = FindComponentOfClass(owner, kRendererClassID);
        int materialIndex = 0;
        uint32_t bindType = 0;
        if (renderer == nullptr || !ResolveMaterialAttribute(attribute, materialIndex, bindType))
            return false;
        bound.bindType = bindType;
        // Index 0 makes target a null pointer, so a null target does not mean that the record is
        // unbound; the kind tells that.
        bound.target = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
        bound.targetObject = renderer;
        bound.targetInstanceID = renderer->GetInstanceID();
        return true;
    }
    if (classID == kMonoBehaviourClassID)
    {
        // A float or bool field of the managed instance of the first behaviour running the script,
        // found as the animator finds it (the script's field table in the binding cache).
        GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
        if (cache == nullptr)
            return false;
        GenericBinding binding;
        binding.attribute = HashName(attribute.c_str());
        binding.classID = kMonoBehaviourClassID;
        binding.script = PPtr<Object>(scriptInstanceID);
        BoundTarget target;
        if (cache->BindScriptField(binding, *transform, target) == -1 ||
            (target.kind != kBoundFloat && target.kind != kBoundBool) || target.targetObject == nullptr)
            return false;
        bound.bindType = target.kind == kBoundFloat ? kBindFloat : kBindBool;
        bound.target = target.targetPtr;
        bound.targetObject = target.targetObject;
        bound.targetInstanceID = target.targetObject->GetInstanceID();
        return true;
    }
    static const std::string kBlendShapePrefix = "blendShape.";
    // An attribute shorter than the prefix simply compares unequal here, so the offset used below
    // stays inside the string.
    if (classID == kSkinnedMeshRendererClassID && attribute.compare(0, kBlendShapePrefix.size(), kBlendShapePrefix) == 0)
    {
        Component* component = FindComponentOfClass(owner, kSkinnedMeshRendererClassID);
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(component);
        const Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        const int index = mesh != nullptr ? mesh->GetBlendShapeIndex(attribute.c_str() + kBlendShapePrefix.size()) : -1;
        if (index < 0)
            return false;
        // For "blendShape.Smile" the mesh is asked for "Smile". Index 3 is packed as 7 | (3 << 4)
        // = 55, and WriteBoundCurveValue gets 3 back by shifting right four bits.
        bound.bindType = kBindBlendShape | (static_cast<uint32_t>(index) << 4);
        bound.target = component;
        bound.targetObject = component;
        bound.targetInstanceID = component->GetInstanceID();
        return true;
    }
    // A float or bool field of a native component, found through its class's type tree.
    Object* target = classID == kGameObjectClassID ? static_cast<Object*>(&owner) : FindComponentOfClass(owner, classID);
    return target != nullptr && ResolveFieldAttribute(*target, attribute, bound);
}

// Drops the records along with what was derived from them. The rebuild flag is raised only if
// there was something to drop, so repeated calls on an empty set do not force a rebuild.
void Animation::ReleaseBindings()
{
    if (!m_BoundCurves.empty())
        m_DirtyMask |= kRebindDirty;
    m_BoundCurves.clear();
    m_BindingsChecked = false;
    m_AnimatedTransforms.clear();
    m_ActiveStateCount = 0;
}

void Animation::ValidateBindings()
{
    // Read first: an object leaving the map during the walk moves the count past this value.
    const uint32_t removals = IDMapRemovalCount();
    // If no object has left the ID map since the last full check, the bound objects are still
    // there and the walk is skipped.
    if (m_BindingsChecked && removals == m_CheckedRemovals)
        return;
    // A binding that must not be found (no object, an ID) would change its answer when an object
    // joins the map under its ID, so such a set is looked up every time.
    bool keep = true;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        // This is a record that never found a target; there is nothing to look up.
        if (bound.targetInstanceID == 0 && bound.targetObject == nullptr)
            continue;
        if (bound.targetObject == nullptr)
            keep = false;
        // Compares addresses without dereferencing targetObject, which may already be destroyed.
        // One mismatch drops the whole set, since the records and tables are rebuilt together.
        if (FindObjectInIDMap(bound.targetInstanceID) != bound.targetObject)
        {
            ReleaseBindings();
            m_DirtyMask |= kRebindDirty;
            return;
        }
    }
    m_BindingsChecked = keep;
    m_CheckedRemovals = removals;
}

void Animation::RebuildBindings()
{
    CurveIDSet identifiers;
    identifiers.reserve(1024);
    std::vector<CurveID> ordered;
    m_BoundCurves.clear();
    m_BindingsChecked = false;
    m_AnimatedTransforms.clear();
    m_TransformChangeMask = 0;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? static_cast<Transform*>(FindComponentOfClass(*gameObject, kTransformClassID)) : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_AnimationStates)
            if (state->GetClip() != nullptr)
                ForEachClipCurve(*state->GetClip(), [&](const CurveID& id, const void*, int) {
                    // Only the first curve with an identity adds a record. Two states that animate
                    // the same property of the same path therefore share one index, which is what
                    // lets them blend.
                    if (identifiers.emplace(id, static_cast<int>(ordered.size())).second)
                        ordered.push_back(id);
                });
        m_BoundCurves.resize(ordered.size());
        std::vector<Transform*> marked;
        std::vector<Transform*> targets(ordered.size(), nullptr);
        for (size_t i = 0; i < ordered.size(); ++i)
        {
            const CurveID& id = ordered[i];
            BoundCurve& bound = m_BoundCurves[i];
            if (!BindCurveToTarget(*root, *id.path, id.classID, *id.attribute, bound, id.script))
                continue;
            const uint32_t kind = KindOf(bound);
            if (kind == kBindPosition || kind == kBindRotation || kind == kBindScale)
            {
                Transform* transform = static_cast<Transform*>(bound.targetObject);
                targets[i] = transform;
                if (std::find(marked.begin(), marked.end(), transform) == marked.end())
                    marked.push_back(transform);
                // The mask is gathered over all records, so the notified transforms receive the
                // same bits even if one of them has just its position animated.
                m_TransformChangeMask |= kind == kBindPosition ? 1u : kind == kBindRotation ? 2u : 8u;
            }
        }
        // Only the top-most animated transforms are notified.
        std::vector<Transform*> pending{root};
        // Walks down from the root and stops at an animated transform without visiting its
        // children. If Hip and Hip/Leg are both animated, only Hip is listed. Children are pushed
        // last to first so that they are popped in sibling order.
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            if (std::find(marked.begin(), marked.end(), transform) != marked.end())
            {
                m_AnimatedTransforms.push_back(transform);
                continue;
            }
            for (int c = transform->GetChildrenCount(); c-- > 0;)
                if (Transform* child = transform->GetChild(c))
                    pending.push_back(child);
        }
        // Has to finish before the clone loop below, which hands these tables on to clones without
        // one of their own.
        for (AnimationState* state : m_AnimationStates)
        {
            if (state->IsClone() && !state->HasFlag(AnimationState::kOwnsCurves))
                continue;
            // The table spans the full record list, not just this clip's curves, so a record index
            // can be used on it directly. Entries without a curve are null and mean that the state
            // takes no part in that record.
            state->AllocateCurves(static_cast<int>(ordered.size()));
            if (state->GetClip() == nullptr)
                continue;
            const void** curves = state->GetCurves();
            ForEachClipCurve(*state->GetClip(), [&](const CurveID& id, const void* curve, int keyCount) {
                // A curve with fewer than two keys keeps its record but gets no table entry, so it
                // never contributes. ApplyAdditiveStates relies on this when it reads key 0
                // without checking the count.
                if (keyCount < 2)
                    return;
                // The lookup cannot miss, because the first pass entered the curves of these same
                // clips.
                const int index = identifiers.find(id)->second;
                const uint32_t kind = KindOf(m_BoundCurves[index]);
                // A state can be restricted to part of the hierarchy. The filter applies to
                // transform records alone; floats and other properties pass regardless.
                if ((kind == kBindPosition || kind == kBindRotation || kind == kBindScale) && targets[index] != nullptr &&
                    !state->ShouldMixTransform(*targets[index]))
                    return;
                curves[index] = curve;
            });
        }
        // Clones share their source's array.
        for (AnimationState* clone : m_AnimationStates)
            if (clone->IsClone() && !clone->HasFlag(AnimationState::kOwnsCurves))
                for (AnimationState* source : m_AnimationStates)
                    if (!source->IsClone() && source->GetName() == clone->GetParentName())
                        clone->ShareCurves(*source);
    }
    // Forces BuildActiveStates to compute the state masks anew. With the old count it could find
    // the same states, return early and leave the new records without masks.
    m_ActiveStateCount = 0;
    // Cleared even if no root transform was found, so the rebuild is not repeated on each sample.
    m_DirtyMask &= ~kRebindDirty;
}

// Collects the states that take part in normal blending and works out which records each one
// drives. Returns false when they do not fit the array, leaving m_ActiveStates untouched, and
// SampleInternal then uses BlendAllStates.
bool Animation::BuildActiveStates()
{
    AnimationState* taken[kMaxActiveStates];
    int count = 0;
    for (size_t i = 0; i < m_AnimationStates.size(); ++i)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!(state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 0.0001f && state->GetBlendMode() == 0))
            continue;
        if (count == kMaxActiveStates)
            return false;
        taken[count++] = state;
    }
    // The masks depend on which states are active, their order and their tables, not on their
    // weights. An unchanged list can keep them, so fading a weight costs nothing here until the
    // state crosses the threshold.
    if (count == m_ActiveStateCount && std::equal(taken, taken + count, m_ActiveStates))
        return true;
    std::copy(taken, taken + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        // Bit i stands for the i-th active state. If states 0 and 2 have a curve for this record,
        // the mask is 1 | 4 = 5. This is also where the table length is checked, so later reads
        // behind the mask need no test.
        uint32_t mask = 0;
        for (int i = 0; i < count; ++i)
            if (taken[i]->GetCurves() != nullptr && static_cast<int>(b) < taken[i]->GetCurveCount() && taken[i]->GetCurves()[b] != nullptr)
                mask |= 1u << i;
        m_BoundCurves[b].stateMask = mask;
    }
    return true;
}

void Animation::BlendActiveStates()
{
    float weights[kMaxActiveStates];
    bool takes[kMaxActiveStates];
    uint32_t lastMask = 0;
    bool haveWeights = false;
    Object* pendingNotify = nullptr;
    // The states' curve tables and times, read once: a position record's blend writes only the
    // transform's field, so they stay as they are through the walk.
    const void** curves[kMaxActiveStates];
    float times[kMaxActiveStates];
    const int count = m_ActiveStateCount;
    for (int i = 0; i < count; ++i)
    {
        curves[i] = m_ActiveStates[i]->GetCurves();
        times[i] = m_ActiveStates[i]->GetWrappedTime();
    }
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        BoundCurve& bound = m_BoundCurves[b];
        const uint32_t kind = KindOf(bound);
        if (kind == kUnbound || bound.stateMask == 0)
            continue;
        // Layer weights depend on the mask and on the layers and weights of the states, so
        // neighbouring records with the same mask reuse them.
        if (!haveWeights || bound.stateMask != lastMask)
        {
            LayerWeightMemo& memo = m_LayerWeightMemo;
            // The memo outlives the call, so steady weights are not computed again on the next
            // sample. It holds one entry, whose key is the count, the mask and the layers and
            // weights of the states.
            bool same = memo.count == count && memo.mask == bound.stateMask;
            for (int i = 0; same && i < count; ++i)
            {
                const float w = m_ActiveStates[i]->GetWeight();
                // The weights are compared bit by bit, so the stored result is reused only for
                // exactly the same input.
                same = memo.layers[i] == m_ActiveStates[i]->GetLayer() && std::memcmp(&memo.weights[i], &w, sizeof w) == 0;
            }
            if (same)
                std::copy(memo.out, memo.out + count, weights);
            else
            {
                for (int i = 0; i < count; ++i)
                    takes[i] = (bound.stateMask & (1u << i)) != 0;
                ComputeLayerWeights(m_ActiveStates, count, takes, weights);
                memo.count = count;
                memo.mask = bound.stateMask;
                for (int i = 0; i < count; ++i)
                {
                    memo.layers[i] = m_ActiveStates[i]->GetLayer();
                    memo.weights[i] = m_ActiveStates[i]->GetWeight();
                    memo.out[i] = weights[i];
                }
            }
            lastMask = bound.stateMask;
            haveWeights = true;
        }
        if (kind == kBindPosition)
        {
            // BlendRecord's position case, with the tables above.
            BlendPositions(curves, times, weights, count, b, *static_cast<Vector3f*>(bound.target));
            continue;
        }
        // Records with an empty mask were skipped above, so there is a state to blend and
        // onlyWhenAny can be false.
        BlendRecord(bound, static_cast<int>(b), m_ActiveStates, count, weights, false, pendingNotify);
    }
    // BlendRecord notifies an object only when the next one comes along, so the last one is still
    // waiting here.
    if (pendingNotify != nullptr)
        pendingNotify->OnAfterLoad(kDefaultAwakeFromLoad);
}

// The path for more active states than a 32-bit mask can hold. It runs over the full state list
// and decides participation anew for each record.
void Animation::BlendAllStates()
{
    const int count = static_cast<int>(m_AnimationStates.size());
    std::vector<float> weights(count);
    // A plain bool array, because std::vector<bool> packs its bits and cannot supply the bool
    // pointer that ComputeLayerWeights takes.
    std::unique_ptr<bool[]> takes(new bool[count]);
    Object* pendingNotify = nullptr;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        BoundCurve& bound = m_BoundCurves[b];
        if (KindOf(bound) == kUnbound)
            continue;
        for (int i = 0; i < count; ++i)
        {
            AnimationState* state = m_AnimationStates[i];
            takes[i] = state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 0.0001f && state->GetBlendMode() == 0 &&
                       state->GetCurves() != nullptr && static_cast<int>(b) < state->GetCurveCount() && state->GetCurves()[b] != nullptr;
        }
        ComputeLayerWeights(m_AnimationStates.data(), count, takes.get(), weights.data());
        // Shares that layering has made negligible are set to zero, so BlendRecord skips those
        // states and does not evaluate their curves.
        for (int i = 0; i < count; ++i)
            if (weights[i] <= 0.0001f)
                weights[i] = 0;
        BlendRecord(bound, static_cast<int>(b), m_AnimationStates.data(), count, weights.data(), true, pendingNotify);
    }
    if (pendingNotify != nullptr)
        pendingNotify->OnAfterLoad(kDefaultAwakeFromLoad);
}

// Adds the movement of additive states, measured from the first key of their curves, to the value
// already in the target. It must therefore run after normal blending, which would otherwise
// overwrite the result. Only transform records are affected.
void Animation::ApplyAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_AnimationStates)
        if (state->GetBlendMode() == AnimationState::kAdditive && state->GetClip() != nullptr && state->GetEnabled() &&
            state->GetWeight() > 0.0001f && state->GetCurves() != nullptr)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        BoundCurve& bound = m_BoundCurves[b];
        const uint32_t kind = KindOf(bound);
        if (kind != kBindPosition && kind != kBindRotation && kind != kBindScale)
            continue;
        bool any = false;
        if (kind == kBindRotation)
        {
            Quaternionf r = *static_cast<Quaternionf*>(bound.target);
            for (AnimationState* state : additive)
            {
                if (static_cast<int>(b) >= state->GetCurveCount() || state->GetCurves()[b] == nullptr)
                    continue;
                auto* curve = static_cast<AnimationCurveTpl<Quaternionf>*>(const_cast<void*>(state->GetCurves()[b]));
                // Additive weights are not shared out between layers; each is just limited to the
                // range 0 to 1, so a weight of 3 acts as 1.
                const float w = std::min(1.0f, std::max(0.0f, state->GetWeight()));
                // The conjugate of the first key undoes the starting rotation, which leaves the
                // turn made since then. This holds for unit quaternions.
                Quaternionf d = Conjugate(curve->GetKey(0).value) * curve->EvaluateClamp(state->GetWrappedTime());
                if (d.w < 0)
                    d = d * -1.0f;
                // Fades the turn between identity and its full size: at w = 0 the result is (0, 0,
                // 0, 1), at w = 1 it is d. A quarter turn (0, 0, 0.707, 0.707) at w = 0.5 becomes
                // (0, 0, 0.354, 0.854), normalised to (0, 0, 0.383, 0.924), which is 45 degrees.
                // The flip above makes this take the shorter way round.
                d = NormalizeOrIdentity(Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1) * w + 1));
                // Quaternion products depend on their order, so with several additive states the
                // order of the list affects the result.
                r = r * d;
                any = true;
            }
            if (any)
                *static_cast<Quaternionf*>(bound.target) = NormalizeOrIdentity(r);
        }
        else
        {
            Vector3f v = *static_cast<Vector3f*>(bound.target);
            for (AnimationState* state : additive)
            {
                if (static_cast<int>(b) >= state->GetCurveCount() || state->GetCurves()[b] == nullptr)
                    continue;
                auto* curve = static_cast<AnimationCurveTpl<Vector3f>*>(const_cast<void*>(state->GetCurves()[b]));
                const float w = std::min(1.0f, std::max(0.0f, state->GetWeight()));
                // With a first key of 1, a current value of 1.5 and w = 0.5, the target moves by
                // 0.25.
                v = v + (curve->EvaluateClamp(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                any = true;
            }
            if (any)
            {
                *static_cast<Vector3f*>(bound.target) = v;
                if (kind == kBindScale)
                    static_cast<Transform*>(bound.targetObject)->RecomputeScaleType();
            }
        }
    }
}

// Blending writes into the transforms' fields without telling them, so the change is announced
// here in one go, after normal and additive blending are both done.
void Animation::NotifyAnimatedTransforms()
{
    const int mask = static_cast<int>(m_TransformChangeMask | (m_AnimatePhysics ? 0x10u : 0u));
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}

// The order matters. Validation may raise the rebuild flag, so it precedes the test of that flag,
// and no target is written before it has run. Sorting comes before the active states are gathered,
// because layer weights are assigned in list order.
void Animation::SampleInternal()
{
    ValidateBindings();
    if (m_DirtyMask & kRebindDirty)
        RebuildBindings();
    if (m_DirtyMask & kResortDirty)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    // With no active state, normal blending is skipped and targets keep their values, while
    // additive states are still applied.
    if (!BuildActiveStates())
        BlendAllStates();
    else if (m_ActiveStateCount > 0)
        BlendActiveStates();
    ApplyAdditiveStates();
    NotifyAnimatedTransforms();
}
