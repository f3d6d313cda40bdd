/*
 * Compiles the parameters and layers of a YAML controller entry into a ControllerConstant and
 * stores it in an AnimatorController. ApplyControllerSource drives one Compiler: clip ids are
 * collected first, then parameters, then layers, because motions look up clips while blend trees
 * and conditions look up parameters. A layer becomes a state machine whose states hold their
 * transitions and one blend tree. The records are built in an arena that lives for the length of
 * the call, and the hashed names are gathered beside them for the controller.
 */
#include "tools/databuild/ControllerSource.h"

#include <map>
#include <set>
#include <vector>

#include "animation/AnimatorController.h"
#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"

using namespace kinerva;

namespace
{
int ControllerLine(const YAML::Node& node)
{
    return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

// Kept per declared parameter so that RequireParameter can check the type when a blend tree names
// it.
struct ParameterInfo
{
    uint32_t type;
};

// Holds the lookup tables shared by the compile steps. A step reports a bad source through Fail
// and returns false or nullptr, and its caller must then stop, as later steps rely on the tables
// and records being complete.
class Compiler
{
public:
    Compiler(memory::ChainedAllocator& arena, int& errorLine, std::string& error)
        : m_Arena(arena), m_ErrorLine(errorLine), m_Error(error)
    {
    }

    // Returns false in every case, so a bool method can write "return Fail(...)". Methods that
    // return a pointer append ", nullptr" to turn the same call into their own failure value.
    bool Fail(const YAML::Node& at, const std::string& what)
    {
        m_ErrorLine = ControllerLine(at);
        m_Error = what;
        return false;
    }

    template <class T>
    T* Record()
    {
        return blob_detail::NewRecord<T>(m_Arena, 4);
    }
    // Copies the values into the arena, so the vector may be a temporary. The count is set only
    // when the block was allocated and linked; otherwise it is 0 and a reader sees an empty array,
    // not a count without data.
    template <class T>
    void Store(OffsetArray<T>& array, const std::vector<T>& values)
    {
        T* data = blob_detail::NewArray<T>(m_Arena, (uint32_t)values.size(), 4);
        for (size_t i = 0; data != nullptr && i < values.size(); ++i)
            data[i] = values[i];
        array.m_Count = data != nullptr && array.m_Data.Set(data) ? (uint32_t)values.size() : 0;
    }
    // Like Store, but the slots are linked to records that already exist. The records themselves
    // are not copied, so they have to live as long as the array that points to them.
    template <class T>
    void StorePointers(OffsetArray<OffsetPtr<T>>& array, const std::vector<T*>& records)
    {
        OffsetPtr<T>* data = blob_detail::NewArray<OffsetPtr<T>>(m_Arena, (uint32_t)records.size(), 4);
        for (size_t i = 0; data != nullptr && i < records.size(); ++i)
            data[i].Set(records[i]);
        array.m_Count = data != nullptr && array.m_Data.Set(data) ? (uint32_t)records.size() : 0;
    }

    // Records the text behind a hash, since the constants keep only the hash. Naming the same
    // string twice, as when two layers both have a state "Idle", leaves one entry.
    void Name(const std::string& name) { m_Names[HashName(name.c_str())] = name; }

    // Runs in two stages: the list is checked and gathered into parallel vectors, then the
    // constant and its default values are created from them. Entry i of types, names and
    // defaultNodes belongs to the same parameter, so the three must be pushed together. An absent
    // list is valid and gives no parameters.
    bool Parameters(const YAML::Node& list, ValueArrayConstant*& constant, ValueArray*& defaults)
    {
        std::vector<uint32_t> types;
        std::vector<std::string> names;
        std::vector<YAML::Node> defaultNodes;
        if (list.IsDefined() && !list.IsSequence())
            return Fail(list, "expected a list of parameters");
        for (const YAML::Node& p : list)
        {
            if (!p.IsMap() || !p["name"].IsScalar() || !p["type"].IsScalar())
                return Fail(p, "expected a parameter with \"name\" and \"type\"");
            static const std::map<std::string, uint32_t> kTypes = {
                {"float", kFloatType}, {"int", kIntType}, {"bool", kBoolType}, {"trigger", kTriggerType}};
            auto type = kTypes.find(p["type"].Scalar());
            if (type == kTypes.end())
                return Fail(p["type"], "a parameter's type is float, int, bool or trigger");
            const std::string name = p["name"].Scalar();
            // Names have to be unique because conditions and blend trees refer to a parameter by
            // name alone, and m_Parameters can hold one type for each.
            if (m_Parameters.count(name))
                return Fail(p["name"], "the parameter \"" + name + "\" is declared twice");
            m_Parameters[name] = {type->second};
            types.push_back(type->second);
            names.push_back(name);
            defaultNodes.push_back(p["default"]);
            Name(name);
        }
        constant = CreateValueArrayConstantFromTypes(types.data(), (uint32_t)types.size(), m_Arena);
        if (constant == nullptr)
            return Fail(list, "out of memory");
        // The types alone went into the constant, so the IDs are filled in here. They must be the
        // same HashName values that RequireParameter hands out, or conditions and blend trees
        // would not find their parameter.
        for (uint32_t i = 0; i < constant->m_ValueArray.m_Count; ++i)
            constant->m_ValueArray[i].m_ID = HashName(names[i].c_str());
        defaults = CreateValueArray(*constant, m_Arena);
        for (uint32_t i = 0; defaults != nullptr && i < constant->m_ValueArray.m_Count; ++i)
        {
            const YAML::Node& d = defaultNodes[i];
            // Without a "default" the value stays as CreateValueArray left it.
            if (!d.IsDefined())
                continue;
            // Values are kept in separate arrays by type, so the slot is the constant's m_Index
            // within that array and not the parameter's position i in the list.
            const ValueConstant& v = constant->m_ValueArray[i];
            if (v.m_Type == kFloatType)
                defaults->m_Float[v.m_Index] = d.as<float>();
            else if (v.m_Type == kIntType)
                defaults->m_Int[v.m_Index] = d.as<int32_t>();
            else
                SetBoolValue(*defaults, v.m_Index, d.as<bool>());
        }
        return true;
    }

    // Resolves a parameter name to its hash and writes id only on success. With numeric set, only
    // a float passes, so an int is refused as well; conditions pass false and accept any declared
    // type.
    bool RequireParameter(const YAML::Node& at, uint32_t& id, bool numeric)
    {
        if (!at.IsScalar())
            return Fail(at, "expected a parameter name");
        auto found = m_Parameters.find(at.Scalar());
        if (found == m_Parameters.end())
            return Fail(at, "no parameter \"" + at.Scalar() + "\"");
        if (numeric && found->second.type != kFloatType)
            return Fail(at, "a blend tree's parameter \"" + at.Scalar() + "\" must be a float");
        id = HashName(at.Scalar().c_str());
        return true;
    }

    // Appends the nodes of a motion (a clip id or a tree) depth first, parents before children.
    bool Motion(const YAML::Node& motion, std::vector<BlendTreeNodeConstant*>& nodes, std::set<uint32_t>& events,
                uint32_t& index)
    {
        BlendTreeNodeConstant* node = Record<BlendTreeNodeConstant>();
        // The index is taken before the push, which makes it this node's own slot. For a tree
        // whose first child is a tree of two clips and whose second is a clip, the root gets 0,
        // the inner tree 1, its clips 2 and 3, and the last clip 4. The root's child indices are
        // then 1 and 4, so children need not be adjacent.
        index = (uint32_t)nodes.size();
        nodes.push_back(node);
        if (motion.IsScalar())
        {
            auto clip = m_Clips.find(motion.Scalar());
            if (clip == m_Clips.end())
                return Fail(motion, "no clip \"" + motion.Scalar() + "\" in fields.m_AnimationClips");
            node->m_ClipID = clip->second;
            node->m_Duration = 1;
            return true;
        }
        if (!motion.IsMap() || !motion["blend"].IsScalar() || !motion["children"].IsSequence() ||
            motion["children"].size() == 0)
            return Fail(motion, "expected a clip id or a tree with \"blend\" and \"children\"");
        static const std::map<std::string, uint32_t> kBlends = {{"1D", kBlend1d},
                                                                {"SimpleDirectional", kBlendSimpleDirectional2d},
                                                                {"FreeformDirectional", kBlendFreeformDirectional2d},
                                                                {"FreeformCartesian", kBlendFreeformCartesian2d}};
        auto blend = kBlends.find(motion["blend"].Scalar());
        if (blend == kBlends.end())
            return Fail(motion["blend"], "a tree blends 1D, SimpleDirectional, FreeformDirectional or FreeformCartesian");
        node->m_BlendType = blend->second;
        const bool oneD = blend->second == kBlend1d;
        if (oneD)
        {
            if (!RequireParameter(motion["parameter"], node->m_BlendEventID, true))
                return false;
            // The set is shared by the whole tree, so a parameter that several nodes blend by is
            // entered once.
            events.insert(node->m_BlendEventID);
        }
        else
        {
            const YAML::Node parameters = motion["parameters"];
            if (!parameters.IsSequence() || parameters.size() != 2)
                return Fail(motion, "a 2D tree names two \"parameters\"");
            if (!RequireParameter(parameters[0], node->m_BlendEventID, true) ||
                !RequireParameter(parameters[1], node->m_BlendEventYID, true))
                return false;
            events.insert(node->m_BlendEventID);
            events.insert(node->m_BlendEventYID);
        }
        std::vector<uint32_t> children;
        std::vector<float> thresholds;
        std::vector<Vector2f> positions;
        for (const YAML::Node& child : motion["children"])
        {
            if (!child.IsMap() || !child["motion"].IsDefined())
                return Fail(child, "expected a child with \"motion\"");
            if (oneD)
            {
                if (!child["threshold"].IsScalar())
                    return Fail(child, "a 1D child has a \"threshold\"");
                const float t = child["threshold"].as<float>();
                // Equal neighbours are accepted: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 fails at
                // the third child.
                if (!thresholds.empty() && t < thresholds.back())
                    return Fail(child["threshold"], "thresholds rise from child to child");
                thresholds.push_back(t);
            }
            else
            {
                const YAML::Node p = child["position"];
                if (!p.IsSequence() || p.size() != 2)
                    return Fail(child, "a 2D child has a \"position\" of two numbers");
                positions.emplace_back(p[0].as<float>(), p[1].as<float>());
            }
            uint32_t at = 0;
            // The recursion may append many nodes, but "at" comes back as the child's own index.
            // The vector holds pointers, so "node" stays valid when it grows.
            if (!Motion(child["motion"], nodes, events, at))
                return false;
            // Mirror and time scale are written on the child's "motion" node after it is compiled,
            // so they work for a clip and for a nested tree alike. The time scale replaces the
            // duration of 1 that a clip node starts with.
            if (child["mirror"].IsDefined())
                nodes[at]->m_Mirror = child["mirror"].as<bool>();
            if (child["timeScale"].IsDefined())
                nodes[at]->m_Duration = child["timeScale"].as<float>();
            children.push_back(at);
        }
        Store(node->m_ChildIndices, children);
        if (oneD)
        {
            Blend1dDataConstant* data = Record<Blend1dDataConstant>();
            Store(data->m_ChildThresholdArray, thresholds);
            node->m_Blend1dData.Set(data);
            return true;
        }
        // Pair data for the freeform kinds: every other child bounds each child's weight.
        const uint32_t n = (uint32_t)positions.size();
        // The pair tables are n by n, so three children need 9 entries in each, while there is one
        // magnitude per child.
        std::vector<float> magnitudes(n), inverses(n * n);
        std::vector<Vector2f> pairs(n * n);
        ComputeBlend2dPairs(blend->second, positions.data(), n, magnitudes.data(), pairs.data(), inverses.data());
        Blend2dDataConstant* data = Record<Blend2dDataConstant>();
        Store(data->m_ChildPositionArray, positions);
        Store(data->m_ChildMagnitudeArray, magnitudes);
        // Simple directional trees keep just the positions and magnitudes; the pair tables and
        // neighbour lists are left empty for them.
        if (blend->second != kBlendSimpleDirectional2d)
        {
            Store(data->m_ChildPairVectorArray, pairs);
            Store(data->m_ChildPairAvgMagInvArray, inverses);
            // Empty lists are stored first and then filled in their final place in the arena. With
            // three children, child 1 gets the neighbours 0 and 2. The count test in the loop
            // skips the filling when the outer array could not be allocated.
            Store(data->m_ChildNeighborListArray, std::vector<MotionNeighborList>(n));
            for (uint32_t i = 0; i < n && data->m_ChildNeighborListArray.m_Count == n; ++i)
            {
                std::vector<uint32_t> others;
                for (uint32_t j = 0; j < n; ++j)
                    if (j != i)
                        others.push_back(j);
                Store(data->m_ChildNeighborListArray[i].m_NeighborArray, others);
            }
        }
        node->m_Blend2dData.Set(data);
        return true;
    }

    // Compiles a state's motion into one flat node array with the root at index 0. A plain clip
    // becomes a tree of a single node.
    BlendTreeConstant* Tree(const YAML::Node& motion)
    {
        std::vector<BlendTreeNodeConstant*> nodes;
        std::set<uint32_t> events;
        uint32_t root = 0;
        if (!Motion(motion, nodes, events, root))
            return nullptr;
        BlendTreeConstant* tree = Record<BlendTreeConstant>();
        StorePointers(tree->m_NodeArray, nodes);
        // A tree that blends by no parameter, such as a single clip, gets no event array.
        // Otherwise the IDs are listed once each in ascending hash order, which is the order of
        // the set and not that of the source.
        if (!events.empty())
        {
            ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, (uint32_t)events.size(), m_Arena);
            uint32_t i = 0;
            for (uint32_t id : events)
                constant->m_ValueArray[i++].m_ID = id;
            tree->m_BlendEventArrayConstant.Set(constant);
        }
        return tree;
    }

    // The states map must already hold every state of the layer, because a transition may lead to
    // one declared further down. Destinations are stored as indices into that layer's list, so a
    // transition cannot name a state of another layer.
    TransitionConstant* Transition(const YAML::Node& t, const std::map<std::string, uint32_t>& states)
    {
        if (!t.IsMap() || !t["to"].IsScalar())
            return Fail(t, "expected a transition with \"to\""), nullptr;
        auto to = states.find(t["to"].Scalar());
        if (to == states.end())
            return Fail(t["to"], "no state \"" + t["to"].Scalar() + "\" in this layer"), nullptr;
        TransitionConstant* transition = Record<TransitionConstant>();
        transition->m_DestinationState = to->second;
        transition->m_TransitionDuration = t["duration"].IsDefined() ? t["duration"].as<float>() : 0.0f;
        transition->m_TransitionOffset = t["offset"].IsDefined() ? t["offset"].as<float>() : 0.0f;
        transition->m_Atomic = t["atomic"].IsDefined() && t["atomic"].as<bool>();
        std::vector<ConditionConstant*> conditions;
        static const std::map<std::string, uint32_t> kModes = {
            {"If", kConditionIf},       {"IfNot", kConditionIfNot},   {"Greater", kConditionGreater},
            {"Less", kConditionLess},   {"Equals", kConditionEquals}, {"NotEqual", kConditionNotEqual}};
        if (t["conditions"].IsDefined() && !t["conditions"].IsSequence())
            return Fail(t["conditions"], "expected a list of conditions"), nullptr;
        for (const YAML::Node& c : t["conditions"])
        {
            if (!c.IsMap() || !c["mode"].IsScalar())
                return Fail(c, "expected a condition with \"mode\" and \"parameter\""), nullptr;
            auto mode = kModes.find(c["mode"].Scalar());
            if (mode == kModes.end())
                return Fail(c["mode"], "a condition's mode is If, IfNot, Greater, Less, Equals or NotEqual"), nullptr;
            ConditionConstant* condition = Record<ConditionConstant>();
            condition->m_ConditionMode = mode->second;
            if (!RequireParameter(c["parameter"], condition->m_EventID, false))
                return nullptr;
            // The threshold may be left out, as suits modes such as If and IfNot, and is then 0.
            condition->m_EventThreshold = c["threshold"].IsDefined() ? c["threshold"].as<float>() : 0.0f;
            conditions.push_back(condition);
        }
        // An exit time is one more condition, added after the listed ones. A transition with two
        // conditions and an exit time thus stores three, and an exit time alone is enough to pass
        // the check below.
        if (t["exitTime"].IsDefined())
        {
            ConditionConstant* exit = Record<ConditionConstant>();
            exit->m_ConditionMode = kConditionExitTime;
            exit->m_ExitTime = t["exitTime"].as<float>();
            conditions.push_back(exit);
        }
        if (conditions.empty())
            return Fail(t, "a transition without conditions or exit time never fires"), nullptr;
        StorePointers(transition->m_ConditionConstantArray, conditions);
        return transition;
    }

    // Goes over the states twice: the first pass numbers them by name, the second compiles their
    // transitions and motions. The numbering must be complete before the first transition is
    // resolved.
    StateMachineConstant* Layer(const YAML::Node& layer, const std::string& layerName)
    {
        const YAML::Node list = layer["states"];
        if (!list.IsSequence() || list.size() == 0)
            return Fail(layer, "a layer has a list of \"states\""), nullptr;
        std::map<std::string, uint32_t> byName;
        for (const YAML::Node& s : list)
        {
            if (!s.IsMap() || !s["name"].IsScalar() || !s["motion"].IsDefined())
                return Fail(s, "expected a state with \"name\" and \"motion\""), nullptr;
            if (byName.count(s["name"].Scalar()))
                return Fail(s["name"], "the state \"" + s["name"].Scalar() + "\" is declared twice"), nullptr;
            // The size is read before operator[] inserts the name, so the first state gets 0. As
            // duplicates are refused, the index equals the state's position in the list and,
            // later, in "states".
            const uint32_t index = (uint32_t)byName.size();
            byName[s["name"].Scalar()] = index;
        }
        std::vector<StateConstant*> states;
        for (const YAML::Node& s : list)
        {
            std::vector<TransitionConstant*> transitions;
            if (s["transitions"].IsDefined() && !s["transitions"].IsSequence())
                return Fail(s["transitions"], "expected a list of transitions"), nullptr;
            for (const YAML::Node& t : s["transitions"])
            {
                TransitionConstant* transition = Transition(t, byName);
                if (transition == nullptr)
                    return nullptr;
                transitions.push_back(transition);
            }
            BlendTreeConstant* tree = Tree(s["motion"]);
            if (tree == nullptr)
                return nullptr;
            const std::string name = s["name"].Scalar();
            // A state is known by its short name and by its path, for example "Idle" and
            // "Base.Idle" in a layer called "Base". Both hashes go into the state, so both texts
            // are recorded.
            const std::string path = layerName + "." + name;
            Name(name);
            Name(path);
            // Omitted settings mean speed 1, no mirroring, cycle offset 0 and looping on; a state
            // has to say "loop: false" to stop looping. The single tree is passed as an array of
            // one.
            states.push_back(CreateStateConstantRuntime(
                transitions.data(), (uint32_t)transitions.size(), s["speed"].IsDefined() ? s["speed"].as<float>() : 1.0f,
                true, s["mirror"].IsDefined() && s["mirror"].as<bool>(),
                s["cycleOffset"].IsDefined() ? s["cycleOffset"].as<float>() : 0.0f, &tree, 1, HashName(name.c_str()),
                HashName(path.c_str()), 0, !s["loop"].IsDefined() || s["loop"].as<bool>(), m_Arena));
        }
        std::vector<TransitionConstant*> any;
        if (layer["anyState"].IsDefined() && !layer["anyState"].IsSequence())
            return Fail(layer["anyState"], "expected a list of transitions"), nullptr;
        for (const YAML::Node& t : layer["anyState"])
        {
            TransitionConstant* transition = Transition(t, byName);
            if (transition == nullptr)
                return nullptr;
            any.push_back(transition);
        }
        // Without a "defaultState" the layer starts in the first state listed.
        uint32_t defaultState = 0;
        if (layer["defaultState"].IsDefined())
        {
            auto found = byName.find(layer["defaultState"].Scalar());
            if (found == byName.end())
                return Fail(layer["defaultState"], "no state \"" + layer["defaultState"].Scalar() + "\" in this layer"),
                       nullptr;
            defaultState = found->second;
        }
        return CreateStateMachineConstantRuntime(states.data(), (uint32_t)states.size(), defaultState, any.data(),
                                                 (uint32_t)any.size(), 1, m_Arena);
    }

    memory::ChainedAllocator& m_Arena;
    int& m_ErrorLine;
    std::string& m_Error;
    // Filled by Parameters, which therefore has to run before any layer is compiled.
    std::map<std::string, ParameterInfo> m_Parameters;
    // Clip id to its index in the source's clip list; ApplyControllerSource fills it before
    // compiling motions.
    std::map<std::string, uint32_t> m_Clips;
    // Hash to text for parameters, states, state paths and layers, passed to SetController at the
    // end.
    std::map<uint32_t, std::string> m_Names;
};
}  // namespace

bool IsControllerSourceKey(const std::string& key)
{
    return key == "parameters" || key == "layers";
}

// Returns false with a message in error when the entry cannot be compiled, checked or stored. The
// controller is changed only by the SetController call near the end, so a source error found
// earlier leaves it as it was.
bool ApplyControllerSource(AnimatorController& controller, const YAML::Node& entry, int& errorLine,
                           std::string& error)
{
    // Declared before the compiler, which keeps a reference to it. The compiled records must not
    // be used after this function returns.
    memory::ChainedAllocator arena;
    Compiler compiler(arena, errorLine, error);
    try
    {
        // Entries that are not scalars are skipped but still count as positions, so the indices
        // match the list. For [Walk, Run, Walk], Walk gets 0 and Run gets 1.
        const YAML::Node clips = entry["fields"].IsMap() ? entry["fields"]["m_AnimationClips"] : YAML::Node();
        // A motion's clip index is the clip's (first) position in the list.
        for (size_t i = 0; clips.IsSequence() && i < clips.size(); ++i)
            if (clips[i].IsScalar() && !compiler.m_Clips.count(clips[i].Scalar()))
                compiler.m_Clips[clips[i].Scalar()] = (uint32_t)i;

        ValueArrayConstant* parameters = nullptr;
        ValueArray* defaults = nullptr;
        if (!compiler.Parameters(entry["parameters"], parameters, defaults))
            return false;
        const YAML::Node layers = entry["layers"];
        if (layers.IsDefined() && !layers.IsSequence())
            return compiler.Fail(layers, "expected a list of layers");
        std::vector<LayerConstant*> layerConstants;
        std::vector<StateMachineConstant*> machines;
        for (const YAML::Node& layer : layers)
        {
            if (!layer.IsMap() || !layer["name"].IsScalar())
                return compiler.Fail(layer, "expected a layer with \"name\" and \"states\"");
            const std::string name = layer["name"].Scalar();
            StateMachineConstant* machine = compiler.Layer(layer, name);
            if (machine == nullptr)
                return false;
            // The machine is pushed further down, so the current size is the index it will have: 0
            // for the first layer, 1 for the second.
            LayerConstant* constant = CreateLayerConstantRuntime((uint32_t)machines.size(), 0, arena);
            FullHumanPoseMask(constant->m_BodyMask);
            constant->m_Binding = HashName(name.c_str());
            // The first layer has weight 1 whatever the source says. A later layer without a
            // "weight" gets 0.
            constant->m_DefaultWeight = layerConstants.empty() ? 1.0f
                                        : layer["weight"].IsDefined() ? layer["weight"].as<float>()
                                                                      : 0.0f;
            constant->m_LayerBlendingMode = layer["additive"].IsDefined() && layer["additive"].as<bool>() ? 1 : 0;
            compiler.Name(name);
            machines.push_back(machine);
            layerConstants.push_back(constant);
        }
        ControllerConstant* constant =
            CreateControllerConstantRuntime((uint32_t)layerConstants.size(), layerConstants.data(),
                                            (uint32_t)machines.size(), machines.data(), parameters, defaults, arena);
        if (constant == nullptr)
            return compiler.Fail(entry, "out of memory");
        // Set by hand because the two failures below write error directly and do not go through
        // Fail.
        errorLine = ControllerLine(entry);
        // The motions' clip indices come from the source list, while this count comes from the
        // controller, so its clips have to be filled in before this function is called.
        if (const char* fault = CheckControllerConstant(*constant, (uint32_t)controller.GetAnimationClips().size()))
            return error = std::string("the controller cannot be played: ") + fault, false;
        controller.SetController(constant, compiler.m_Names, controller.GetAnimationClips());
        // SetController's result is judged by whether the controller now has an asset.
        if (controller.GetAsset() == nullptr)
            return error = "the controller could not be stored", false;
        return true;
    }
    catch (const YAML::Exception&)
    {
        // The as<T>() conversions throw when a scalar does not convert, for example "fast" given
        // as a speed, and unwind to here from any depth of the compile.
        return error = "expected numbers", false;
    }
}
