// 60 rigs of 14 bones playing a looping walk for 1,000 frames at 60 fps: once through Animator
// components run by the AnimationService, once by a hand-written loop that samples the same clip data
// into the same transforms. Both run inside World::Frame so the frame around them is the same.
// Prints `ratio anim_eval <ours/raw>` (median of paired trials).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RegisterAnimTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace kestrel;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kRigs = 60;
constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kTrials = 9;
// Nine keys give eight equal segments, with key times 0, 0.125, 0.25 and so on up to 1.
constexpr int kKeys = 9;

// Parents must come before their children, because MakeRig looks up each bone's parent under the
// root at the moment it creates the bone.
const char* const kBones[] = {"Pelvis",
                              "Pelvis/Spine",
                              "Pelvis/Spine/Chest",
                              "Pelvis/Spine/Chest/Neck",
                              "Pelvis/Spine/Chest/Neck/Head",
                              "Pelvis/Spine/Chest/ArmL",
                              "Pelvis/Spine/Chest/ArmL/HandL",
                              "Pelvis/Spine/Chest/ArmR",
                              "Pelvis/Spine/Chest/ArmR/HandR",
                              "Pelvis/LegL",
                              "Pelvis/LegL/FootL",
                              "Pelvis/LegR",
                              "Pelvis/LegR/FootR",
                              "Pelvis/Spine/Chest/ArmR/HandR/Gun"};

// Builds the clip as JSON, each key being a pair of time and three numbers. The sine makes one
// full turn over the clip, so the first and last keys agree and the loop has no jump. The bone
// index shifts the phase, so the bones don't all carry the same curve.
json WalkClip() {
    json tracks = json::object();
    int b = 0;
    for (const char* bone : kBones) {
        json rot = json::array(), pos = json::array();
        for (int k = 0; k < kKeys; ++k) {
            float t = static_cast<float>(k) / (kKeys - 1);
            float s = std::sin(t * 6.2831853f + static_cast<float>(b));
            rot.push_back({t, {20.0f * s, 5.0f * s, 3.0f * s}});
            pos.push_back({t, {0.0f, 0.1f * s, 0.02f * s}});
        }
        tracks[bone] = {{"rotation", rot}};
        // Indices 0, 3, 6, 9 and 12 get a position track as well, so the clip has 14 rotation
        // tracks and 5 position tracks.
        if (b % 3 == 0) tracks[bone]["position"] = pos;
        ++b;
    }
    return {{"length", 1.0}, {"loop", true}, {"tracks", tracks}};
}

void WriteFile(const fs::path& p, const json& j) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // run loads it.
    std::ofstream(p) << j.dump(1);
}

GameObject* MakeRig(World& world, int index) {
    GameObject* root = world.CreateGameObject("Rig" + std::to_string(index));
    for (const char* bone : kBones) {
        std::string path = bone;
        auto slash = path.rfind('/');
        // "Pelvis/LegL/FootL" splits into the parent path "Pelvis/LegL" and the name "FootL"; a
        // path without a slash hangs directly off the rig's root.
        Transform* parent = slash == std::string::npos ? &root->transform() : root->transform().Find(path.substr(0, slash));
        GameObject* go = world.CreateGameObject(path.substr(slash == std::string::npos ? 0 : slash + 1));
        go->transform().SetParent(parent, false);
        // Bones without a position track keep this offset, as neither side writes their position.
        go->transform().SetLocalPosition({0, 0.3f, 0});
    }
    return root;
}

/// The hand-written side: per rig, per track, binary search, interpolate, write.
class RawSampler : public Component {
public:
    // Not owned: RunRaw's local handle keeps the clip alive while the frames run.
    const AnimationClip* clip = nullptr;
    struct Rig {
        float time;
        // Parallel to the clip's track lists: entry i is the transform that track i writes, so
        // both must have the same length and order.
        std::vector<Transform*> positions, rotations;
    };
    std::vector<Rig> rigs;

    // Returns the index of the first key later than t, so the segment runs from the key before it.
    // Callers must have t strictly between the first and last key, or one end of the segment would
    // be out of range.
    static size_t Segment(const std::vector<float>& times, float t) {
        return static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    }
    void Update() override {
        const float dt = world().time().deltaTime();
        for (Rig& rig : rigs) {
            rig.time += dt;
            // rig.time itself keeps growing; only this copy is wrapped into the clip.
            float t = Repeat(rig.time, clip->length);
            for (size_t i = 0; i < clip->positions.size(); ++i) {
                const auto& tr = clip->positions[i];
                Vec3 v;
                // The two end tests also cover a track with a single key, which has no segment to
                // interpolate.
                if (t <= tr.times.front()) v = tr.values.front();
                else if (t >= tr.times.back()) v = tr.values.back();
                else {
                    size_t hi = Segment(tr.times, t);
                    // For t = 0.3 with keys 0.125 apart, hi is 3, the segment is 0.25 to 0.375 and
                    // u is 0.05 / 0.125 = 0.4.
                    float u = (t - tr.times[hi - 1]) / (tr.times[hi] - tr.times[hi - 1]);
                    v = tr.values[hi - 1] + (tr.values[hi] - tr.values[hi - 1]) * u;
                }
                rig.positions[i]->SetLocalPosition(v);
            }
            for (size_t i = 0; i < clip->rotations.size(); ++i) {
                const auto& tr = clip->rotations[i];
                Quat q;
                if (t <= tr.times.front()) q = tr.values.front();
                else if (t >= tr.times.back()) q = tr.values.back();
                else {
                    size_t hi = Segment(tr.times, t);
                    float u = (t - tr.times[hi - 1]) / (tr.times[hi] - tr.times[hi - 1]);
                    q = Quat::Slerp(tr.values[hi - 1], tr.values[hi], u);
                }
                rig.rotations[i]->SetLocalRotation(q);
            }
        }
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reduces the final pose to one number per run. Head has only a rotation track while Pelvis has a
// position track too, so both kinds of sampling are covered.
double Checksum(const std::vector<GameObject*>& rigs) {
    double sum = 0;
    for (GameObject* r : rigs) {
        Transform* head = r->transform().Find("Pelvis/Spine/Chest/Neck/Head");
        Transform* pelvis = r->transform().Find("Pelvis");
        sum += head->localRotation().x + head->localRotation().w + pelvis->localPosition().y;
    }
    return sum;
}

double RunOurs(const TypeRegistry& types, const fs::path& data, double& checksum) {
    World world(types, {.seed = 1, .dataRoot = data});
    world.AddService<AnimationService>();
    std::vector<GameObject*> rigs;
    for (int i = 0; i < kRigs; ++i) {
        rigs.push_back(MakeRig(world, i));
        auto* a = rigs.back()->AddComponent<Animator>();
        if (!a->SetController("Walker")) std::exit(1);
        // Staggers the rigs over the loop: rig 15 of 60 starts a quarter of the way in. RunRaw
        // seeds its times with the same fractions, which the pose check depends on.
        a->Play("Walk", 0, static_cast<float>(i) / kRigs);
    }
    // Building the world, loading the clip and making the rigs stay outside the timing.
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) world.Frame(kDt);
    double s = Seconds(start);
    checksum = Checksum(rigs);
    return s;
}

double RunRaw(const TypeRegistry& types, const fs::path& data, double& checksum) {
    World world(types, {.seed = 1, .dataRoot = data});
    auto& service = world.AddService<AnimationService>(); // only to read the same clip
    LoadContext ctx;
    auto clip = service.LoadClip(world, "Walk", ctx, "");
    if (!clip) std::exit(1);
    std::vector<GameObject*> rigs;
    auto* sampler = world.CreateGameObject("Sampler")->AddComponent<RawSampler>();
    sampler->clip = clip.get();
    for (int i = 0; i < kRigs; ++i) {
        rigs.push_back(MakeRig(world, i));
        RawSampler::Rig rig{static_cast<float>(i) / kRigs * clip->length, {}, {}};
        // Paths are resolved once here, so the timed loop does no lookups by name.
        for (const auto& t : clip->positions) rig.positions.push_back(rigs.back()->transform().Find(t.path));
        for (const auto& t : clip->rotations) rig.rotations.push_back(rigs.back()->transform().Find(t.path));
        sampler->rigs.push_back(std::move(rig));
    }
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) world.Frame(kDt);
    double s = Seconds(start);
    checksum = Checksum(rigs);
    return s;
}

} // namespace

int main() {
    log::SetLevel(log::Level::Warning);
    // The process id keeps runs at the same time out of each other's files.
    fs::path data = fs::temp_directory_path() / ("kestrel-anim-bench-" + std::to_string(getpid()));
    WriteFile(data / "anim/clips/Walk.json", WalkClip());
    // The extra brace level makes "layers" and "states" arrays of one object; without it they
    // would become plain objects.
    WriteFile(data / "anim/controllers/Walker.json",
              {{"layers", {{{"name", "Base"}, {"states", {{{"name", "Walk"}, {"clip", "Walk"}}}}}}}});
    TypeRegistry types;
    RegisterAnimTypes(types);

    std::vector<double> ratios, ours, raw;
    double oursSum = 0, rawSum = 0;
    for (int t = 0; t < kTrials; ++t) {
        double a = RunOurs(types, data, oursSum);
        double b = RunRaw(types, data, rawSum);
        ours.push_back(a);
        raw.push_back(b);
        // Dividing within a trial compares two neighbouring runs, so slow drift in machine load
        // largely cancels. The median of these ratios need not equal the ratio of the two printed
        // medians.
        ratios.push_back(a / b);
    }
    fs::remove_all(data);
    // Both sides must have produced the same poses, or the comparison means nothing.
    if (std::fabs(oursSum - rawSum) > 1e-3) {
        std::printf("poses differ: ours %.6f raw %.6f\n", oursSum, rawSum);
        return 1;
    }
    // Takes a copy, so sorting leaves the caller's trial order alone; with nine trials it picks
    // index 4, the middle one.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("anim_eval: %d rigs x %zu bones, %d frames: ours %.2f ms, raw %.2f ms (medians)\n", kRigs,
                std::size(kBones), kFrames, median(ours) * 1000.0, median(raw) * 1000.0);
    std::printf("ratio anim_eval %.3f\n", median(ratios));
    return 0;
}
