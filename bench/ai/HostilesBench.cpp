// Forty hostiles perceiving and moving on Food Court for 10 s of simulated time, with four operators
// walking circles through the hall. Our side runs the hostiles' behaviour; the raw side is the same
// world with the behaviour switched off and a loop asking physics and navigation directly for what it
// learns: each hostile's two view-box overlaps and sight lines every 0.5-0.7 s, a patrol target's line
// check, mesh sample and destination on arrival, the turn toward its motion, and the cover box every
// second; and for a hostile that sees someone, the turn toward it, the chase's mesh sample and
// destination at each look for the kinds that chase, a strafe's mesh sample and destination
// now and then, and the neighbours' sphere and sight lines at each burst. Hostiles hold their fire on
// both sides (no bullets are spawned). The raw side plays each body's animator as the behaviour does:
// the walking blend from the agent's velocity and a shot's cross-fade for each shot of a burst.
// An AI teammate follows the first operator on both sides, holding its fire as the hostiles do: ours
// runs its behaviour; the raw side walks the same agent after the operator when it has moved and
// makes the teammate's enemy search every 0.2 s (its box overlap sorted by distance and two sight
// lines per hostile in it), and plays its walking blend.
// Prints `ratio hostiles_tick <ours/raw>` (median of paired trials) and our per-tick p50 and p99.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "ai/AllyAI.h"
#include "ai/DetectObsParent.h"
#include "ai/EnemyAI.h"
#include "ai/NodeMovement.h"
#include "mission/Manager.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fx/FxTypes.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/StaticColliderSource.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

using namespace kestrel;
using nlohmann::json;

namespace {

constexpr float kDt = 0.02f;
constexpr int kFramesPerTrial = 500;  // 10 s
constexpr int kTrials = 7;
constexpr int kHostiles = 40;

struct Raw {
    GameObject* go = nullptr;
    DetectObsParent* sight = nullptr;
    NavMeshAgent* agent = nullptr;
    GameObject* cover = nullptr;
    Vec3 node;
    bool patrols = false;
    /// Walks after the operator it last saw, at each look.
    bool chases = false;
    float shootDistance = 30.0f;
    /// Seconds a patrol waits at a node before the next, as the behaviour's refused draws make it.
    float patrolWait = 0.0f;
    float walkspeed = 2.0f;
    /// Gun kinds side-step while they see someone.
    bool strafes = false;
    float seeTimer = 0.0f;
    /// The head last seen, and the countdowns of a hostile that sees one: to its next strafe and burst.
    GameObject* target = nullptr;
    float strafeTimer = 0.0f, burstTimer = 0.0f;
    /// The body's animator, played as the behaviour plays it: walking blends and the shots of a burst.
    Animator* anim = nullptr;
    int shotsLeft = 0;
    float shotTimer = 0.0f;
};

struct Arena {
    StaticColliderSource statics;
    TypeRegistry types;
    std::unique_ptr<World> world;
    PhysicsService* physics = nullptr;
    Navigation* nav = nullptr;
    Manager* manager = nullptr;
    std::vector<GameObject*> operators;
    std::vector<Raw> hostiles;
    std::vector<Vec3> nodes;
    /// The teammate: its behaviour (switched off on the raw side), agent and body's animator.
    AllyAI* ally = nullptr;
    NavMeshAgent* allyAgent = nullptr;
    Animator* allyAnim = nullptr;
    std::vector<Collider*> allyFound;
    Vec3 allyFollowed{1e9f, 0, 0};
    float allySearch = 0.0f;
    long allyClose = 0;
    int frame = 0;
    int seen = 0;

    explicit Arena(bool behaviour) {
        RegisterGameTypes(types);
        world = std::make_unique<World>(types, WorldOptions{1, KESTREL_BENCH_DATA_DIR});
        physics = &world->AddService<PhysicsService>(*world);
        world->AddService<AnimationService>();
        nav = &world->AddService<Navigation>();
        nav->AddGeometrySource(statics);
        json objects = json::array();
        objects.push_back({{"name", "Manager"},
                           {"components",
                            {{{"type", "Manager"}, {"gameStart", true}, {"PlayerHeadLayer", {"PlayerHead"}},
                              {"WallFloorOpaqueOnly", {"Default", "Wall", "Floor", "Door", "Props"}}}}}});
        for (int i = 0; i < 4; ++i)
            objects.push_back({{"name", "Op" + std::to_string(i)}, {"tag", "Player"}, {"layer", "PlayerHead"},
                               {"components", {{{"type", "SphereCollider"}, {"radius", 0.15}}}}});
        objects.push_back({{"name", "Teammate"}, {"prefab", "Teammate"}});
        Check(world->LoadSceneJson(json{{"objects", objects}}, "Game"));
        Check(world->LoadSceneNow("Food Court", LoadSceneMode::Additive));
        manager = world->FindObjectOfType<Manager>();
        for (int i = 0; i < 4; ++i) operators.push_back(world->Find("Op" + std::to_string(i)));
        for (NodeMovement* n : world->FindObjectsOfType<NodeMovement>()) nodes.push_back(n->transform().position());

        // Food Court's own hostiles, then patrols beside its nodes until there are forty.
        const char* kinds[] = {"HostileSMG", "HostileShotgun", "HostileAMG", "HostileShield", "HostileMelee"};
        for (int i = static_cast<int>(world->FindObjectsOfType<EnemyAI>().size()); i < kHostiles; ++i) {
            const Vec3 at = nodes[static_cast<size_t>(i) % nodes.size()] + Vec3{0.8f * float(i / int(nodes.size()) + 1), 0, 0.5f};
            GameObject* h = world->InstantiateResource(std::string("Enemies/") + kinds[i % 5], at);
            h->GetComponent<EnemyAI>()->Can_Patrol = true;
        }
        ally = world->FindObjectOfType<AllyAI>();
        ally->player = operators[0];
        ally->Teleport({10.0f, 0.0f, 15.0f});
        // It holds its fire, as the hostiles do.
        ally->gun.initialShootTimer = 1e9f;
        allyAgent = ally->agent.get();
        allyAnim = ally->anim.get();
        allyFound.reserve(64);
        if (!behaviour) ally->SetEnabled(false);
        world->Frame(kDt);
        for (EnemyAI* ai : world->FindObjectsOfType<EnemyAI>()) {
            ai->bulletTemplate = {};
            ai->meleePrefab = {};
            Raw r{&ai->gameObject(), ai->detectPlayer.get(), ai->navmesh.get(), ai->detectCoverForward.get(), {},
                  ai->Can_Patrol};
            r.anim = ai->anim.get();
            r.chases = ai->CanChase;
            r.shootDistance = ai->ShootDistance;
            r.walkspeed = ai->walkspeed;
            r.strafes = ai->IsShotgun || ai->IsSMG || ai->IsAMG;
            if (!behaviour) {
                ai->SetEnabled(false);
                r.agent->params.speed = 0.0f;  // stands until given somewhere to go, as the behaviour holds it
            }
            hostiles.push_back(r);
        }
    }
    static void Check(const LoadResult<Scene>& r) {
        if (r.ok()) return;
        std::fprintf(stderr, "%s\n", r.FirstError().c_str());
        std::exit(1);
    }

    /// The operators walk circles through the hall, in sight of some hostiles some of the time.
    void MoveOperators() {
        const float t = float(frame) * kDt;
        for (size_t i = 0; i < operators.size(); ++i) {
            const float a = t * 0.4f + float(i) * 1.57f;
            operators[i]->transform().SetPosition({10.0f * std::cos(a), 1.6f, 15.0f + 9.0f * std::sin(a)});
        }
        ++frame;
    }

    void OursFrame() {
        MoveOperators();
        world->Frame(kDt);
        CountMoving();
    }
    /// Agent-frames spent walking, so the two sides can be seen to move alike.
    long walked = 0;
    void CountMoving() {
        for (Raw& h : hostiles) walked += h.agent->velocity().SqrMagnitude() > 1e-4f;
        const Vec3 op = operators[0]->transform().position(), me = ally->transform().position();
        allyClose += std::hypot(op.x - me.x, op.z - me.z) < 4.0f;
    }

    /// The teammate's work on the raw side: the follow's destination, its enemy search, its blend.
    void RawTeammate() {
        const Vec3 op = operators[0]->transform().position();
        if ((op - allyFollowed).SqrMagnitude() > 0.04f) {
            allyFollowed = op;
            allyAgent->params.stoppingDistance = 2.0f;
            if (auto hit = nav->SamplePosition(op, 100.0f)) allyAgent->SetDestination(hit->position);
        }
        allySearch -= kDt;
        if (allySearch < 0.0f) {
            allySearch = 0.2f;
            Transform& b = ally->detectEnemyBox->transform();
            allyFound.clear();
            for (Collider* c : physics->OverlapBox(b.position(), b.lossyScale() * 0.5f, b.rotation(), ally->EnemyLayer))
                allyFound.push_back(c);
            const Vec3 me = ally->transform().position();
            std::sort(allyFound.begin(), allyFound.end(), [&](const Collider* x, const Collider* y) {
                return (x->transform().position() - me).SqrMagnitude() < (y->transform().position() - me).SqrMagnitude();
            });
            const Vec3 eye = ally->head->transform().position();
            for (Collider* c : allyFound)
                if (!physics->Linecast(eye, c->transform().position() + Vec3{0, 1.5f, 0}, manager->WallFloorOpaqueOnly))
                    seen += !physics->Linecast(me + Vec3{0, 1.3f, 0}, c->transform().position() + Vec3{0, 1.7f, 0},
                                               manager->WallFloorOpaqueOnly);
        }
        const Vec3 v = allyAgent->velocity();
        Transform& body = ally->gfx->transform();
        if (v.x != 0.0f || v.z != 0.0f)
            body.SetRotation(Quat::Slerp(body.rotation(), Quat::LookRotation(Vec3{v.x, 0, v.z}.Normalized(), Vec3::Up()), kDt * 8.0f));
        const Vec3 local = body.InverseTransformDirection(v);
        allyAnim->SetFloat("moveX", 0.5f * local.x, 0.1f, kDt);
        allyAnim->SetFloat("moveY", 0.5f * local.z, 0.1f, kDt);
    }

    static void Go(Raw& h, const Vec3& to) {
        h.agent->SetDestination(to);
        h.agent->params.speed = h.walkspeed;
    }

    void RawFrame() {
        MoveOperators();
        world->Frame(kDt);
        CountMoving();
        RawTeammate();
        Random& random = world->random();
        const bool coverTick = frame % 50 == 0;
        for (Raw& h : hostiles) {
            Transform& t = h.go->transform();
            h.seeTimer -= kDt;
            if (h.seeTimer < 0.0f) {
                h.seeTimer = 0.5f + random.Range(0.0f, 0.2f);
                const Vec3 eye = t.position() + Vec3{0, 1.7f, 0};
                bool found = false;
                h.target = nullptr;
                for (GameObject* box : {h.sight->box2.get(), h.sight->box1.get()}) {
                    if (found) break;
                    Transform& b = box->transform();
                    std::vector<Collider*> heads;
                    for (Collider* c : physics->OverlapBox(b.position(), b.lossyScale() * 0.5f, b.rotation(), manager->PlayerHeadLayer))
                        heads.push_back(c);
                    for (Collider* c : heads)
                        if (!physics->Linecast(eye, c->transform().position(), manager->WallFloorOpaqueOnly)) {
                            found = true;
                            h.target = &c->gameObject();
                            ++seen;
                            break;
                        }
                }
                if (h.target && h.chases &&
                    Vec3::Distance(h.target->transform().position(), t.position()) >= h.shootDistance)
                    if (auto hit = nav->SamplePosition(h.target->transform().position(), 3.0f)) Go(h, hit->position);
            }
            const bool arrived = h.agent->remainingDistance() < 0.2f && !h.agent->pathPending();
            if (arrived) {
                h.patrolWait -= kDt;
                h.agent->params.speed = 0.0f;
            }
            if (h.patrols && !h.target && arrived && h.patrolWait < 0.0f) {
                h.patrolWait = random.Range(1.0f, 3.0f);
                const Vec3 next = nodes[static_cast<size_t>(random.Range(0, static_cast<int>(nodes.size())))];
                if (!physics->Linecast(h.node + Vec3{0, 1, 0}, next + Vec3{0, 1, 0}, manager->WallFloorOpaqueOnly))
                    if (auto hit = nav->SamplePosition(next, 3.0f)) {
                        Go(h, hit->position);
                        h.node = next;
                    }
            }
            // A hostile that sees someone turns to it, strafes now and then and warns its neighbours at
            // each burst: a sphere of 10 m and a sight line to each hostile in it.
            if (h.target) {
                h.strafeTimer -= kDt;
                h.burstTimer -= kDt;
                if (h.strafes && h.strafeTimer < 0.0f) {
                    h.strafeTimer = random.Range(0.5f, 4.0f);
                    const Vec3 aside = t.position() + t.forward() * random.Range(-2.0f, 2.0f) + t.right() * random.Range(-2.0f, 2.0f);
                    if (auto hit = nav->SamplePosition(aside, 3.0f)) Go(h, hit->position);
                }
                if (h.burstTimer < 0.0f) {
                    h.burstTimer = random.Range(1.0f, 2.0f);
                    h.shotsLeft = 5;
                    const Vec3 eye = t.position() + Vec3{0, 1.7f, 0};
                    std::vector<Collider*> near;
                    for (Collider* c : physics->OverlapSphere(t.position(), 10.0f, LayerMask::Of(world->layers().IndexOf("EnemyMainCol"))))
                        near.push_back(c);
                    for (Collider* c : near)
                        seen += physics->Linecast(eye, c->transform().position() + Vec3{0, 1.7f, 0}, manager->WallFloorOpaqueOnly);
                }
            }
            h.shotTimer -= kDt;
            if (h.shotsLeft > 0 && h.shotTimer < 0.0f && h.anim) {
                h.shotTimer = 0.1f;
                --h.shotsLeft;
                h.anim->CrossFadeInFixedTime("Shoot", 0.1f);
            }
            const Vec3 v = h.agent->velocity();
            if (h.anim) {
                const bool walking = v.SqrMagnitude() > 1e-4f;
                const Vec3 local = t.InverseTransformDirection(v);
                h.anim->SetBool("Walk", walking);
                h.anim->SetFloat("moveX", 0.5f * local.x, 0.1f, kDt);
                h.anim->SetFloat("moveY", 0.5f * local.z, 0.1f, kDt);
            }
            const Vec3 look = h.target ? h.target->transform().position() - t.position() : v;
            if (look.x != 0.0f || look.z != 0.0f) {
                const float yaw = std::atan2(look.x, look.z) * 57.29578f;
                t.SetRotation(Quat::Slerp(t.rotation(), Quat::Euler(0, yaw, 0), kDt * 6.0f));
            }
            if (coverTick && h.cover) {
                Transform& c = h.cover->transform();
                seen += int(physics->OverlapBox(c.position(), c.lossyScale() * 0.5f, c.rotation(), manager->WallFloorOpaqueOnly).size());
            }
        }
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    log::SetLevel(log::Level::Error);
    // "ours" or "raw" runs one side alone for a profiler.
    if (argc > 1) {
        Arena one(std::string(argv[1]) == "ours");
        for (int i = 0; i < 3000; ++i) {
            if (std::string(argv[1]) == "ours") one.OursFrame();
            else one.RawFrame();
        }
        return 0;
    }
    Arena ours(true), raw(false);
    for (int i = 0; i < 100; ++i) {
        ours.OursFrame();
        raw.RawFrame();
    }
    std::vector<double> ratios, a, b, ticks;
    for (int trial = 0; trial < kTrials; ++trial) {
        double o = 0.0;
        for (int i = 0; i < kFramesPerTrial; ++i) {
            auto start = std::chrono::steady_clock::now();
            ours.OursFrame();
            const double tick = Seconds(start);
            ticks.push_back(tick);
            o += tick;
        }
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerTrial; ++i) raw.RawFrame();
        const double r = Seconds(start);
        a.push_back(o);
        b.push_back(r);
        ratios.push_back(o / r);
    }
    int locked = 0, moving = 0;
    for (EnemyAI* ai : ours.world->FindObjectsOfType<EnemyAI>()) {
        locked += ai->LockedOnPlayer;
        moving += ai->Moving;
    }
    std::printf("hostiles: %zu, %d locked on, %d moving at the end; walking %.1f%% of the time (raw %.1f%%)\n",
                ours.hostiles.size(), locked, moving, 100.0 * double(ours.walked) / double(ours.frame * kHostiles),
                100.0 * double(raw.walked) / double(raw.frame * kHostiles));
    std::printf("teammate: within 4 m of its operator %.1f%% of the time (raw %.1f%%)\n",
                100.0 * double(ours.allyClose) / double(ours.frame), 100.0 * double(raw.allyClose) / double(raw.frame));
    std::printf("ours: %.1f us/tick median trial, p50 %.1f us, p99 %.1f us\n", Percentile(a, 0.5) / kFramesPerTrial * 1e6,
                Percentile(ticks, 0.5) * 1e6, Percentile(ticks, 0.99) * 1e6);
    std::printf("raw:  %.1f us/tick median trial (%d sightings and cover hits)\n", Percentile(b, 0.5) / kFramesPerTrial * 1e6, raw.seen);
    std::printf("ratio hostiles_tick %.3f\n", Percentile(ratios, 0.5));
    return 0;
}
