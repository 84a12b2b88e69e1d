/*
 * Keeps animators sorted by creation id and, on each OnAfterUpdate, evaluates the active ones with
 * scaled or unscaled time. Registrations that arrive during that loop wait in a second list and
 * are merged when it ends. Clips and controllers come from one library, which is built on first
 * use from the world's resource root.
 */
#include "platform/anim/AnimationService.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

namespace kestrel {

void AnimationService::Register(Animator& animator) {
    Entry e{animator.creationId(), Ref<Animator>(&animator)};
    // Inserting into animators_ while the loop runs would shift entries under its index, so one
    // animator could be evaluated twice in a frame.
    auto& list = evaluating_ ? joining_ : animators_;
    auto at = std::upper_bound(list.begin(), list.end(), e.creationId,
                               [](uint64_t id, const Entry& x) { return id < x.creationId; });
    list.insert(at, e);
}

void AnimationService::OnAfterUpdate(World& world) {
    // Entries whose animator is gone are dropped before the loop; one destroyed during it is
    // skipped by the null check below.
    std::erase_if(animators_, [](const Entry& e) { return e.animator.get() == nullptr; });
    evaluating_ = true;
    // An event may create animators (they join next frame) or destroy them (gone at frame end).
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].animator.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        const Time& t = world.time();
        a->Evaluate(a->unscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
    }
    evaluating_ = false;
    for (const Entry& e : joining_) {
        auto at = std::upper_bound(animators_.begin(), animators_.end(), e.creationId,
                                   [](uint64_t id, const Entry& x) { return id < x.creationId; });
        animators_.insert(at, e);
    }
    joining_.clear();
}

AnimLibrary& AnimationService::Library(World& world) {
    if (!library_) library_ = std::make_unique<AnimLibrary>(world.resources().root());
    return *library_;
}

std::shared_ptr<const AnimationClip> AnimationService::LoadClip(World& world, std::string_view name, LoadContext& ctx,
                                                                const std::string& pointer) {
    return Library(world).LoadClip(name, ctx, pointer);
}

std::shared_ptr<const AnimatorController> AnimationService::LoadController(World& world, std::string_view name,
                                                                           std::string& error) {
    std::vector<DataError> errors;
    auto c = Library(world).LoadController(name, errors);
    error.clear();
    for (const DataError& e : errors) {
        if (!error.empty()) error += '\n';
        error += e.ToString();
    }
    // Guarantees that a null result comes with a non-empty message, even if the library reported
    // no error of its own.
    if (!c && error.empty()) error = "controller \"" + std::string(name) + "\" cannot be read";
    return c;
}

} // namespace kestrel
