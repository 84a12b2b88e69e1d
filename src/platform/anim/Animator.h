#pragma once
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

class AnimationService;

/// Where one layer's state stands, as `GetCurrentStateInfo` and `GetNextStateInfo` report it.
struct AnimatorStateInfo {
    /// Null when the layer plays nothing (no controller, or no transition for the next state).
    const AnimStateDef* state = nullptr;
    /// Passes played: 0.5 is halfway through the first, 2.25 a quarter into the third (looping states).
    float normalizedTime = 0.0f;
    /// Seconds of one pass at speed 1 (a blend weighs its clips' lengths).
    float length = 0.0f;
    /// The state's speed times its speed parameter.
    float speed = 1.0f;
    bool loop = false;

    bool IsName(std::string_view name) const { return state && state->name == name; }
    std::string_view name() const { return state ? std::string_view(state->name) : std::string_view(); }
};

/// Plays an animator controller on this object and its children. Evaluated once a frame by the
/// AnimationService, after Update and before LateUpdate, in creation order. States and parameters are
/// addressed by their literal names; an unknown name logs one warning and the call does nothing.
class Animator final : public Component {
public:
    /// Start time meaning "leave a state that is already playing where it is, start any other at 0".
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    /// Controller under data/anim/controllers ("Operator/Avatar"), read when the animator wakes.
    std::string controller;
    /// Playback speed of every layer (1 = authored speed, 0 = frozen).
    float speed = 1.0f;
    /// Advance on unscaled time, so it keeps playing while the game is paused (menus, overlays).
    bool unscaledTime = false;
    /// When off, disabling the animator returns it to its default states, parameters and weights.
    bool keepStateOnDisable = false;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Switches to another controller, starting it from its default states. False (with the error
    /// logged) when it cannot be read; the animator then plays nothing.
    bool SetController(std::string_view name);
    const AnimatorController* runtimeController() const { return controller_.get(); }

    // --- States ---
    /// Jumps to a state on `layer` (-1: the first layer that has it) at `normalizedTime` passes.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    /// Blends into a state over `normalizedDuration` passes of the state being left. Fading to the state
    /// already playing restarts it, fading from its old self; fading to the state a fade is already
    /// heading for changes nothing. A fade started during a fade leaves from the side showing more.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0.0f);
    /// Blends into a state over `seconds`, the destination starting `fixedTimeOffset` seconds in.
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedTimeOffset = 0.0f);
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    /// The state being blended into, or an info with no state when not in a transition.
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view state) const;
    /// A clip the controller plays, by its name under data/anim/clips (lengths, frame counts); null if none.
    const AnimationClip* FindClip(std::string_view name) const;

    // --- Parameters ---
    void SetFloat(std::string_view name, float value);
    /// Moves the float toward `value` with a critically damped spring: about `dampTime` seconds to settle.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int32_t value);
    int32_t GetInteger(std::string_view name) const;
    /// Sets a trigger; it stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // --- Layers ---
    int layerCount() const { return static_cast<int>(layers_.size()); }
    /// Index of a layer by name, or -1.
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    /// Layer 0 always plays at full weight; other layers blend by their weight in [0, 1].
    void SetLayerWeight(int layer, float weight);

    /// Advances the state machine by `deltaTime` seconds (before `speed`), writes the pose and fires the
    /// events passed. The service calls it; tests and tools may drive an animator by hand.
    void Evaluate(float deltaTime);
    /// Back to default states, parameters and layer weights.
    void ResetState();
    /// Finds the animated children again and takes their current local poses as the rest pose, keeping
    /// states and parameters; call it after moving objects into or out of the animated hierarchy.
    void Rebind();

    static void Reflect(TypeInfo<Animator>& t);

private:
    struct Playing {
        int state = -1;
        float normalized = 0.0f;
        float previous = 0.0f;
        /// Just started: an event exactly at the start time fires on the first advance.
        bool fresh = true;
    };
    struct LayerState {
        Playing current;
        Playing next;
        bool inTransition = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
        float weight = 1.0f;
    };
    struct Parameter {
        float f = 0.0f;
        int32_t i = 0;
        bool b = false;
        float velocity = 0.0f; ///< of damped SetFloat
    };
    struct PendingEvent {
        const AnimationEvent* event;
    };

    void Bind();
    int ResolveLayer(std::string_view state, int layer, int& stateIndex, const char* call);
    int Param(std::string_view name, AnimParameterType type, const char* call) const;
    void Warn(const std::string& key, const std::string& message) const;
    const AnimStateDef& StateDef(int layer, int state) const {
        return controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    }
    void MotionWeights(const AnimMotionDef& motion, std::vector<float>& out) const;
    float StateLength(const AnimStateDef& s) const;
    float StateSpeed(const AnimStateDef& s) const;
    bool StateLoops(const AnimStateDef& s) const;
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    void StartTransition(int layer, int state, float durationSeconds, float offsetPasses);
    void Advance(int layer, Playing& p, float dt);
    void CollectEvents(const AnimStateDef& s, const Playing& p);
    bool CheckTransitions(int layer);
    bool ConditionsHold(const AnimTransitionDef& t) const;
    bool ExitTimeReached(const AnimStateDef& s, const Playing& p, const AnimTransitionDef& t) const;
    void SampleState(int layer, const AnimStateDef& s, const Playing& p, float weight, bool additive);
    void SampleDirect(int layer, const AnimStateDef& s, const Playing& p);
    void MergeLayer(bool base, bool additive, float layerWeight);
    void BindFields();
    void WritePose();
    void WriteFields();
    void DispatchEvents();

    AnimationService* service_ = nullptr;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<LayerState> layers_;
    std::vector<Parameter> parameters_;
    /// Transforms by controller path, found when bound; resolved once per evaluation.
    std::vector<Ref<Transform>> targets_;
    std::vector<Transform*> resolved_;
    // Rest pose of every channel, taken when bound; channels no layer moves this frame return to it.
    std::vector<Vec3> restPosition_, restScale_;
    std::vector<Quat> restRotation_;
    std::vector<uint8_t> restActive_;
    // The pose being built, and one layer's share of it.
    std::vector<Vec3> outPosition_, outScale_, layerPosition_, layerScale_;
    std::vector<Quat> outRotation_, layerRotation_;
    std::vector<uint8_t> outActive_, layerActive_;
    std::vector<float> weightPosition_, weightRotation_, weightScale_, weightActive_;
    std::vector<float> curveSum_, curveWeight_;
    /// Component fields by controller field channel, found when bound.
    struct FieldTarget {
        Ref<Component> component;
        const FieldAccess* access = nullptr; ///< null: nothing to write (missing, or not numbers)
        AnimFieldValue rest, written;
    };
    std::vector<FieldTarget> fieldTargets_;
    std::vector<AnimFieldValue> outField_, layerField_;
    std::vector<float> weightField_;
    mutable std::vector<float> scratchWeights_; ///< blend weights, reused to keep evaluation allocation-free
    std::vector<PendingEvent> events_;
    /// The list being dispatched, kept between passes with its room, so an event allocates nothing.
    std::vector<PendingEvent> dispatching_;
    bool bound_ = false;
};

} // namespace kestrel
