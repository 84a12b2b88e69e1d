#pragma once
// A world with the animation service, a small rig and helpers to write clips and controllers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "support/TestWorld.h"

namespace kestrel::test {

/// Records the animation events it receives, with the frame they arrived on.
class EventProbe : public Component {
public:
    std::vector<std::string> calls;
    /// When set, every call also notes `label` here, so several probes can share one order.
    std::vector<std::string>* sink = nullptr;
    std::string label;
    void Step() {
        calls.push_back("Step@" + std::to_string(world().time().frameCount()));
        if (sink) sink->push_back(label);
    }
    void Say(std::string text) { calls.push_back("Say:" + text); }
    void Count(int32_t n) { calls.push_back("Count:" + std::to_string(n)); }
    static void Reflect(TypeInfo<EventProbe>& t);
};

struct AnimFixture : ::testing::Test {
    TestWorld tw;
    GameObject* body = nullptr;
    GameObject* arm = nullptr;
    GameObject* hand = nullptr;

    AnimFixture();
    void Clip(const std::string& name, const nlohmann::json& j) { tw.WriteData("anim/clips/" + name + ".json", j); }
    void Controller(const std::string& name, const nlohmann::json& j) {
        tw.WriteData("anim/controllers/" + name + ".json", j);
    }
    /// A clip holding the arm's local x at `x` (two keys so it has a length).
    void HoldClip(const std::string& name, float x, float length = 1.0f, bool loop = true);
    /// An animator on the rig's body with the given controller.
    Animator* Animate(const std::string& controller);
    float ArmX() const { return arm->transform().localPosition().x; }
};

} // namespace kestrel::test
