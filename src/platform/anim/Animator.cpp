/*
 * Plays a controller's layered state machine on a hierarchy of transforms. Bind has to run first:
 * it resolves paths to targets, records the rest pose and sizes the channel buffers that sampling
 * indexes. Each Evaluate then advances time, takes transitions and builds a pose from the bottom
 * layer up, starting at the rest pose; SampleState sums weighted samples for MergeLayer to fold
 * in, while SampleDirect writes them straight to the output. WritePose applies the result and
 * DispatchEvents calls the methods named by the events passed. Calls such as Play, CrossFade and
 * SetFloat change states or parameters and leave the pose to the next Evaluate.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationService.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {

// Weights from here up count as full. Blend weights that should add up to 1 can land a hair below
// it in float arithmetic, and MergeLayer would then mix in a trace of the rest pose.
constexpr float kFull = 1.0f - 1e-6f;
// Seconds a state without motions lasts, so at speed 1 its normalized time equals the seconds
// spent in it.
constexpr float kEmptyStateLength = 1.0f;

// Adds a weighted quaternion to a running sum. q and -q are the same rotation, so q is flipped to
// the side of the sum first; otherwise two near-equal poses could cancel out. The sum is not of
// unit length, and MergeLayer normalizes it at the end.
Quat AddScaled(const Quat& acc, Quat q, float w) {
    if (Quat::Dot(acc, q) < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    return {acc.x + q.x * w, acc.y + q.y * w, acc.z + q.z * w, acc.w + q.w * w};
}

const char* TypeName(AnimParameterType t) {
    switch (t) {
    case AnimParameterType::Float: return "float";
    case AnimParameterType::Int: return "int";
    case AnimParameterType::Bool: return "bool";
    case AnimParameterType::Trigger: return "trigger";
    }
    return "?";
}

} // namespace

void Animator::Reflect(TypeInfo<Animator>& t) {
    t.field("controller", &Animator::controller).doc("controller under data/anim/controllers, without .json");
    t.field("speed", &Animator::speed).doc("playback speed multiplier of every layer");
    t.field("unscaledTime", &Animator::unscaledTime).doc("advance on unscaled time (plays while paused)");
    t.field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .doc("keep states and parameters when disabled instead of resetting them");
}

void Animator::Awake() {
    service_ = world().GetService<AnimationService>();
    if (!service_) {
        log::Warning("Animator on '{}': the world has no AnimationService; it will not play", gameObject().name);
        return;
    }
    service_->Register(*this);
    // Has to follow the service lookup, because SetController loads nothing without a service. A
    // name assigned before Awake is therefore loaded here.
    if (!controller.empty()) SetController(controller);
}

// Resets states and parameters but touches no transform: the object keeps the last pose written
// until Evaluate runs again, from the default states.
void Animator::OnDisable() {
    if (!keepStateOnDisable) ResetState();
}

// Without a controller, Evaluate and the state and parameter lookups return early.
void Animator::OnDestroy() { controller_.reset(); }

// Drops the old controller, layers and parameters before loading, so a failed load leaves the
// animator idle instead of running on a mix of old and new. The requested name is kept in
// `controller` even when this returns false.
bool Animator::SetController(std::string_view requested) {
    // Copy first: `requested` may view `controller` itself.
    const std::string name(requested);
    controller = name;
    controller_.reset();
    bound_ = false;
    layers_.clear();
    parameters_.clear();
    if (!service_) return false;
    std::string error;
    controller_ = service_->LoadController(world(), name, error);
    if (!controller_) {
        log::Error("Animator on '{}': {}", gameObject().name, error);
        return false;
    }
    Bind();
    ResetState();
    return true;
}

void Animator::Bind() {
    const AnimatorController& c = *controller_;
    // Room for a frame's events now, while the scene loads: a reload's click or a footstep then
    // allocates nothing mid-mission.
    constexpr size_t kEventRoom = 8;
    events_.reserve(kEventRoom);
    dispatching_.reserve(kEventRoom);
    // And for the widest blend's weights, so the first blend sampled mid-mission allocates nothing.
    size_t widest = 1;
    for (const AnimLayerDef& layer : c.layers)
        for (const AnimStateDef& state : layer.states) widest = std::max(widest, state.motion.motions.size());
    scratchWeights_.reserve(widest);
    // targets_ and resolved_ are indexed by path, the rest, layer, weight and out arrays by
    // channel. Lists such as c.positionPaths lead from a channel to its path, so a child that both
    // moves and turns is searched for once.
    targets_.assign(c.paths.size(), Ref<Transform>());
    resolved_.assign(c.paths.size(), nullptr);
    for (size_t i = 0; i < c.paths.size(); ++i) {
        Transform* t = c.paths[i].empty() ? &transform() : transform().Find(c.paths[i]);
        if (!t)
            Warn(c.name + "/path/" + c.paths[i], fmt::format("Animator on '{}': controller \"{}\" animates \"{}\", which "
                                                             "is not below it; that part stays still",
                                                             gameObject().name, c.name, c.paths[i]));
        targets_[i] = Ref<Transform>(t);
    }
    // Records the values the transforms hold at this moment as the rest pose, so binding in the
    // middle of an animation takes the pose then showing. A channel without a target gets a
    // neutral value as filler, and WritePose skips it.
    auto rest = [&](const std::vector<int>& paths, auto& out, auto read, auto fallback) {
        out.resize(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            Transform* t = targets_[static_cast<size_t>(paths[i])].get();
            out[i] = t ? read(*t) : fallback;
        }
    };
    rest(c.positionPaths, restPosition_, [](Transform& t) { return t.localPosition(); }, Vec3{});
    rest(c.rotationPaths, restRotation_, [](Transform& t) { return t.localRotation(); }, Quat::Identity());
    rest(c.scalePaths, restScale_, [](Transform& t) { return t.localScale(); }, Vec3{1, 1, 1});
    rest(c.activePaths, restActive_, [](Transform& t) { return uint8_t(t.gameObject().activeSelf() ? 1 : 0); },
         uint8_t(1));
    outPosition_.resize(restPosition_.size());
    layerPosition_.resize(restPosition_.size());
    weightPosition_.resize(restPosition_.size());
    outRotation_.resize(restRotation_.size());
    layerRotation_.resize(restRotation_.size());
    weightRotation_.resize(restRotation_.size());
    outScale_.resize(restScale_.size());
    layerScale_.resize(restScale_.size());
    weightScale_.resize(restScale_.size());
    outActive_.resize(restActive_.size());
    layerActive_.resize(restActive_.size());
    weightActive_.resize(restActive_.size());
    // Curves are gathered per parameter, not per channel. Both arrays must start at zero, because
    // SampleState and SampleDirect only add to them and WritePose clears an entry after using it.
    curveSum_.assign(c.parameters.size(), 0.0f);
    curveWeight_.assign(c.parameters.size(), 0.0f);
    BindFields();
    bound_ = true;
}

namespace {

/// Number of floats a field of this reflected kind holds, or 0 when it cannot be animated.
uint8_t FieldWidth(const std::string& kind) {
    if (kind == "float") return 1;
    if (kind == "vector2") return 2;
    if (kind == "vector3") return 3;
    if (kind == "colour") return 4;
    return 0;
}

// Goes through JSON: the accessor's Write turns the component's field into a number or an array,
// the same shapes WriteFields later hands to Read. Elements past the fourth are ignored, and
// missing or non-numeric ones stay 0.
AnimFieldValue ReadField(const Component& c, const FieldAccess& access, uint8_t width) {
    AnimFieldValue out;
    out.size = width;
    nlohmann::json j = access.Write(&c);
    if (j.is_number()) out.v[0] = j.get<float>();
    else if (j.is_array())
        for (size_t i = 0; i < j.size() && i < 4; ++i)
            if (j[i].is_number()) out.v[i] = j[i].get<float>();
    return out;
}

} // namespace

// Finds the component and field behind each field channel. Needs targets_ filled, so Bind calls it
// late. A channel that cannot be bound keeps an empty FieldTarget, which WriteFields passes over,
// so channel indices still match the controller's.
void Animator::BindFields() {
    const AnimatorController& c = *controller_;
    fieldTargets_.assign(c.fieldChannels.size(), FieldTarget{});
    for (size_t ch = 0; ch < c.fieldChannels.size(); ++ch) {
        const auto& fc = c.fieldChannels[ch];
        Transform* t = targets_[static_cast<size_t>(fc.path)].get();
        if (!t) continue; // already warned about the path
        // The first component whose type name matches is used; a second one of the same type on
        // the object is not animated.
        Component* comp = nullptr;
        for (const auto& owned : t->gameObject().components())
            if (owned->type().name() == fc.address.type) {
                comp = owned.get();
                break;
            }
        const FieldInfo* field = comp ? comp->type().FindField(fc.address.field) : nullptr;
        uint8_t width = field ? FieldWidth(field->access->TypeName()) : 0;
        if (!width) {
            std::string what = !comp    ? "has no " + fc.address.type
                               : !field ? fc.address.type + " has no field \"" + fc.address.field + "\""
                                        : "its " + fc.address.type + "." + fc.address.field + " is not a number, vector or colour";
            Warn(c.name + "/field/" + fc.address.type + "/" + fc.address.field,
                 fmt::format("Animator on '{}': controller \"{}\" animates a field, but \"{}\" {}; it stays still",
                             gameObject().name, c.name, t->gameObject().name, what));
            continue;
        }
        FieldTarget& target = fieldTargets_[ch];
        target.component = Ref<Component>(comp);
        target.access = field->access.get();
        // `written` starts equal to the rest value, so nothing is sent to the component until an
        // animation moves the field away from it.
        target.rest = target.written = ReadField(*comp, *target.access, width);
    }
    outField_.resize(fieldTargets_.size());
    layerField_.resize(fieldTargets_.size());
    weightField_.resize(fieldTargets_.size());
}

// Compares with the value last sent, not with what the component holds now. When a state stops
// animating a field, the output falls back to rest, which is written once and then left alone.
void Animator::WriteFields() {
    for (size_t ch = 0; ch < fieldTargets_.size(); ++ch) {
        FieldTarget& target = fieldTargets_[ch];
        Component* comp = target.component.get();
        if (!comp || !target.access) continue;
        AnimFieldValue v = outField_[ch];
        // The size takes part in the comparison below and decides the JSON shape, so it is set to
        // the bound field's width whatever the clip's key carried.
        v.size = target.rest.size;
        // Only changes are written, so game code may set a field the current state leaves alone.
        if (v == target.written) continue;
        nlohmann::json j;
        // A field of width 1 is read as a bare number, wider ones as an array: a colour goes out
        // as four numbers.
        if (v.size == 1) j = v.v[0];
        else {
            j = nlohmann::json::array();
            for (uint8_t i = 0; i < v.size; ++i) j.push_back(v.v[i]);
        }
        LoadContext ctx;
        target.access->Read(comp, j, ctx, "");
        target.written = v;
    }
}

// Takes targets and rest pose afresh from the hierarchy as it stands; current states, their times
// and the parameters carry on.
void Animator::Rebind() {
    if (controller_) Bind();
}

// Puts every layer in its default state at time zero with no fade running, and every parameter at
// its default, which also drops triggers still waiting.
void Animator::ResetState() {
    if (!controller_) return;
    const AnimatorController& c = *controller_;
    layers_.assign(c.layers.size(), LayerState{});
    for (size_t i = 0; i < c.layers.size(); ++i) {
        // -1 marks a layer without states. Evaluate skips such a layer, and Info returns an empty
        // result for it.
        layers_[i].current.state = c.layers[i].states.empty() ? -1 : c.layers[i].defaultState;
        // The base layer is at full weight whatever its data says, in line with SetLayerWeight
        // refusing to change it.
        layers_[i].weight = i == 0 ? 1.0f : Clamp01(c.layers[i].defaultWeight);
    }
    parameters_.assign(c.parameters.size(), Parameter{});
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        parameters_[i].f = c.parameters[i].defaultFloat;
        parameters_[i].i = c.parameters[i].defaultInt;
        parameters_[i].b = c.parameters[i].defaultBool;
    }
}

// The key is remembered by the service, which animators share: if two of them meet the same
// problem with the same controller, only the first logs it. Without a service nothing is
// remembered and each call logs.
void Animator::Warn(const std::string& key, const std::string& message) const {
    if (!service_ || service_->FirstTime(key)) log::Warning("{}", message);
}

// ---------------------------------------------------------------------------------------------
// Names

int Animator::ResolveLayer(std::string_view state, int layer, int& stateIndex, const char* call) {
    // Turns a state name into a layer and a state index. A layer of -1 means a search from the
    // bottom, where the first layer that has the state wins. Returns -1 after a warning for a bad
    // layer or an unknown name, and silently when there is no controller; callers must then leave
    // layers_ alone.
    stateIndex = -1;
    if (!controller_) return -1;
    const auto& layers = controller_->layers;
    if (layer >= static_cast<int>(layers.size()) || layer < -1) {
        Warn(controller_->name + "/layer/" + std::to_string(layer),
             fmt::format("Animator on '{}': {}(\"{}\") on layer {}, but controller \"{}\" has {} layers",
                         gameObject().name, call, state, layer, controller_->name, layers.size()));
        return -1;
    }
    if (layer >= 0) {
        stateIndex = layers[static_cast<size_t>(layer)].FindState(state);
    } else {
        for (size_t i = 0; i < layers.size() && stateIndex < 0; ++i)
            if ((stateIndex = layers[i].FindState(state)) >= 0) layer = static_cast<int>(i);
    }
    if (stateIndex < 0) {
        Warn(controller_->name + "/state/" + std::to_string(layer) + "/" + std::string(state),
             fmt::format("Animator on '{}': {}: no state \"{}\" on layer {} of controller \"{}\"", gameObject().name,
                         call, state, layer, controller_->name));
        return -1;
    }
    return layer;
}

// The parameter's index if it exists with the type asked for, otherwise -1. A wrong type warns
// like a missing name, so setters built on this do nothing and getters return 0 or false.
int Animator::Param(std::string_view name, AnimParameterType type, const char* call) const {
    if (!controller_) return -1;
    int p = controller_->FindParameter(name);
    if (p < 0) {
        Warn(controller_->name + "/param/" + std::string(name),
             fmt::format("Animator on '{}': {}: controller \"{}\" has no parameter \"{}\"", gameObject().name, call,
                         controller_->name, name));
        return -1;
    }
    AnimParameterType actual = controller_->parameters[static_cast<size_t>(p)].type;
    if (actual != type) {
        Warn(controller_->name + "/param/" + std::string(name) + "/" + TypeName(type),
             fmt::format("Animator on '{}': {}: parameter \"{}\" of controller \"{}\" is a {}", gameObject().name, call,
                         name, controller_->name, TypeName(actual)));
        return -1;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// States

void Animator::MotionWeights(const AnimMotionDef& m, std::vector<float>& out) const {
    // Fills `out` with one weight per motion. A single clip gets 1 and a state without motions
    // gets an empty list; blends share a total of 1 between their motions. A blend parameter that
    // is not set (index below 0) reads as 0.
    const size_t n = m.motions.size();
    out.assign(n, 0.0f);
    if (n == 0) return;
    if (m.kind == AnimMotionDef::Kind::Clip || n == 1) {
        out[0] = 1.0f;
        return;
    }
    float x = m.parameterX >= 0 ? parameters_[static_cast<size_t>(m.parameterX)].f : 0.0f;
    // Expects motions in ascending order of position.x. Outside the range the end motion takes all
    // the weight, so nothing is extrapolated.
    if (m.kind == AnimMotionDef::Kind::Blend1D) {
        if (x <= m.motions.front().position.x) {
            out.front() = 1.0f;
            return;
        }
        if (x >= m.motions.back().position.x) {
            out.back() = 1.0f;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            float a = m.motions[i].position.x, b = m.motions[i + 1].position.x;
            if (x >= a && x <= b) {
                // With motions at 2 and 6 and x = 3, u = (3 - 2) / (6 - 2) = 0.25, giving weights
                // 0.75 and 0.25. Two motions at the same position would divide by zero, so the
                // first of them takes it all.
                float u = b > a ? (x - a) / (b - a) : 0.0f;
                out[i] = 1.0f - u;
                out[i + 1] = u;
                return;
            }
        }
        return;
    }
    // Two floats: gradient bands. Each motion's influence falls off toward each of its neighbours'
    // positions; the smallest fall-off wins, so a motion only counts where it is the nearest in every
    // direction, and the weights stay continuous as the point moves.
    Vec2 p{x, m.parameterY >= 0 ? parameters_[static_cast<size_t>(m.parameterY)].f : 0.0f};
    // Example: motions at (0,0), (1,0) and (0,1) with the point at (0.5,0.5). Each motion's
    // smallest fall-off is 0.5, the total is 1.5, and after the division each one weighs a third.
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 pi = m.motions[i].position;
        float w = 1.0f;
        for (size_t j = 0; j < n && w > 0.0f; ++j) {
            if (j == i) continue;
            Vec2 d = m.motions[j].position - pi;
            float len2 = d.SqrMagnitude();
            // Two motions at the same position have no direction between them; skipping the pair
            // avoids a division by zero.
            if (len2 <= 0.0f) continue;
            w = std::min(w, Clamp01(1.0f - Vec2::Dot(p - pi, d) / len2));
        }
        out[i] = w;
        total += w;
    }
    // The raw influences need not add up to 1, so they are scaled to do so. If none is left, the
    // first motion plays, so that the state still has a pose.
    if (total > 0.0f)
        for (float& w : out) w /= total;
    else
        out[0] = 1.0f;
}

float Animator::StateLength(const AnimStateDef& s) const {
    // A state without a motion still keeps time (exit times and normalised fades need a length).
    if (s.motion.motions.empty()) return kEmptyStateLength;
    if (s.motion.motions.size() == 1) return s.motion.motions[0].clip->length;
    MotionWeights(s.motion, scratchWeights_);
    float len = 0.0f;
    for (size_t i = 0; i < scratchWeights_.size(); ++i) len += scratchWeights_[i] * s.motion.motions[i].clip->length;
    return len;
}

// The optional parameter multiplies the state's own speed; at 0 it freezes the state, and below 0
// it turns the direction round.
float Animator::StateSpeed(const AnimStateDef& s) const {
    float sp = s.speed;
    if (s.speedParameter >= 0) sp *= parameters_[static_cast<size_t>(s.speedParameter)].f;
    return sp;
}

// The first motion decides for the whole blend. A state without motions does not loop.
bool Animator::StateLoops(const AnimStateDef& s) const {
    return !s.motion.motions.empty() && s.motion.motions[0].clip->loop;
}

// The result points at the state inside the controller, so it must not outlive that controller.
// Length and speed are worked out from the parameters as they are at the time of the call.
AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const AnimStateDef& s = StateDef(layer, p.state);
    info.state = &s;
    info.normalizedTime = p.normalized;
    info.length = StateLength(s);
    info.speed = StateSpeed(s);
    info.loop = StateLoops(s);
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

// Only a running fade has a next state; outside one the stored `next` may be left over from an
// earlier fade, so an empty result is returned.
AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[static_cast<size_t>(layer)].inTransition) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].inTransition;
}

// Asks without the warning that Play and CrossFade give for an unknown name, so it suits states
// that may be absent.
bool Animator::HasState(int layer, std::string_view state) const {
    return controller_ && layer >= 0 && layer < layerCount() &&
           controller_->layers[static_cast<size_t>(layer)].FindState(state) >= 0;
}

// Cuts to a state at once and abandons any fade on that layer. An explicit time restarts the state
// even when it is already playing.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int s = -1;
    layer = ResolveLayer(state, layer, s, "Play");
    if (layer < 0) return;
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    // kKeepTime leaves a state that is already playing alone, and starts any other state, or one
    // in the middle of a fade, from 0. This comes before the finite test, so the marker itself is
    // not subject to it.
    if (normalizedTime == kKeepTime) {
        if (ls.current.state == s && !ls.inTransition) return;
        normalizedTime = 0.0f;
    }
    if (!std::isfinite(normalizedTime)) return;
    ls.inTransition = false;
    // previous equals the start time and fresh is true, so the next Advance also fires an event
    // lying exactly on the start time.
    ls.current = Playing{s, normalizedTime, normalizedTime, true};
}

// Shared by both cross-fade calls and by the controller's own transitions. `seconds` is the length
// of the fade and `offset` the normalized time at which the destination starts.
void Animator::StartTransition(int layer, int state, float seconds, float offset) {
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    // Only two states can blend at once, so a running fade has to be reduced to one. With 0.15 s
    // of 0.2 s elapsed the incoming state becomes the source; with 0.05 s elapsed the outgoing one
    // stays the source.
    if (ls.inTransition) {
        // A cross-fade during a cross-fade leaves from whichever side shows more, so the pose moves on
        // from what is mostly on screen.
        if (ls.duration > 0.0f && ls.elapsed * 2.0f >= ls.duration) ls.current = ls.next;
        ls.inTransition = false;
    }
    Playing dest{state, offset, offset, true};
    // A fade without length is a cut. Keeping it out of inTransition means that a running fade has
    // a duration above zero.
    if (seconds <= 0.0f) {
        ls.current = dest;
        return;
    }
    ls.next = dest;
    ls.inTransition = true;
    ls.elapsed = 0.0f;
    ls.duration = seconds;
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int s = -1;
    layer = ResolveLayer(state, layer, s, "CrossFade");
    if (layer < 0 || !std::isfinite(normalizedDuration) || !std::isfinite(normalizedTimeOffset)) return;
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    // Already fading there: starting again on each call would hold the fade at its beginning when
    // game code asks every frame.
    if (ls.inTransition && ls.next.state == s) return;
    float sourceLength = ls.current.state >= 0 ? StateLength(StateDef(layer, ls.current.state)) : 0.0f;
    StartTransition(layer, s, normalizedDuration * sourceLength, normalizedTimeOffset);
}

// Like CrossFade, but both duration and offset are in seconds. The offset is turned into passes of
// the destination: 0.5 s into a 2 s state starts it at 0.25.
void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedTimeOffset) {
    int s = -1;
    layer = ResolveLayer(state, layer, s, "CrossFadeInFixedTime");
    if (layer < 0 || !std::isfinite(seconds) || !std::isfinite(fixedTimeOffset)) return;
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    if (ls.inTransition && ls.next.state == s) return;
    float destLength = StateLength(StateDef(layer, s));
    StartTransition(layer, s, seconds, destLength > 0.0f ? fixedTimeOffset / destLength : 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Parameters

void Animator::SetFloat(std::string_view name, float value) {
    int p = Param(name, AnimParameterType::Float, "SetFloat");
    if (p < 0 || !std::isfinite(value)) return;
    parameters_[static_cast<size_t>(p)].f = value;
    // The value was set outright, so speed left from earlier damping is dropped; a later damped
    // call would otherwise start with a push from it.
    parameters_[static_cast<size_t>(p)].velocity = 0.0f;
}

// Moves the parameter part of the way toward `value`, keeping its velocity between calls, so it
// has to be called every frame until it arrives. A time step of zero or less changes nothing.
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    int p = Param(name, AnimParameterType::Float, "SetFloat");
    if (p < 0 || !std::isfinite(value) || !std::isfinite(dampTime) || !std::isfinite(deltaTime)) return;
    Parameter& param = parameters_[static_cast<size_t>(p)];
    if (deltaTime <= 0.0f) return;
    param.f = SmoothDamp(param.f, value, param.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
    int p = Param(name, AnimParameterType::Float, "GetFloat");
    return p < 0 ? 0.0f : parameters_[static_cast<size_t>(p)].f;
}

void Animator::SetBool(std::string_view name, bool value) {
    int p = Param(name, AnimParameterType::Bool, "SetBool");
    if (p >= 0) parameters_[static_cast<size_t>(p)].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    int p = Param(name, AnimParameterType::Bool, "GetBool");
    return p >= 0 && parameters_[static_cast<size_t>(p)].b;
}

void Animator::SetInteger(std::string_view name, int32_t value) {
    int p = Param(name, AnimParameterType::Int, "SetInteger");
    if (p >= 0) parameters_[static_cast<size_t>(p)].i = value;
}

int32_t Animator::GetInteger(std::string_view name) const {
    int p = Param(name, AnimParameterType::Int, "GetInteger");
    return p < 0 ? 0 : parameters_[static_cast<size_t>(p)].i;
}

// A trigger is a flag that stays up until a transition testing it fires, ResetTrigger is called or
// the state is reset. It can therefore be set during a fade and used after it.
void Animator::SetTrigger(std::string_view name) {
    int p = Param(name, AnimParameterType::Trigger, "SetTrigger");
    if (p >= 0) parameters_[static_cast<size_t>(p)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    int p = Param(name, AnimParameterType::Trigger, "ResetTrigger");
    if (p >= 0) parameters_[static_cast<size_t>(p)].b = false;
}

// ---------------------------------------------------------------------------------------------
// Layers

const AnimationClip* Animator::FindClip(std::string_view name) const {
    if (!controller_) return nullptr;
    for (const AnimLayerDef& layer : controller_->layers)
        for (const AnimStateDef& state : layer.states)
            for (const BlendMotion& m : state.motion.motions)
                if (m.clip->name == name) return m.clip.get();
    return nullptr;
}

int Animator::GetLayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

// Layer 0 is refused as well as indices out of range, because the base layer always plays in full.
// Other weights are clamped to 0..1.
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount() || !std::isfinite(weight)) return;
    layers_[static_cast<size_t>(layer)].weight = Clamp01(weight);
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void Animator::Advance(int layer, Playing& p, float dt) {
    const AnimStateDef& s = StateDef(layer, p.state);
    float len = StateLength(s);
    p.previous = p.normalized;
    if (len > 0.0f) p.normalized += dt * StateSpeed(s) / len;
    // Runs between the time step and clearing fresh, since it needs both the range just covered
    // and the knowledge that this is the state's first step.
    CollectEvents(s, p);
    p.fresh = false;
}

// Queues the events between the previous and the current time, for DispatchEvents to call once the
// pose is written. The range leaves out its start and includes its end, so an event on a frame
// boundary fires once; on a fresh state the start counts too.
void Animator::CollectEvents(const AnimStateDef& s, const Playing& p) {
    if (s.motion.motions.empty()) return;
    // A blend fires the events of its heaviest clip only, so blended walk cycles do not step twice.
    size_t pick = 0;
    if (s.motion.motions.size() > 1) {
        MotionWeights(s.motion, scratchWeights_);
        pick = static_cast<size_t>(std::max_element(scratchWeights_.begin(), scratchWeights_.end()) - scratchWeights_.begin());
    }
    const AnimationClip& clip = *s.motion.motions[pick].clip;
    if (clip.events.empty() || clip.length <= 0.0f) return;
    // Seconds since the state's first pass began, without wrapping: 1.75 passes of a 2 s clip is
    // 3.5.
    float a = p.previous * clip.length, b = p.normalized * clip.length;
    if (b < a || (b == a && !p.fresh)) return; // backwards playback fires nothing
    if (!clip.loop) {
        // Holding both ends at the clip's length lets an event on the very end fire as playback
        // runs past it, and not again while the last pose is held.
        a = std::min(a, clip.length);
        b = std::min(b, clip.length);
        for (const AnimationEvent& e : clip.events)
            if ((e.time > a || (p.fresh && e.time == a)) && e.time <= b) events_.push_back({&e});
        return;
    }
    // Looping: an event at time t fires at every k * length + t inside the range, in time order.
    const float L = clip.length;
    // Example: a 2 s clip going from 3.5 to 4.5 covers passes 1 and 2. An event at 0.25 falls at
    // 2.25 and 4.25, and only the second is in range. A long frame can cover several passes, and
    // the event then fires once for each.
    double firstPass = std::floor(static_cast<double>(a) / L);
    double lastPass = std::floor(static_cast<double>(b) / L);
    for (double k = firstPass; k <= lastPass; k += 1.0)
        for (const AnimationEvent& e : clip.events) {
            double at = k * L + e.time;
            if ((at > a || (p.fresh && at == a)) && at <= b) events_.push_back({&e});
        }
}

// All conditions must hold, so a transition without any passes at once. Triggers are only read
// here; CheckTransitions clears them when it fires.
bool Animator::ConditionsHold(const AnimTransitionDef& t) const {
    for (const AnimCondition& c : t.conditions) {
        const Parameter& p = parameters_[static_cast<size_t>(c.parameter)];
        AnimParameterType type = controller_->parameters[static_cast<size_t>(c.parameter)].type;
        float v = type == AnimParameterType::Float ? p.f : static_cast<float>(p.i);
        bool ok = false;
        switch (c.mode) {
        case AnimConditionMode::If: ok = p.b; break;
        case AnimConditionMode::IfNot: ok = !p.b; break;
        case AnimConditionMode::Greater: ok = v > c.threshold; break;
        case AnimConditionMode::Less: ok = v < c.threshold; break;
        // Equality compares integers, with the threshold's fraction cut off: 2.9 tests for 2.
        case AnimConditionMode::Equals: ok = p.i == static_cast<int32_t>(c.threshold); break;
        case AnimConditionMode::NotEqual: ok = p.i != static_cast<int32_t>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// No exit time means the transition may leave at any moment. A state that does not loop has no
// later pass to wait for, so any time from the exit time on will do.
bool Animator::ExitTimeReached(const AnimStateDef& s, const Playing& p, const AnimTransitionDef& t) const {
    if (!t.hasExitTime) return true;
    if (!StateLoops(s)) return p.normalized >= t.exitTime;
    // A looping state passes an exit time below 1 once per pass; the transition waits for a crossing
    // rather than firing at any point after it, so late conditions wait for the next pass.
    if (t.exitTime < 1.0f) return std::floor(p.previous - t.exitTime) < std::floor(p.normalized - t.exitTime);
    // An exit time of 1 or more is an absolute count of passes, crossed once: 2.5 waits until
    // halfway through the third pass.
    return p.previous < t.exitTime && p.normalized >= t.exitTime;
}

// Starts at most one transition. Any-state transitions are tried before the state's own, each list
// in its stored order, so the first match wins. Evaluate calls this only when the layer has no
// fade running.
bool Animator::CheckTransitions(int layer) {
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    const AnimLayerDef& def = controller_->layers[static_cast<size_t>(layer)];
    const AnimStateDef& cur = StateDef(layer, ls.current.state);
    auto fire = [&](const AnimTransitionDef& t) {
        // Clears the triggers this transition tested, so one SetTrigger causes one transition.
        // Layers are handled from the bottom up, and a higher layer waiting on the same trigger
        // finds it already used.
        for (const AnimCondition& c : t.conditions)
            if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimParameterType::Trigger)
                parameters_[static_cast<size_t>(c.parameter)].b = false;
        // A duration that is not fixed is a fraction of the state being left: 0.25 of a 2 s state
        // is 0.5 s.
        float seconds = t.fixedDuration ? t.duration : t.duration * StateLength(cur);
        StartTransition(layer, t.destination, seconds, t.offset);
    };
    // Exit times are not looked at for these. The check on the destination keeps a condition that
    // stays true from restarting the current state every frame.
    for (const AnimTransitionDef& t : def.anyState) {
        if (!t.canTransitionToSelf && t.destination == ls.current.state) continue;
        if (ConditionsHold(t)) {
            fire(t);
            return true;
        }
    }
    for (const AnimTransitionDef& t : cur.transitions)
        if (ExitTimeReached(cur, ls.current, t) && ConditionsHold(t)) {
            fire(t);
            return true;
        }
    return false;
}

// Adds one state's samples to the layer sums. `weight` is the state's share of a fade and is split
// between its motions: a share of 0.75 over a 0.4/0.6 blend gives 0.3 and 0.45. Evaluate must zero
// the weight arrays first. Nothing in the loop may call StateLength, which would overwrite the
// shared scratch weights.
void Animator::SampleState(int layer, const AnimStateDef& s, const Playing& p, float weight, bool additive) {
    const AnimatorController& c = *controller_;
    const std::vector<uint8_t>& mask = c.layers[static_cast<size_t>(layer)].pathMask;
    MotionWeights(s.motion, scratchWeights_);
    for (size_t m = 0; m < s.motion.motions.size(); ++m) {
        float w = weight * scratchWeights_[m];
        if (w <= 0.0f) continue;
        const BlendMotion& bm = s.motion.motions[m];
        const AnimationClip& clip = *bm.clip;
        const ClipBinding& b = bm.binding;
        // Each clip turns the same normalized time into its own seconds, so walk cycles of
        // different lengths stay in step.
        float t = clip.LocalTime(p.normalized);
        for (size_t i = 0; i < clip.positions.size(); ++i) {
            // The binding maps the clip's i-th track to a controller channel, and the mask then
            // tells whether this layer may animate that channel's path.
            size_t ch = static_cast<size_t>(b.positions[i]);
            if (!mask[static_cast<size_t>(c.positionPaths[ch])]) continue;
            Vec3 v = clip.positions[i].Sample(t);
            // An additive layer contributes the change since the track's first key, so at the
            // first key it adds nothing.
            if (additive) v = v - clip.positions[i].values.front();
            // A weight of 0 means the sum still holds an earlier layer's or frame's data, so the
            // first contribution replaces it instead of adding to it.
            layerPosition_[ch] = weightPosition_[ch] == 0.0f ? v * w : layerPosition_[ch] + v * w;
            weightPosition_[ch] += w;
        }
        for (size_t i = 0; i < clip.rotations.size(); ++i) {
            size_t ch = static_cast<size_t>(b.rotations[i]);
            if (!mask[static_cast<size_t>(c.rotationPaths[ch])]) continue;
            Quat q = clip.rotations[i].Sample(t);
            // The turn from the first key to the sample, in the first key's own frame; MergeLayer
            // applies it by multiplying on the right.
            if (additive) q = clip.rotations[i].values.front().Inverse() * q;
            layerRotation_[ch] = weightRotation_[ch] == 0.0f ? Quat{q.x * w, q.y * w, q.z * w, q.w * w}
                                                             : AddScaled(layerRotation_[ch], q, w);
            weightRotation_[ch] += w;
        }
        for (size_t i = 0; i < clip.scales.size(); ++i) {
            size_t ch = static_cast<size_t>(b.scales[i]);
            if (!mask[static_cast<size_t>(c.scalePaths[ch])]) continue;
            Vec3 v = clip.scales[i].Sample(t);
            if (additive) v = v - clip.scales[i].values.front();
            layerScale_[ch] = weightScale_[ch] == 0.0f ? v * w : layerScale_[ch] + v * w;
            weightScale_[ch] += w;
        }
        for (size_t i = 0; i < clip.actives.size(); ++i) {
            size_t ch = static_cast<size_t>(b.actives[i]);
            if (!mask[static_cast<size_t>(c.activePaths[ch])]) continue;
            // The heaviest contributor decides: a flag cannot be half on.
            if (w > weightActive_[ch]) {
                layerActive_[ch] = clip.actives[i].Sample(t) ? 1 : 0;
                weightActive_[ch] = w;
            }
        }
        for (size_t i = 0; i < clip.fields.size(); ++i) {
            size_t ch = static_cast<size_t>(b.fields[i]);
            if (!mask[static_cast<size_t>(c.fieldChannels[ch].path)]) continue;
            AnimFieldValue v = clip.fields[i].Sample(t);
            AnimFieldValue& acc = layerField_[ch];
            const AnimFieldValue& first = clip.fields[i].values.front();
            for (int k = 0; k < 4; ++k) {
                float x = (additive ? v.v[k] - first.v[k] : v.v[k]) * w;
                acc.v[k] = weightField_[ch] == 0.0f ? x : acc.v[k] + x;
            }
            weightField_[ch] += w;
        }
        // Curves do not go through MergeLayer, so the layer's weight is applied here.
        float layerWeight = layers_[static_cast<size_t>(layer)].weight;
        for (size_t i = 0; i < clip.curves.size(); ++i) {
            int param = b.curves[i];
            if (param < 0) continue;
            curveSum_[static_cast<size_t>(param)] += clip.curves[i].Sample(t) * w * layerWeight;
            curveWeight_[static_cast<size_t>(param)] += w * layerWeight;
        }
    }
}

// Writes the samples to the output with no sums. Correct only for a layer that is not additive,
// has full weight, is not fading and plays a state with exactly one motion, which Evaluate checks.
// Channels the clip lacks or the mask shuts out keep what the layers below made.
void Animator::SampleDirect(int layer, const AnimStateDef& s, const Playing& p) {
    const AnimatorController& c = *controller_;
    const std::vector<uint8_t>& mask = c.layers[static_cast<size_t>(layer)].pathMask;
    const BlendMotion& bm = s.motion.motions[0];
    const AnimationClip& clip = *bm.clip;
    const ClipBinding& b = bm.binding;
    const float t = clip.LocalTime(p.normalized);
    for (size_t i = 0; i < clip.positions.size(); ++i) {
        size_t ch = static_cast<size_t>(b.positions[i]);
        if (mask[static_cast<size_t>(c.positionPaths[ch])]) outPosition_[ch] = clip.positions[i].Sample(t);
    }
    for (size_t i = 0; i < clip.rotations.size(); ++i) {
        size_t ch = static_cast<size_t>(b.rotations[i]);
        if (mask[static_cast<size_t>(c.rotationPaths[ch])]) outRotation_[ch] = clip.rotations[i].Sample(t);
    }
    for (size_t i = 0; i < clip.scales.size(); ++i) {
        size_t ch = static_cast<size_t>(b.scales[i]);
        if (mask[static_cast<size_t>(c.scalePaths[ch])]) outScale_[ch] = clip.scales[i].Sample(t);
    }
    for (size_t i = 0; i < clip.actives.size(); ++i) {
        size_t ch = static_cast<size_t>(b.actives[i]);
        if (mask[static_cast<size_t>(c.activePaths[ch])]) outActive_[ch] = clip.actives[i].Sample(t) ? 1 : 0;
    }
    for (size_t i = 0; i < clip.fields.size(); ++i) {
        size_t ch = static_cast<size_t>(b.fields[i]);
        if (mask[static_cast<size_t>(c.fieldChannels[ch].path)]) outField_[ch] = clip.fields[i].Sample(t);
    }
    // Curves are still summed, not replaced: WritePose averages them over the layers even when
    // this layer covers the pose below.
    float layerWeight = layers_[static_cast<size_t>(layer)].weight;
    for (size_t i = 0; i < clip.curves.size(); ++i)
        if (int param = b.curves[i]; param >= 0) {
            curveSum_[static_cast<size_t>(param)] += clip.curves[i].Sample(t) * layerWeight;
            curveWeight_[static_cast<size_t>(param)] += layerWeight;
        }
}

void Animator::MergeLayer(bool base, bool additive, float lw) {
    // Whatever share of a layer did not animate a channel (one side of a fade leaves it alone) holds the
    // rest pose on the base layer, and on upper layers what the layers below made, so fading an upper
    // layer into an empty state hands the body back to them.
    for (size_t ch = 0; ch < outPosition_.size(); ++ch) {
        float w = weightPosition_[ch];
        if (w <= 0.0f) continue;
        Vec3 v = layerPosition_[ch];
        // No fill is needed: the sum is already scaled by its weight, and the missing share of a
        // change is no change.
        if (additive) outPosition_[ch] = outPosition_[ch] + v * lw;
        else {
            if (w < kFull) v = v + (base ? restPosition_[ch] : outPosition_[ch]) * (1.0f - w);
            // The layer's own weight comes after the fill: 10 from below and 20 from this layer at
            // weight 0.5 give 15.
            outPosition_[ch] = lw >= kFull ? v : outPosition_[ch] + (v - outPosition_[ch]) * lw;
        }
    }
    for (size_t ch = 0; ch < outRotation_.size(); ++ch) {
        float w = weightRotation_[ch];
        if (w <= 0.0f) continue;
        Quat q = layerRotation_[ch];
        // Rotations need a fill in the additive case too, because a partial sum that is normalized
        // would otherwise become the full turn. Identity stands for no turn.
        Quat fill = additive ? Quat::Identity() : (base ? restRotation_[ch] : outRotation_[ch]);
        if (w < kFull) q = AddScaled(q, fill, 1.0f - w);
        q = q.Normalized();
        if (additive) outRotation_[ch] = outRotation_[ch] * (lw >= kFull ? q : Quat::Slerp(Quat::Identity(), q, lw));
        else outRotation_[ch] = lw >= kFull ? q : Quat::Slerp(outRotation_[ch], q, lw);
    }
    for (size_t ch = 0; ch < outScale_.size(); ++ch) {
        float w = weightScale_[ch];
        if (w <= 0.0f) continue;
        Vec3 v = layerScale_[ch];
        // Scale changes are added, not multiplied: a track going from 1 to 1.2 adds 0.2 to the
        // scale from below.
        if (additive) outScale_[ch] = outScale_[ch] + v * lw;
        else {
            if (w < kFull) v = v + (base ? restScale_[ch] : outScale_[ch]) * (1.0f - w);
            outScale_[ch] = lw >= kFull ? v : outScale_[ch] + (v - outScale_[ch]) * lw;
        }
    }
    for (size_t ch = 0; ch < outField_.size(); ++ch) {
        float w = weightField_[ch];
        if (w <= 0.0f) continue;
        AnimFieldValue& out = outField_[ch];
        for (int k = 0; k < 4; ++k) {
            float v = layerField_[ch].v[k];
            if (additive) out.v[k] += v * lw;
            else {
                if (w < kFull) v += (base ? fieldTargets_[ch].rest.v[k] : out.v[k]) * (1.0f - w);
                out.v[k] = lw >= kFull ? v : out.v[k] + (v - out.v[k]) * lw;
            }
        }
    }
    // Additive layers do not switch objects, as a flag has no difference to add. On other layers
    // any weight above 0 replaces the flag from below.
    if (!additive)
        for (size_t ch = 0; ch < outActive_.size(); ++ch)
            if (weightActive_[ch] > 0.0f && lw > 0.0f) outActive_[ch] = layerActive_[ch];
}

// Applies the finished pose. Setters are called only where the value differs, so parts that did
// not move are not touched, and channels whose target is gone are skipped.
void Animator::WritePose() {
    const AnimatorController& c = *controller_;
    for (size_t ch = 0; ch < outPosition_.size(); ++ch)
        if (Transform* t = resolved_[static_cast<size_t>(c.positionPaths[ch])]; t && t->localPosition() != outPosition_[ch])
            t->SetLocalPosition(outPosition_[ch]);
    for (size_t ch = 0; ch < outRotation_.size(); ++ch)
        if (Transform* t = resolved_[static_cast<size_t>(c.rotationPaths[ch])]; t && t->localRotation() != outRotation_[ch])
            t->SetLocalRotation(outRotation_[ch]);
    for (size_t ch = 0; ch < outScale_.size(); ++ch)
        if (Transform* t = resolved_[static_cast<size_t>(c.scalePaths[ch])]; t && t->localScale() != outScale_[ch])
            t->SetLocalScale(outScale_[ch]);
    // Turns the sums into a weighted mean: 0.8 and 0.2 from two layers at full weight give 0.5.
    // This overwrites any value from SetFloat while a curve is playing. Transitions were checked
    // earlier in the frame, so they see the new value in the next one.
    for (size_t i = 0; i < curveSum_.size(); ++i)
        if (curveWeight_[i] > 0.0f) {
            parameters_[i].f = curveSum_[i] / curveWeight_[i];
            curveSum_[i] = curveWeight_[i] = 0.0f;
        }
    WriteFields();
    // Activity last: switching an object off runs its OnDisable, which may be this animator's own.
    for (size_t ch = 0; ch < outActive_.size(); ++ch)
        if (Transform* t = resolved_[static_cast<size_t>(c.activePaths[ch])];
            t && t->gameObject().activeSelf() != (outActive_[ch] != 0))
            t->gameObject().SetActive(outActive_[ch] != 0);
}

// Runs one frame. Layers go from the bottom up, each working on the output of those below, and
// nothing reaches the transforms before the last one is done.
void Animator::Evaluate(float deltaTime) {
    if (!controller_ || !bound_ || !std::isfinite(deltaTime)) return;
    // Keep the controller (and so its clips and events) alive even if an event switches controllers.
    std::shared_ptr<const AnimatorController> hold = controller_;
    const AnimatorController& c = *hold;
    // The animator's speed scales fades as well as clips, whereas a state's own speed affects only
    // that state's time.
    const float dt = deltaTime * speed;
    events_.clear();

    // Looks each reference up once per frame; WritePose then uses the plain pointers, null for a
    // target that no longer exists.
    for (size_t i = 0; i < targets_.size(); ++i) resolved_[i] = targets_[i].get();
    // Starting from rest means a channel that no layer animates returns to its rest value instead
    // of keeping last frame's pose.
    std::copy(restPosition_.begin(), restPosition_.end(), outPosition_.begin());
    std::copy(restRotation_.begin(), restRotation_.end(), outRotation_.begin());
    std::copy(restScale_.begin(), restScale_.end(), outScale_.begin());
    std::copy(restActive_.begin(), restActive_.end(), outActive_.begin());
    for (size_t ch = 0; ch < fieldTargets_.size(); ++ch) outField_[ch] = fieldTargets_[ch].rest;

    for (size_t li = 0; li < layers_.size(); ++li) {
        const int layer = static_cast<int>(li);
        LayerState& ls = layers_[li];
        if (ls.current.state < 0) continue;
        // Time, events and transitions go on even in a layer of weight 0, so it is in the right
        // state when it is faded in.
        Advance(layer, ls.current, dt);
        if (ls.inTransition) {
            // Both sides of a fade keep playing, and both can queue events.
            Advance(layer, ls.next, dt);
            ls.elapsed += dt;
            // A fade of whole frames ends on its last frame even when the frame times sum a hair short.
            if (ls.elapsed >= ls.duration * (1.0f - 1e-5f)) {
                // The incoming state has already been advanced, so it takes over with its time
                // intact and may start a transition of its own in this same frame.
                ls.current = ls.next;
                ls.inTransition = false;
            }
        }
        if (!ls.inTransition) CheckTransitions(layer);

        const float lw = li == 0 ? 1.0f : ls.weight;
        if (lw <= 0.0f) continue;
        const bool additive = c.layers[li].blending == AnimLayerBlending::Additive;
        // Read after CheckTransitions, which may just have replaced the current state.
        const AnimStateDef& cur = StateDef(layer, ls.current.state);
        if (!additive && lw >= kFull && !ls.inTransition && cur.motion.motions.size() == 1) {
            // The common case, one clip over everything below: its samples are the pose, no blending.
            SampleDirect(layer, cur, ls.current);
            continue;
        }
        // Clearing the weights is enough: SampleState overwrites a value whose weight is 0, and
        // MergeLayer ignores it.
        std::fill(weightPosition_.begin(), weightPosition_.end(), 0.0f);
        std::fill(weightRotation_.begin(), weightRotation_.end(), 0.0f);
        std::fill(weightScale_.begin(), weightScale_.end(), 0.0f);
        std::fill(weightActive_.begin(), weightActive_.end(), 0.0f);
        std::fill(weightField_.begin(), weightField_.end(), 0.0f);
        // A fade started in this frame has elapsed 0, so the old state still shows in full; 0.05 s
        // into a 0.2 s fade the new state has a share of 0.25.
        float blend = ls.inTransition ? Clamp01(ls.duration > 0.0f ? ls.elapsed / ls.duration : 1.0f) : 0.0f;
        if (blend < 1.0f) SampleState(layer, StateDef(layer, ls.current.state), ls.current, 1.0f - blend, additive);
        if (ls.inTransition && blend > 0.0f) SampleState(layer, StateDef(layer, ls.next.state), ls.next, blend, additive);
        MergeLayer(li == 0, additive, lw);
    }
    WritePose();
    // Comes after the pose is written, so handlers see the object where this frame has put it.
    DispatchEvents();
}

// Calls the queued events in order on whichever object is nearest, from this one up through its
// parents, and has the named method.
void Animator::DispatchEvents() {
    if (events_.empty()) return;
    // Handlers may play states or fire more events; work on a copy of this pass's list, in the kept
    // list (taken, so a dispatch from inside a handler gets a list of its own).
    std::vector<PendingEvent> pending;
    pending.swap(dispatching_);
    pending.assign(events_.begin(), events_.end());
    events_.clear();
    struct GiveBack {
        std::vector<PendingEvent>& pending;
        std::vector<PendingEvent>& kept;
        // Also runs on the early return below. A nested dispatch may have left a list of its own
        // in the kept slot, so the larger buffer is the one that stays for later frames.
        ~GiveBack() {
            pending.clear();
            if (pending.capacity() > kept.capacity()) pending.swap(kept);
        }
    } giveBack{pending, dispatching_};
    std::shared_ptr<const AnimatorController> hold = controller_;
    for (const PendingEvent& pe : pending) {
        // A handler, or the pose just written, may have disabled this animator; the remaining
        // events are then dropped.
        if (!isActiveAndEnabled()) return;
        const AnimationEvent& e = *pe.event;
        bool called = false;
        // The climb stops after the first object with a match, but every component on that object
        // that has the method is called.
        for (Transform* t = &transform(); t && !called; t = t->parent()) {
            for (const auto& comp : t->gameObject().components()) {
                const MethodInfo* m = comp->type().FindMethod(e.function);
                if (!m) continue;
                ValueList args;
                // The argument is passed only if the event has one and the method takes exactly
                // one parameter; otherwise the call is made without arguments.
                if (m->params.size() == 1 && e.argument.index() != 0) args.push_back(e.argument);
                comp->CallMethod(e.function, args);
                called = true;
            }
        }
        if (!called)
            Warn("event/" + e.function, fmt::format("Animator on '{}': no method \"{}\" on the object or its parents "
                                                    "for an animation event",
                                                    gameObject().name, e.function));
    }
}

} // namespace kestrel
