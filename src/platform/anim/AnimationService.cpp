#include "platform/anim/AnimationService.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

namespace kestrel {


void AnimationService::Register(Animator& animator) {
    Entry e{animator.creationId(), Ref<Animator>(&animator)};
    auto& list = evaluating_ ? joining_ : animators_;
    auto at = std::upper_bound(list.begin(), list.end(), e.creationId,
                               [](uint64_t id, const Entry& x) { return id < x.creationId; });
    list.insert(at, e);
}

void AnimationService::OnAfterUpdate(World& world) {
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

std::shared_ptr<const AnimationClip> AnimationService::LoadClip(World& world, std::string_view name, LoadContext& ctx,
                                                                const std::string& pointer) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (!IsSafeRelativePath(name) || name.empty()) {
        ctx.Error(pointer, "bad clip name \"" + std::string(name) + "\"");
        return nullptr;
    }
    auto file = world.resources().root() / "anim" / "clips" / (std::string(name) + ".json");
    std::string error;
    const nlohmann::json* j = world.resources().LoadJson(file, error);
    if (!j) {
        ctx.Error(pointer, "cannot read clip \"" + std::string(name) + "\": " + error);
        return nullptr;
    }
    LoadContext clipCtx;
    clipCtx.file = file.string();
    auto clip = AnimationClip::Parse(*j, std::string(name), clipCtx);
    if (!clip) {
        // The clip's own errors name the clip file; the controller's pointer says who asked for it.
        for (auto& e : clipCtx.errors) ctx.errors.push_back(e);
        ctx.Error(pointer, "clip \"" + std::string(name) + "\" has errors");
        return nullptr;
    }
    clips_.emplace(std::string(name), clip);
    return clip;
}

std::shared_ptr<const AnimatorController> AnimationService::LoadController(World& world, std::string_view name,
                                                                           std::string& error) {
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    if (!IsSafeRelativePath(name) || name.empty()) {
        error = "bad controller name \"" + std::string(name) + "\"";
        return nullptr;
    }
    auto file = world.resources().root() / "anim" / "controllers" / (std::string(name) + ".json");
    const nlohmann::json* j = world.resources().LoadJson(file, error);
    if (!j) return nullptr;
    LoadContext ctx;
    ctx.file = file.string();
    auto c = AnimatorController::Parse(*j, std::string(name), ctx,
                                       [&](const std::string& clip, LoadContext& c2, const std::string& ptr) {
                                           return LoadClip(world, clip, c2, ptr);
                                       });
    if (!c) {
        error = ctx.errors.empty() ? file.string() + ": unreadable controller" : ctx.errors.front().ToString();
        for (size_t i = 1; i < ctx.errors.size(); ++i) error += "\n" + ctx.errors[i].ToString();
        return nullptr;
    }
    controllers_.emplace(std::string(name), c);
    return c;
}

} // namespace kestrel
