#include "tools/databuild/ClipSource.h"

#include <vector>

#include "animation/AnimationClip.h"
#include "animation/CurveUtilities.h"
#include "core/ClassIDs.h"

namespace
{
int Line(const YAML::Node& node)
{
    return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

// One float curve per value column of the keys ([time, v0, v1, ...], `columns` values each), with
// smooth tangents; false with the error for keys of another shape or times out of order.
bool ReadComponentCurves(const YAML::Node& keys, int columns, std::vector<AnimationCurve>& curves, std::string& error)
{
    if (!keys.IsSequence() || keys.size() == 0)
        return error = "expected a list of keys", false;
    curves.assign((size_t)columns, AnimationCurve());
    for (const YAML::Node& key : keys)
    {
        if (!key.IsSequence() || (int)key.size() != columns + 1)
            return error = "expected keys of " + std::to_string(columns + 1) + " numbers (time first)", false;
        try
        {
            const float time = key[0].as<float>();
            for (int c = 0; c < columns; ++c)
                if (AddKeySmoothTangents(curves[(size_t)c], time, key[(size_t)c + 1].as<float>()) < 0)
                    return error = "two keys at the same time", false;
        }
        catch (const YAML::Exception&)
        {
            return error = "expected numbers", false;
        }
    }
    return true;
}

bool ApplyTransformCurves(AnimationClip& clip, const YAML::Node& list, const char* property, int columns,
                          int& errorLine, std::string& error)
{
    errorLine = Line(list);
    if (!list.IsSequence())
        return error = "expected a list of curves", false;
    static const char* const kLetters[4] = {".x", ".y", ".z", ".w"};
    for (const YAML::Node& curve : list)
    {
        errorLine = Line(curve);
        if (!curve.IsMap() || !curve["path"].IsScalar())
            return error = "expected a mapping with \"path\" and \"keys\"", false;
        std::vector<AnimationCurve> components;
        if (!ReadComponentCurves(curve["keys"], columns, components, error))
            return false;
        const std::string path = curve["path"].Scalar();
        for (int c = 0; c < columns; ++c)
            clip.SetCurve(path.c_str(), kTransformClassID, ScriptReference(), (std::string(property) + kLetters[c]).c_str(),
                          &components[(size_t)c]);
    }
    return true;
}
}  // namespace

bool IsClipSourceKey(const std::string& key)
{
    return key == "sampleRate" || key == "wrapMode" || key == "compressed" || key == "bounds" || key == "rotation" ||
           key == "position" || key == "scale" || key == "float" || key == "events";
}

bool ApplyClipSource(AnimationClip& clip, const YAML::Node& entry, int& errorLine, std::string& error)
{
    try
    {
        if (entry["rotation"].IsDefined() &&
            !ApplyTransformCurves(clip, entry["rotation"], "m_LocalRotation", 4, errorLine, error))
            return false;
        if (entry["position"].IsDefined() &&
            !ApplyTransformCurves(clip, entry["position"], "m_LocalPosition", 3, errorLine, error))
            return false;
        if (entry["scale"].IsDefined() && !ApplyTransformCurves(clip, entry["scale"], "m_LocalScale", 3, errorLine, error))
            return false;
        if (clip.GetRotationCurves().size() > 0)
            clip.EnsureQuaternionContinuity();
        if (const YAML::Node floats = entry["float"])
        {
            errorLine = Line(floats);
            if (!floats.IsSequence())
                return error = "expected a list of curves", false;
            for (const YAML::Node& curve : floats)
            {
                errorLine = Line(curve);
                if (!curve.IsMap() || !curve["attribute"].IsScalar() || !curve["classID"].IsScalar())
                    return error = "expected a mapping with \"attribute\", \"classID\" and \"keys\"", false;
                const int classID = curve["classID"].as<int>();
                if (classID < 0)
                    return error = "the class ID must be a number from 0", false;
                std::vector<AnimationCurve> value;
                if (!ReadComponentCurves(curve["keys"], 1, value, error))
                    return false;
                const std::string path = curve["path"].IsDefined() ? curve["path"].Scalar() : "";
                clip.SetCurve(path.c_str(), classID, ScriptReference(), curve["attribute"].Scalar().c_str(), &value[0]);
            }
        }
        if (const YAML::Node events = entry["events"])
        {
            errorLine = Line(events);
            if (!events.IsSequence())
                return error = "expected a list of events", false;
            for (const YAML::Node& e : events)
            {
                errorLine = Line(e);
                if (!e.IsMap() || !e["time"].IsScalar() || !e["functionName"].IsScalar())
                    return error = "expected a mapping with \"time\" and \"functionName\"", false;
                AnimationEvent event;
                event.time = e["time"].as<float>();
                event.functionName = e["functionName"].Scalar();
                if (e["data"].IsDefined())
                    event.data = e["data"].Scalar();
                if (e["floatParameter"].IsDefined())
                    event.floatParameter = e["floatParameter"].as<float>();
                if (e["intParameter"].IsDefined())
                    event.intParameter = e["intParameter"].as<int>();
                clip.AddEvent(event);
            }
        }
        if (const YAML::Node rate = entry["sampleRate"])
        {
            errorLine = Line(rate);
            const float value = rate.as<float>();
            if (!(value > 0))
                return error = "the sample rate must be above 0", false;
            clip.SetSampleRate(value);
        }
        if (const YAML::Node mode = entry["wrapMode"])
        {
            errorLine = Line(mode);
            clip.SetWrapMode(mode.as<int>());
        }
        if (const YAML::Node compressed = entry["compressed"])
        {
            errorLine = Line(compressed);
            clip.SetCompressed(compressed.as<bool>());
        }
        if (const YAML::Node bounds = entry["bounds"])
        {
            errorLine = Line(bounds);
            const YAML::Node c = bounds["center"], x = bounds["extent"];
            if (!bounds.IsMap() || !c.IsSequence() || c.size() != 3 || !x.IsSequence() || x.size() != 3)
                return error = "expected {center: [x, y, z], extent: [x, y, z]}", false;
            clip.SetBounds(AABB(Vector3f(c[0].as<float>(), c[1].as<float>(), c[2].as<float>()),
                                Vector3f(x[0].as<float>(), x[1].as<float>(), x[2].as<float>())));
        }
    }
    catch (const YAML::Exception&)
    {
        return error = "expected a number", false;
    }
    return true;
}
