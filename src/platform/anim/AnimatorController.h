#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/math/Vec2.h"

namespace kestrel {

enum class AnimParameterType { Float, Int, Bool, Trigger };

/// A controller parameter, addressed by its literal name.
struct AnimParameterDef {
    std::string name;
    AnimParameterType type = AnimParameterType::Float;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int parameter = -1;
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0.0f;
};

struct AnimTransitionDef {
    int destination = -1;
    std::vector<AnimCondition> conditions;
    /// Without an exit time the conditions alone decide; with one the source must have played that many
    /// passes (0.9 = 90% of the first pass; below 1 on a looping state it is tested on every pass).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    /// Duration in seconds when fixed, else in passes of the source state.
    bool fixedDuration = true;
    float duration = 0.0f;
    /// Where the destination starts, in its passes.
    float offset = 0.0f;
    /// Any-state transitions only: may it restart the state that is already playing?
    bool canTransitionToSelf = false;
};

/// Which controller channel each track of one clip writes, fixed when the controller is read.
struct ClipBinding {
    std::vector<int> positions, rotations, scales, actives;
    /// Parameter index each curve drives, or -1.
    std::vector<int> curves;
    /// Field channel of each field track.
    std::vector<int> fields;
};

struct BlendMotion {
    std::shared_ptr<const AnimationClip> clip;
    ClipBinding binding;
    /// Threshold (x only) in a 1D tree, position in a 2D tree.
    Vec2 position;
};

/// What a state plays: one clip, or clips blended by one or two float parameters.
struct AnimMotionDef {
    enum class Kind { Clip, Blend1D, Blend2D };
    Kind kind = Kind::Clip;
    int parameterX = -1;
    int parameterY = -1;
    /// One entry for a clip, none for an empty state; for a 1D tree sorted by threshold.
    std::vector<BlendMotion> motions;
};

struct AnimStateDef {
    std::string name;
    AnimMotionDef motion;
    float speed = 1.0f;
    /// Float parameter multiplying `speed`, or -1.
    int speedParameter = -1;
    std::vector<AnimTransitionDef> transitions;
};

enum class AnimLayerBlending { Override, Additive };

struct AnimLayerDef {
    std::string name;
    float defaultWeight = 1.0f;
    AnimLayerBlending blending = AnimLayerBlending::Override;
    /// Child paths this layer may move (each with everything below it); empty moves everything.
    std::vector<std::string> mask;
    std::vector<AnimStateDef> states;
    int defaultState = 0;
    std::vector<AnimTransitionDef> anyState;
    /// Per controller path: 1 when the mask lets this layer move it.
    std::vector<uint8_t> pathMask;

    int FindState(std::string_view stateName) const {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == stateName) return static_cast<int>(i);
        return -1;
    }
};

/// A state machine as data: parameters, layers, states and transitions. Read from
/// data/anim/controllers/<name>.json and shared, unchanged, by every animator that uses it.
class AnimatorController {
public:
    std::string name;
    std::vector<AnimParameterDef> parameters;
    std::vector<AnimLayerDef> layers;
    /// Every child path any clip animates ("" is the animator's own object).
    std::vector<std::string> paths;
    /// Path index of each channel, per property.
    std::vector<int> positionPaths, rotationPaths, scalePaths, activePaths;
    /// One entry per animated component field: its path index (the object carrying the component)
    /// and its address taken apart.
    struct FieldChannel {
        int path = -1;
        AnimFieldPath address;
    };
    std::vector<FieldChannel> fieldChannels;

    int FindParameter(std::string_view parameterName) const {
        auto it = parameterIndex_.find(parameterName);
        return it == parameterIndex_.end() ? -1 : it->second;
    }
    /// Appends a parameter and indexes its name; the reader checks names are unique first.
    void AddParameter(AnimParameterDef def) {
        parameterIndex_.emplace(def.name, static_cast<int>(parameters.size()));
        parameters.push_back(std::move(def));
    }
    int FindLayer(std::string_view layerName) const {
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].name == layerName) return static_cast<int>(i);
        return -1;
    }

    /// Loads a clip by its name under data/anim/clips; null with the error reported into the context.
    using ClipSource =
        std::function<std::shared_ptr<const AnimationClip>(const std::string& name, LoadContext& ctx, const std::string& pointer)>;
    /// Parses a controller file; errors go to ctx (file and JSON pointer) and the result is null.
    static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& j, std::string name, LoadContext& ctx,
                                                     const ClipSource& clips);

private:
    std::map<std::string, int, std::less<>> parameterIndex_;
};

} // namespace kestrel
