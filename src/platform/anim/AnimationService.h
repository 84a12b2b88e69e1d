#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimLibrary.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace kestrel {

class Animator;
class World;

/// Runs every enabled animator once a frame, after Update and before LateUpdate, in creation order,
/// and keeps the clips and controllers read from data/anim/ so each file is parsed once per world.
/// Add it to the world before animators wake; an animator without it warns and stays still.
class AnimationService final : public Service {
public:
    void OnAfterUpdate(World& world) override;

    /// A controller by name (data/anim/controllers/<name>.json); null with `error` set (one
    /// "file: /pointer: message" line per problem) when it cannot be read.
    std::shared_ptr<const AnimatorController> LoadController(World& world, std::string_view name, std::string& error);
    /// A clip by name (data/anim/clips/<name>.json); null with the error reported into ctx at `pointer`.
    std::shared_ptr<const AnimationClip> LoadClip(World& world, std::string_view name, LoadContext& ctx,
                                                  const std::string& pointer);

    void Register(Animator& animator);
    /// True the first time a key is seen: problems with a name are logged once, not every frame.
    bool FirstTime(const std::string& key) { return warned_.insert(key).second; }

private:
    struct Entry {
        uint64_t creationId;
        Ref<Animator> animator;
    };
    AnimLibrary& Library(World& world);

    std::vector<Entry> animators_;
    std::vector<Entry> joining_; ///< registered while evaluating; merged after
    bool evaluating_ = false;
    std::unique_ptr<AnimLibrary> library_;
    std::set<std::string> warned_;
};

} // namespace kestrel
