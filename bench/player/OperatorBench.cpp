// One operator walking in circles on the proving ground: its fixed step and frame (Player,
// FirstPersonBody with MouseLook, the four trigger detectors and the interaction probe) against a
// hand-written loop that asks the physics directly for what those components learn: one overlap per
// detector volume each step, the walking force and turn, and the probe's ray and sphere every 0.5 s.
// Prints `ratio operator_tick <ours/raw>` (median of paired trials).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "common/DetectObstruction.h"
#include "mission/Manager.h"
#include "platform/audio/AudioTypes.h"
#include "platform/net/RoomService.h"
#include "platform/ui/UiTypes.h"
#include "platform/anim/AnimationService.h"
#include "platform/fx/FxTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"

using namespace kestrel;

namespace {

constexpr float kDt = 0.02f;
constexpr int kFramesPerTrial = 600;
constexpr int kTrials = 9;
constexpr float kTurnCounts = 56.0f; // mouse counts a frame: about a 3 m circle at walking speed
const Vec3 kStart{18, 1, 25};

struct Arena {
    TypeRegistry types;
    std::unique_ptr<World> world;
    GameObject* op = nullptr;

    explicit Arena(bool components) {
        // Both worlds play the lean rigs' animators, so their cost is on both sides; the range also
        // holds a mission controller, the shared sound player, guns and the heads-up display.
        RegisterGameTypes(types);
        world = std::make_unique<World>(types, WorldOptions{1, KESTREL_BENCH_DATA_DIR});
        world->AddService<PhysicsService>(*world);
        world->AddService<AnimationService>();
        auto r = world->LoadSceneNow("Proving Ground");
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", r.FirstError().c_str());
            std::exit(1);
        }
        op = world->Find("Operator");
        op->transform().SetPosition(kStart);
        world->Frame(kDt);
        if (components) {
            op->GetComponent<Player>()->IsAction = false;
        } else {
            op->GetComponent<Player>()->SetEnabled(false);
            op->GetComponent<FirstPersonBody>()->SetEnabled(false);
            for (const char* name : {"GroundCheck", "StairCheck", "VaultLow", "VaultUp"}) {
                Transform* volume = op->transform().Find(std::string("Controller/") + name);
                if (!volume) {
                    std::fprintf(stderr, "the operator has no Controller/%s\n", name);
                    std::exit(1);
                }
                volumes.push_back(&volume->gameObject());
            }
            for (GameObject* v : volumes) v->SetActive(false);
        }
        rb = op->GetComponent<Rigidbody>();
        physics = PhysicsService::Of(*world);
        manager = world->FindObjectOfType<Manager>();
        if (!manager) {
            std::fprintf(stderr, "Proving Ground has no mission controller\n");
            std::exit(1);
        }
    }

    std::vector<GameObject*> volumes;
    Rigidbody* rb = nullptr;
    PhysicsService* physics = nullptr;
    Manager* manager = nullptr;
    int frame = 0;
    bool grounded = false;
    int found = 0;

    void OursFrame() {
        world->input().SetKey(KeyCode::W, true);
        world->input().AddAxisDelta("Mouse X", kTurnCounts);
        world->Frame(kDt);
    }

    /// What the operator asks of the physics, asked directly.
    void RawFrame() {
        world->Frame(kDt);
        Transform& t = op->transform();
        // The four volumes as overlaps, skipping the operator's own capsule.
        int inside[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < volumes.size(); ++i) {
            Transform& vt = volumes[i]->transform();
            Vec3 half = volumes[i]->GetComponent<BoxCollider>()->size * 0.5f;
            for (Collider* c : physics->OverlapBox(vt.position(), half, vt.rotation()))
                if (c->attachedRigidbody() != rb && !c->isTrigger) ++inside[i];
        }
        grounded = inside[0] > 0;
        found += inside[0] + inside[1] + inside[2] + inside[3];
        // Turn and push as the body and look do.
        t.SetRotation(t.rotation() * Quat::Euler(0, kTurnCounts * 0.1f * 0.3f, 0));
        if (grounded) {
            float stair = inside[1] > 0 ? 2.0f : 1.0f;
            rb->AddForce(t.forward() * (stair * 25.0f * kDt * 40.0f));
        }
        rb->desc.drag = grounded ? 5.0f : 0.5f;
        // The probe every 0.5 s.
        if (++frame % 25 == 0) {
            Transform& eye = *t.Find("Controller/LeanRig/CamRotation");
            RaycastHit hit;
            if (physics->Raycast(eye.position(), eye.forward(), hit, 1.5f, manager->KnifeCheckLayerMask)) ++found;
            found += int(physics->OverlapSphere(eye.position() + eye.forward(), 1.0f, LayerMask::Everything(),
                                                physics::QueryTriggers::Collide)
                             .size());
        }
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <class F> double TimeTrial(F&& frame) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerTrial; ++i) frame();
    return Seconds(start);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    log::SetLevel(log::Level::Warning);
    Arena ours(true), raw(false);
    // Warm both up so caches and the physics broadphase have settled.
    for (int i = 0; i < 200; ++i) {
        ours.OursFrame();
        raw.RawFrame();
    }
    std::vector<double> ratios, a, b;
    for (int trial = 0; trial < kTrials; ++trial) {
        double o = TimeTrial([&] { ours.OursFrame(); });
        double r = TimeTrial([&] { raw.RawFrame(); });
        a.push_back(o);
        b.push_back(r);
        ratios.push_back(o / r);
    }
    Vec3 po = ours.op->transform().position(), pr = raw.op->transform().position();
    std::printf("operator: %.1f us/frame (at %.1f %.1f %.1f, grounded %d)\n", Median(a) / kFramesPerTrial * 1e6, po.x,
                po.y, po.z, int(ours.op->GetComponent<FirstPersonBody>()->m_IsGrounded));
    std::printf("raw:      %.1f us/frame (at %.1f %.1f %.1f, grounded %d, %d hits)\n", Median(b) / kFramesPerTrial * 1e6,
                pr.x, pr.y, pr.z, int(raw.grounded), raw.found);
    std::printf("ratio operator_tick %.3f\n", Median(ratios));
    return 0;
}
