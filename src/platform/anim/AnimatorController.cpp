/*
 * Builds an AnimatorController from its JSON description. Parameters are read first, then each
 * layer with its states, blends and transitions, because conditions, blends and clip curves look
 * parameters up by name and store their index. Clips are bound as the states that play them are
 * read, which grows the controller's shared path and channel lists, so layer masks are worked out
 * only after the last layer. Problems are logged to the LoadContext with a JSON pointer and
 * reading mostly goes on, so one load can report many; any logged error makes Parse return null.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/anim/AnimJson.h"

namespace kestrel {

namespace {

using nlohmann::json;

/// Gives every (path, property) pair the controller's clips animate one channel.
class ChannelTable {
public:
    // Keeps a reference, so the controller must outlive the table; Parse holds both for the whole
    // read.
    explicit ChannelTable(AnimatorController& c) : c_(c) {}

    // Returns one channel index per track, in track order. A new channel's index is the list's
    // size before the push, so map and list must grow together. Tracks with the same path share a
    // channel, within a clip and across clips.
    template <class V>
    std::vector<int> Bind(const std::vector<AnimTrack<V>>& tracks, std::vector<int>& channelPaths,
                          std::map<int, int>& byPath) {
        std::vector<int> out;
        for (const auto& t : tracks) {
            int path = Path(t.path);
            auto [it, added] = byPath.try_emplace(path, static_cast<int>(channelPaths.size()));
            if (added) channelPaths.push_back(path);
            out.push_back(it->second);
        }
        return out;
    }

    // Binds each track of a clip to a channel, giving lists parallel to the clip's own. If the
    // first clip moves "Arm" and "Leg" and rotates "Leg", the paths become Arm 0 and Leg 1,
    // positions bind to 0, 1, and rotations to 0, whose channel points at path 1. Binding the same
    // clip again adds nothing and yields the same indices.
    ClipBinding Bind(const AnimationClip& clip) {
        ClipBinding b;
        b.positions = Bind(clip.positions, c_.positionPaths, positions_);
        b.rotations = Bind(clip.rotations, c_.rotationPaths, rotations_);
        b.scales = Bind(clip.scales, c_.scalePaths, scales_);
        b.actives = Bind(clip.actives, c_.activePaths, actives_);
        // Fields are keyed by their whole address, so two fields of one child get separate
        // channels while sharing that child's entry in the path list.
        for (const auto& field : clip.fields) {
            auto [it, added] = fields_.try_emplace(field.path, static_cast<int>(c_.fieldChannels.size()));
            if (added) {
                // The clip reader checked the form already.
                AnimFieldPath address = SplitFieldPath(field.path).value_or(AnimFieldPath{});
                // Must come before the push below, which moves the address away.
                int path = Path(address.child);
                c_.fieldChannels.push_back({path, std::move(address)});
            }
            b.fields.push_back(it->second);
        }
        // A curve drives the float parameter of the same name. Others get -1 without an error,
        // which keeps the list aligned with the clip's curves. Parameters must already be read, or
        // every curve would bind to -1.
        for (const auto& curve : clip.curves) {
            int p = c_.FindParameter(curve.path);
            b.curves.push_back(p >= 0 && c_.parameters[static_cast<size_t>(p)].type == AnimParameterType::Float ? p : -1);
        }
        return b;
    }

private:
    // Index of a child path in the controller's list, added on first use. All channel kinds share
    // this list, so one object has one entry however many of its properties are animated.
    int Path(const std::string& path) {
        auto [it, added] = pathIndex_.try_emplace(path, static_cast<int>(c_.paths.size()));
        if (added) c_.paths.push_back(path);
        return it->second;
    }
    AnimatorController& c_;
    std::map<std::string, int> pathIndex_;
    // From path index to channel index, one map per kind, since each kind numbers its channels
    // from 0.
    std::map<int, int> positions_, rotations_, scales_, actives_;
    std::map<std::string, int> fields_;
};

AnimParameterType ParseParameterType(const std::string& s, bool& ok) {
    ok = true;
    if (s == "float") return AnimParameterType::Float;
    if (s == "int") return AnimParameterType::Int;
    if (s == "bool") return AnimParameterType::Bool;
    if (s == "trigger") return AnimParameterType::Trigger;
    ok = false;
    return AnimParameterType::Float;
}

// Reads the JSON sections into the controller. It holds only references, and its methods rely on
// the order Parse calls them in: parameters before layers. Bad input is logged and then skipped or
// replaced by a fallback, which is harmless because Parse discards the controller after any error.
struct ControllerReader {
    AnimatorController& c;
    LoadContext& ctx;
    const AnimatorController::ClipSource& clips;
    ChannelTable& channels;

    void Parameters(const json& list) {
        if (!list.is_array()) {
            ctx.Error("/parameters", "expected an array of parameters");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            std::string ptr = JsonPointerAppend("/parameters", i);
            const json& p = list[i];
            if (!animjson::CheckObject(p, {"name", "type", "default"}, ctx, ptr)) continue;
            AnimParameterDef def;
            std::string type = "float";
            animjson::Text(p, "name", def.name, ctx, ptr);
            animjson::Text(p, "type", type, ctx, ptr);
            bool ok = false;
            def.type = ParseParameterType(type, ok);
            if (!ok) ctx.Error(JsonPointerAppend(ptr, "type"), "expected \"float\", \"int\", \"bool\" or \"trigger\"");
            if (def.name.empty()) ctx.Error(JsonPointerAppend(ptr, "name"), "a parameter needs a name");
            // Checked before the parameter is added, as it would otherwise find itself.
            if (c.FindParameter(def.name) >= 0) ctx.Error(JsonPointerAppend(ptr, "name"), "duplicate parameter \"" + def.name + "\"");
            // The type picks both the JSON type expected and the member filled; after an unknown
            // type this reads a number, as for a float.
            switch (def.type) {
            case AnimParameterType::Float: animjson::Number(p, "default", def.defaultFloat, ctx, ptr); break;
            case AnimParameterType::Int: animjson::Integer(p, "default", def.defaultInt, ctx, ptr); break;
            case AnimParameterType::Bool: animjson::Flag(p, "default", def.defaultBool, ctx, ptr); break;
            case AnimParameterType::Trigger:
                if (p.contains("default")) ctx.Error(JsonPointerAppend(ptr, "default"), "a trigger has no default");
                break;
            }
            c.AddParameter(std::move(def));
        }
    }

    // Index of the float parameter named by `j`, or -1 with an error logged when it is not a
    // string, is unknown or has another type. Blends and state speeds both resolve their
    // parameters here.
    int FloatParameter(const json& j, const std::string& ptr) {
        if (!j.is_string()) {
            ctx.Error(ptr, "expected a parameter name");
            return -1;
        }
        int p = c.FindParameter(j.get<std::string>());
        if (p < 0) ctx.Error(ptr, "no parameter \"" + j.get<std::string>() + "\"");
        else if (c.parameters[static_cast<size_t>(p)].type != AnimParameterType::Float) {
            ctx.Error(ptr, "parameter \"" + j.get<std::string>() + "\" is not a float");
            p = -1;
        }
        return p;
    }

    // Fetches a clip through the caller's source and binds its tracks to channels. False leaves
    // the motion without a clip, and callers then drop it. The source gets the context and pointer
    // so that it can log its own failures.
    bool Clip(const json& j, BlendMotion& m, const std::string& ptr) {
        if (!j.is_string()) {
            ctx.Error(ptr, "expected a clip name");
            return false;
        }
        m.clip = clips(j.get<std::string>(), ctx, ptr);
        if (!m.clip) return false;
        m.binding = channels.Bind(*m.clip);
        return true;
    }

    // Fills a state's motion from a blend. The kind is settled first, since it decides which keys
    // each entry may have and how its position is read.
    void Blend(const json& b, AnimMotionDef& motion, const std::string& ptr) {
        if (!animjson::CheckObject(b, {"type", "parameter", "parameters", "motions"}, ctx, ptr)) return;
        std::string type;
        animjson::Text(b, "type", type, ctx, ptr);
        if (type == "1d") {
            motion.kind = AnimMotionDef::Kind::Blend1D;
            if (!b.contains("parameter")) ctx.Error(ptr, "a 1d blend needs a \"parameter\"");
            else motion.parameterX = FloatParameter(b["parameter"], JsonPointerAppend(ptr, "parameter"));
        } else if (type == "2d") {
            motion.kind = AnimMotionDef::Kind::Blend2D;
            // The const `operator[]` of nlohmann::json must not be given a missing key, so
            // presence is tested first; null stands for absent.
            const json* ps = b.contains("parameters") ? &b["parameters"] : nullptr;
            if (!ps || !ps->is_array() || ps->size() != 2) ctx.Error(JsonPointerAppend(ptr, "parameters"), "a 2d blend needs two parameters");
            else {
                motion.parameterX = FloatParameter((*ps)[0], JsonPointerAppend(ptr, "parameters/0"));
                motion.parameterY = FloatParameter((*ps)[1], JsonPointerAppend(ptr, "parameters/1"));
            }
        } else {
            ctx.Error(JsonPointerAppend(ptr, "type"), "expected \"1d\" or \"2d\"");
            return;
        }
        const json* ms = b.contains("motions") ? &b["motions"] : nullptr;
        std::string mptr = JsonPointerAppend(ptr, "motions");
        if (!ms || !ms->is_array() || ms->empty()) {
            ctx.Error(mptr, "a blend needs an array of motions");
            return;
        }
        for (size_t i = 0; i < ms->size(); ++i) {
            std::string ip = JsonPointerAppend(mptr, i);
            const json& m = (*ms)[i];
            bool oneD = motion.kind == AnimMotionDef::Kind::Blend1D;
            if (!animjson::CheckObject(m, {"clip", oneD ? "threshold" : "position"}, ctx, ip)) continue;
            BlendMotion bm;
            if (!m.contains("clip")) ctx.Error(ip, "a motion needs a clip");
            else Clip(m["clip"], bm, JsonPointerAppend(ip, "clip"));
            // A 1d threshold is stored in `position.x`, so both kinds share one motion type; `y`
            // is left alone.
            if (oneD) {
                if (!m.contains("threshold")) ctx.Error(ip, "a 1d motion needs a threshold");
                else animjson::Number(m, "threshold", bm.position.x, ctx, ip);
            } else {
                if (!m.contains("position")) ctx.Error(ip, "a 2d motion needs a position");
                else animjson::ReadVec2(m["position"], bm.position, ctx, JsonPointerAppend(ip, "position"));
            }
            // An entry whose clip could not be had is left out, so each motion in the list has a
            // clip.
            if (bm.clip) motion.motions.push_back(std::move(bm));
        }
        // Puts thresholds in ascending order whatever the file's order: 1, 0, 0.5 becomes 0, 0.5,
        // 1. The sort is stable, so motions with equal thresholds keep their file order.
        if (motion.kind == AnimMotionDef::Kind::Blend1D)
            std::stable_sort(motion.motions.begin(), motion.motions.end(),
                             [](const BlendMotion& a, const BlendMotion& b) { return a.position.x < b.position.x; });
    }

    // Same contract as ParseParameterType: `ok` reports an unknown name and If is the fallback.
    AnimConditionMode Mode(const std::string& s, bool& ok) {
        ok = true;
        if (s == "if") return AnimConditionMode::If;
        if (s == "ifNot") return AnimConditionMode::IfNot;
        if (s == "greater") return AnimConditionMode::Greater;
        if (s == "less") return AnimConditionMode::Less;
        if (s == "equals") return AnimConditionMode::Equals;
        if (s == "notEqual") return AnimConditionMode::NotEqual;
        ok = false;
        return AnimConditionMode::If;
    }

    // Reads a state's own transitions or, with `anyState`, the layer's. Destinations are stored as
    // state indices, so all the layer's state names must be in place before the call.
    void Transitions(const json& list, const AnimLayerDef& layer, std::vector<AnimTransitionDef>& out,
                     const std::string& ptr, bool anyState) {
        if (!list.is_array()) {
            ctx.Error(ptr, "expected an array of transitions");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            std::string tp = JsonPointerAppend(ptr, i);
            const json& t = list[i];
            if (!animjson::CheckObject(t, {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset",
                                           "canTransitionToSelf"},
                                       ctx, tp))
                continue;
            AnimTransitionDef def;
            std::string to;
            animjson::Text(t, "to", to, ctx, tp);
            def.destination = layer.FindState(to);
            if (def.destination < 0) ctx.Error(JsonPointerAppend(tp, "to"), "no state \"" + to + "\" on this layer");
            // The key's presence decides, not its value: an exit time of 0 still counts as having
            // one.
            def.hasExitTime = t.contains("exitTime");
            animjson::Number(t, "exitTime", def.exitTime, ctx, tp);
            animjson::Number(t, "duration", def.duration, ctx, tp);
            animjson::Flag(t, "fixedDuration", def.fixedDuration, ctx, tp);
            animjson::Number(t, "offset", def.offset, ctx, tp);
            if (anyState) animjson::Flag(t, "canTransitionToSelf", def.canTransitionToSelf, ctx, tp);
            else if (t.contains("canTransitionToSelf"))
                ctx.Error(JsonPointerAppend(tp, "canTransitionToSelf"), "only any-state transitions take this");
            if (def.duration < 0.0f) ctx.Error(JsonPointerAppend(tp, "duration"), "a duration cannot be negative");
            if (auto cs = t.find("conditions"); cs != t.end()) {
                std::string cp = JsonPointerAppend(tp, "conditions");
                if (!cs->is_array()) ctx.Error(cp, "expected an array of conditions");
                else
                    for (size_t k = 0; k < cs->size(); ++k) Condition((*cs)[k], def, JsonPointerAppend(cp, k));
            }
            // Conditions that failed to read were not added, so a transition whose only condition
            // names an unknown parameter and that has no exit time logs this as well.
            if (!def.hasExitTime && def.conditions.empty())
                ctx.Error(tp, "a transition needs conditions or an exit time");
            out.push_back(std::move(def));
        }
    }

    // Reads one condition and checks that its mode suits the parameter's type. The parameter is
    // resolved first because its type picks the default mode: "if" for bools and triggers,
    // "greater" for numbers.
    void Condition(const json& j, AnimTransitionDef& def, const std::string& ptr) {
        if (!animjson::CheckObject(j, {"parameter", "mode", "threshold"}, ctx, ptr)) return;
        AnimCondition cond;
        std::string param, mode;
        animjson::Text(j, "parameter", param, ctx, ptr);
        cond.parameter = c.FindParameter(param);
        if (cond.parameter < 0) {
            ctx.Error(JsonPointerAppend(ptr, "parameter"), "no parameter \"" + param + "\"");
            return;
        }
        AnimParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
        bool flagLike = type == AnimParameterType::Bool || type == AnimParameterType::Trigger;
        mode = flagLike ? "if" : "greater";
        animjson::Text(j, "mode", mode, ctx, ptr);
        bool ok = false;
        cond.mode = Mode(mode, ok);
        if (!ok) ctx.Error(JsonPointerAppend(ptr, "mode"), "unknown condition mode \"" + mode + "\"");
        // If and IfNot fit bools and triggers, the other modes fit numbers. "greater" on a bool
        // gives flagLike true and flagMode false, an error; "equals" on an int passes both checks,
        // but on a float fails the second.
        bool flagMode = cond.mode == AnimConditionMode::If || cond.mode == AnimConditionMode::IfNot;
        bool equality = cond.mode == AnimConditionMode::Equals || cond.mode == AnimConditionMode::NotEqual;
        // `ok` is tested because an unknown mode has fallen back to If, which on a number would
        // log a second, misleading error.
        if (ok && flagLike != flagMode)
            ctx.Error(JsonPointerAppend(ptr, "mode"), "mode \"" + mode + "\" does not fit parameter \"" + param + "\"");
        if (ok && equality && type == AnimParameterType::Float)
            ctx.Error(JsonPointerAppend(ptr, "mode"), "floats compare with \"greater\" or \"less\"");
        if (type == AnimParameterType::Trigger && cond.mode == AnimConditionMode::IfNot)
            ctx.Error(JsonPointerAppend(ptr, "mode"), "a trigger condition is \"if\"");
        animjson::Number(j, "threshold", cond.threshold, ctx, ptr);
        def.conditions.push_back(cond);
    }

    // Reads one layer in three steps: state names, then state contents, then the default and
    // any-state entries that refer to those names.
    void Layer(const json& l, const std::string& ptr) {
        if (!animjson::CheckObject(l, {"name", "weight", "blending", "mask", "defaultState", "states", "anyState"}, ctx, ptr))
            return;
        AnimLayerDef layer;
        // Without a "weight" the first layer plays fully and later ones start at 0, unseen until
        // their weight is raised.
        layer.defaultWeight = c.layers.empty() ? 1.0f : 0.0f;
        animjson::Text(l, "name", layer.name, ctx, ptr);
        animjson::Number(l, "weight", layer.defaultWeight, ctx, ptr);
        std::string blending = "override";
        animjson::Text(l, "blending", blending, ctx, ptr);
        if (blending == "additive") layer.blending = AnimLayerBlending::Additive;
        else if (blending != "override") ctx.Error(JsonPointerAppend(ptr, "blending"), "expected \"override\" or \"additive\"");
        // Only the paths are kept here; Parse turns them into per-path flags once every clip is
        // bound.
        if (auto m = l.find("mask"); m != l.end()) {
            if (!m->is_array()) ctx.Error(JsonPointerAppend(ptr, "mask"), "expected an array of child paths");
            else
                for (size_t i = 0; i < m->size(); ++i) {
                    if ((*m)[i].is_string()) layer.mask.push_back((*m)[i].get<std::string>());
                    else ctx.Error(JsonPointerAppend(JsonPointerAppend(ptr, "mask"), i), "expected a child path");
                }
        }
        const json* states = l.contains("states") ? &l["states"] : nullptr;
        std::string sp = JsonPointerAppend(ptr, "states");
        if (!states || !states->is_array() || states->empty()) {
            ctx.Error(sp, "a layer needs an array of states");
            // Still added, so that the next layer is not taken for the first and given its default
            // weight.
            c.layers.push_back(std::move(layer));
            return;
        }
        // Names first, so transitions may point at states declared after them.
        for (size_t i = 0; i < states->size(); ++i) {
            AnimStateDef s;
            if ((*states)[i].is_object()) animjson::Text((*states)[i], "name", s.name, ctx, JsonPointerAppend(sp, i));
            if (s.name.empty()) ctx.Error(JsonPointerAppend(sp, i), "a state needs a name");
            else if (layer.FindState(s.name) >= 0) ctx.Error(JsonPointerAppend(sp, i), "duplicate state \"" + s.name + "\"");
            // Unnamed and duplicate states are added too, because the next loop pairs JSON entries
            // and states by index.
            layer.states.push_back(std::move(s));
        }
        // `State` gets a reference into `layer.states`, so that vector must not grow during this
        // loop.
        for (size_t i = 0; i < states->size(); ++i) State((*states)[i], layer, layer.states[i], JsonPointerAppend(sp, i));
        if (l.contains("defaultState")) {
            std::string d;
            animjson::Text(l, "defaultState", d, ctx, ptr);
            layer.defaultState = layer.FindState(d);
            if (layer.defaultState < 0) {
                ctx.Error(JsonPointerAppend(ptr, "defaultState"), "no state \"" + d + "\" on this layer");
                // Back to a valid index after the error; the states array is known not to be empty
                // here.
                layer.defaultState = 0;
            }
        }
        if (l.contains("anyState")) Transitions(l["anyState"], layer, layer.anyState, JsonPointerAppend(ptr, "anyState"), true);
        c.layers.push_back(std::move(layer));
    }

    // Fills in everything but the name, which the first pass has read. `state` is an element of
    // `layer.states`; the layer itself is used only to look up transition targets.
    void State(const json& s, const AnimLayerDef& layer, AnimStateDef& state, const std::string& ptr) {
        if (!animjson::CheckObject(s, {"name", "clip", "blend", "speed", "speedParameter", "transitions"}, ctx, ptr)) return;
        animjson::Number(s, "speed", state.speed, ctx, ptr);
        if (s.contains("speedParameter"))
            state.speedParameter = FloatParameter(s["speedParameter"], JsonPointerAppend(ptr, "speedParameter"));
        // Neither is an empty state: it moves nothing, which on an upper layer lets the layers below show.
        if (s.contains("clip") && s.contains("blend")) ctx.Error(ptr, "a state plays a \"clip\" or a \"blend\", not both");
        else if (s.contains("clip")) {
            // A lone clip is stored as a motion list with one entry, the same form a blend uses.
            BlendMotion m;
            if (Clip(s["clip"], m, JsonPointerAppend(ptr, "clip"))) state.motion.motions.push_back(std::move(m));
        } else if (s.contains("blend"))
            Blend(s["blend"], state.motion, JsonPointerAppend(ptr, "blend"));
        if (s.contains("transitions"))
            Transitions(s["transitions"], layer, state.transitions, JsonPointerAppend(ptr, "transitions"), false);
    }
};

} // namespace

// Returns the finished controller, or null if reading it logged any error. `clips` supplies each
// clip by name, and is called once for every mention, so a clip used by two states is requested
// twice.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const json& j, std::string name, LoadContext& ctx,
                                                              const ClipSource& clips) {
    // The context may already hold errors from earlier loads, so success is judged by whether the
    // count grew, not by whether it is zero.
    size_t errorsBefore = ctx.errors.size();
    if (!animjson::CheckObject(j, {"parameters", "layers"}, ctx, "")) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    c->name = std::move(name);
    ChannelTable channels(*c);
    ControllerReader reader{*c, ctx, clips, channels};
    if (j.contains("parameters")) reader.Parameters(j["parameters"]);
    const json* layers = j.contains("layers") ? &j["layers"] : nullptr;
    if (!layers || !layers->is_array() || layers->empty()) ctx.Error("/layers", "a controller needs an array of layers");
    else
        for (size_t i = 0; i < layers->size(); ++i) reader.Layer((*layers)[i], JsonPointerAppend("/layers", i));

    // Has to wait until all layers are read: each may add paths, and a mask needs a flag for every
    // one. If layer 0 brings 5 paths and layer 1 adds 3, both masks have 8 flags.
    for (auto& layer : c->layers) {
        // A layer without a mask covers every path; otherwise paths start excluded and the loop
        // below lets in those that match.
        layer.pathMask.assign(c->paths.size(), layer.mask.empty() ? 1 : 0);
        for (size_t p = 0; p < c->paths.size(); ++p)
            for (const auto& m : layer.mask) {
                const std::string& path = c->paths[p];
                // A mask entry covers its object and everything beneath it. "Spine" matches
                // "Spine" and "Spine/Arm" but not "Spine2", since the character after the prefix
                // must be a slash; the size test keeps that index inside the string.
                if (path == m || (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/'))
                    layer.pathMask[p] = 1;
            }
    }
    if (ctx.errors.size() != errorsBefore) return nullptr;
    return c;
}

} // namespace kestrel
