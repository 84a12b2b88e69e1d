#include "demo/autoplay/AutoplayOperator.h"

#include "common/DetectObstruction.h"
#include "mission/LevelTutorial.h"

#include "ai/AllyAI.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "frontend/ManagerMenu.h"
#include "mission/Manager.h"
#include "mission/MissionMaps.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/Navigation.h"
#include "platform/net/RoomService.h"
#include "platform/ui/UiPress.h"
#include "platform/ui/UiText.h"
#include "platform/physics/PhysicsService.h"
#include "player/Player.h"

namespace kestrel {

namespace {
/// How far hostiles are looked for, metres.
constexpr float kSightRange = 35.0f;
/// A surrendered hostile is arrested by standing next to it.
constexpr float kArrestReach = 0.8f;
/// A surrendered hostile this near (metres, on its floor) is walked to before anything else: most
/// surrenders end within seconds, and a walk of 4 m/s covers this in about three.
constexpr float kRushRange = 14.0f;
/// A hostile after the operator this near (metres) is fought before any such walk.
constexpr float kRushThreatRange = 20.0f;
/// Closer than this the operator fires from the hip and holds the trigger, metres.
constexpr float kCloseRange = 7.0f;
/// Bursts further out: seconds on and off the trigger.
constexpr double kBurstOn = 0.12, kBurstOff = 0.25;
/// Waits after the operator is placed, for the gun to come out.
constexpr double kSettleSeconds = 1.5;
/// After the mission ends, the report comes 2 s later; this is the most it waits for it.
constexpr double kReportWait = 4.0;
/// Seconds without progress (no objective moved, the goal no nearer) before the plan changes, and
/// before the run ends as stuck.
constexpr double kPlanPatience = 20.0, kStuckSeconds = 120.0;
/// How long a dropped goal is left alone, seconds, and how near to where it stood counts as it, metres.
constexpr double kShunSeconds = 60.0;
constexpr float kShunRadius = 2.0f;
/// Metres nearer the goal that count as progress.
constexpr float kProgressStep = 0.5f;
/// Flashbangs: thrown at hostiles between these distances (metres; the flash reaches 8 m), at most
/// once every so many seconds, after holding it this long, aimed this many degrees above the body.
constexpr float kFlashFrom = 9.0f, kFlashTo = 16.0f;
constexpr double kFlashEvery = 20.0, kFlashHold = 1.1;
constexpr float kFlashLift = 4.0f;
/// Health below which it keeps to its gun.
constexpr int32_t kFlashHealth = 70;
/// Seconds it looks away after letting go: the flashbang goes off 1.6 s after it leaves the hand.
constexpr double kFlashDuck = 1.8;

float YawOf(const Vec3& d) { return std::atan2(d.x, d.z) * kRad2Deg; }
float PitchOf(const Vec3& d) {
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return std::atan2(d.y, flat) * kRad2Deg;
}
/// Whether a body walking from `a` to `b` meets something: its middle and a line 0.2 m each side (less
/// than its half width, so a gap it squeezes through still counts as open).
bool Blocked(PhysicsService& physics, LayerMask mask, const Vec3& a, const Vec3& b) {
    Vec3 side{b.z - a.z, 0.0f, a.x - b.x};
    const float length = side.Magnitude();
    if (length < 1e-3f) return false;
    side = side * (0.2f / length);
    return physics.Linecast(a, b, mask) || physics.Linecast(a + side, b + side, mask) ||
           physics.Linecast(a - side, b - side, mask);
}
float FlatDistance(const Vec3& a, const Vec3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
} // namespace

AutoplayOperator::AutoplayOperator(World& world, AutoplayOptions options)
    : world_(world), options_(std::move(options)), sight_(world), gadgets_(world), hazards_(world), teammate_(world),
      // Its own source, so the operator's choices never shift the game's random draws.
      rng_(options_.seed * 0x9E3779B97F4A7C15ull + 0x5A17ull) {
    turnRate_ = rng_.Range(360.0f, 720.0f);
    reaction_ = rng_.Range(0.1f, 0.35f);
    aimJitter_ = rng_.Range(0.0f, 0.12f);
    greedy_ = rng_.Range(0, 2) == 1;
    engageRange_ = rng_.Range(12.0f, 20.0f);
    path_.reserve(64);
}

double AutoplayOperator::now() const { return world_.time().time(); }

const char* AutoplayOperator::phaseName() const {
    switch (phase_) {
    case Phase::Boot: return "waiting for the map";
    case Phase::ToStartRoom: return "walking into the start room";
    case Phase::Intro: return "intro";
    case Phase::Clearing: return "clearing";
    case Phase::Extracting: return "extracting";
    case Phase::Ending: return "mission ending";
    case Phase::Returning: return "back to the menu";
    case Phase::Roaming: return "roaming (no mission)";
    case Phase::Done: return "done";
    }
    return "";
}

void AutoplayOperator::Say(const std::string& line) const {
    if (options_.progress) options_.progress(fmt::format("[{:7.2f} s] {}", now(), line));
}

void AutoplayOperator::Enter(Phase next) {
    phase_ = next;
    phaseStart_ = now();
    path_.clear();
    goal_ = Goal::None;
    engaged_ = -1;
    if (next == Phase::Clearing) planProgressAt_ = planChangedAt_ = now();
    if (options_.progress) Say(phaseName());
}

void AutoplayOperator::Finish(const char* failure) {
    failure_ = failure;
    phase_ = Phase::Done;
    if (*failure) Say(fmt::format("failed: {}", failure));
    else Say(phaseName());
    hands_.ReleaseAll(world_.input());
}

bool AutoplayOperator::WaitingForPlayers() {
    if (options_.waitForPlayers <= 0) return false;
    auto* rooms = world_.GetService<net::RoomService>();
    if (!rooms || rooms->client().OfflineMode() || !rooms->client().InRoom()) return false;
    const int players = rooms->client().PlayerCount();
    if (players >= options_.waitForPlayers) return false;
    if (now() - lastWaitSaid_ >= 5.0) {
        lastWaitSaid_ = now();
        Say(fmt::format("waiting in the start room: {} of {} players", players, options_.waitForPlayers));
    }
    return true;
}

void AutoplayOperator::BeforeFrame() {
    sight_.Look();
    hasPose_ = sight_.OperatorPose(feet_, eye_, view_);
    const SeenMission& m = sight_.mission();
    switch (phase_) {
    case Phase::Boot:
        // After the menu's first frame: its start opens what it opens (the first run's prompt).
        if (const char* what = nullptr;
            !m.present && world_.time().frameCount() > 0 && !hands_.clicking() && now() - clickedAt_ >= 1.0) {
            // Started at the menu: through it as a newcomer would, with clicks on its own buttons.
            bool typeCode = false;
            if (float x = 0.0f, y = 0.0f;
                sight_.LobbyButtonCentre(options_.lobby, options_.menuLevel, x, y, what, typeCode)) {
                fromMenu_ = true;
                clickedAt_ = now();
                hands_.Click({x, y});
                Say(fmt::format("clicking the menu's {}", what));
                if (std::string_view(what) == "CreateRoom") codeToTell_ = true;
            } else if (typeCode) {
                clickedAt_ = now();
                const std::string why = TypeIntoUiField(world_, "CodeInput", options_.lobby.code);
                Say(why.empty() ? fmt::format("typing the room code {}", options_.lobby.code) : why);
            }
            if (const ManagerMenu* menu = world_.FindObjectOfType<ManagerMenu>(); codeToTell_ && menu && menu->Code.get())
                if (const std::string& shown = menu->Code.get()->text; shown.size() > 6) {
                    // What the room's maker tells the others; a script reads it here.
                    Say(fmt::format("the room's code is {}", shown.substr(6)));
                    codeToTell_ = false;
                }
        }
        if (!m.present && sight_.AtMenu()) phaseStart_ = now();  // the menu takes what time it takes
        if (!hasPose_) break;
        if (m.present && m.mapReady) Enter(m.started ? Phase::Intro : Phase::ToStartRoom);
        else if (!m.present && now() - phaseStart_ > 3.0) Enter(Phase::Roaming);
        break;
    case Phase::ToStartRoom:
        if (m.starting || m.started) {
            Enter(Phase::Intro);
            break;
        }
        // Online, a team waits for its players before anyone steps in: the room closes once its
        // mission starts.
        if (WaitingForPlayers()) break;
        if (hasPose_ && m.hasStartRoom) WalkTo(m.startRoom, 0.5f);
        break;
    case Phase::Intro:
        // Hands off until the operator is on the map and has drawn the gun.
        if (!m.onLevel) phaseStart_ = now();
        else if (now() - phaseStart_ > kSettleSeconds + reaction_) {
            sight_.Survey();
            surveyedAt_ = now();
            Enter(Phase::Clearing);
        }
        break;
    case Phase::Clearing: DoClearing(); break;
    case Phase::Extracting:
        if (m.ended) {
            Enter(Phase::Ending);
            break;
        }
        if (!m.extractOffered) {
            Enter(Phase::Clearing);
            break;
        }
        ClickExtract();
        break;
    case Phase::Ending:
        if (m.reportShown || now() - phaseStart_ > kReportWait) {
            // Offline, and online once every avatar is down, only a downed operator fails a mission.
            const char* failure = lastOnMap_.complete ? "" : wasDowned_ ? "operator killed" : "mission failed";
            if (fromMenu_ && m.reportShown) {
                returnFailure_ = failure;
                Enter(Phase::Returning);
            } else {
                Finish(failure);
            }
        }
        break;
    case Phase::Returning:
        // Back on the menu, its daily panel pays what the mission finished; a second there shows it.
        if (sight_.AtMenu()) {
            if (atMenuSince_ < 0.0) atMenuSince_ = now();
            if (now() - atMenuSince_ >= 1.0) Finish(returnFailure_);
        } else if (float x = 0.0f, y = 0.0f; !hands_.clicking() && now() - clickedAt_ >= 1.0 &&
                                             sight_.ReportMenuButtonCentre(x, y)) {
            clickedAt_ = now();
            hands_.Click({x, y});
            Say("clicking the report's Main Menu");
        } else if (now() - phaseStart_ > kReportWait) {
            Finish(returnFailure_);
        }
        break;
    case Phase::Roaming:
        if (!hasPose_) break;
        if (goal_ != Goal::Wander || now() - goalChosenAt_ > 8.0) ChooseGoal();
        if (WalkTo(goalPoint_, 1.0f)) goal_ = Goal::None;
        break;
    case Phase::Done: break;
    }
    if (phase_ == Phase::Done) hands_.ReleaseAll(world_.input());
    else hands_.Apply(world_.input());
}

void AutoplayOperator::AfterFrame() {
    if (phase_ == Phase::Done) return;
    sight_.Look();
    const SeenMission& m = sight_.mission();
    if (m.present && m.mapReady) lastOnMap_ = m;
    if (sight_.downed()) wasDowned_ = true;
    if (m.hostiles != seenHostiles_ || m.bags != seenBags_) {
        seenHostiles_ = m.hostiles;
        seenBags_ = m.bags;
        progressAt_ = now();
    }
    if (m.started && options_.progress) {
        if (m.hostiles != saidHostiles_ || m.bags != saidBags_) {
            saidHostiles_ = m.hostiles;
            saidBags_ = m.bags;
            Say(fmt::format("hostiles neutralised {}/{}, intel {}/{}", m.hostiles, m.hostilesNeeded, m.bags,
                            m.bagsNeeded));
        }
        if (m.extractOffered != saidOffered_) {
            saidOffered_ = m.extractOffered;
            Say(m.extractOffered ? "extraction offered" : "extraction withdrawn");
        }
    }
    if (m.ended && endedAt_ < 0.0) {
        endedAt_ = now();
        if (phase_ != Phase::Ending) Enter(Phase::Ending);
    }
    if (phase_ != Phase::Done && now() >= options_.timeLimit) {
        gaveUp_ = true;
        Say("time limit reached: giving up");
        Finish("time limit");
    }
}

AutoplayReport AutoplayOperator::Report() const {
    // Once the map is gone (a lost connection takes the run back to the menu) the last look at it
    // still says which mission this was.
    const SeenMission& m = lastOnMap_.present ? lastOnMap_ : sight_.mission();
    AutoplayReport r;
    r.mapIndex = m.present ? m.levelIndex : -1;
    r.seed = options_.seed;
    r.extracted = m.ended && m.complete;
    r.gaveUp = gaveUp_;
    if (!r.extracted) r.failure = *failure_ ? failure_ : "stopped before the mission ended";
    r.stateHash = world_.StateHash();
    if (teammate_.hadTeammate()) {
        const AllyAI* ally = teammate_.teammate();
        r.teammate = AutoplayReport::Teammate{ally != nullptr, teammate_.orders(), teammate_.revives(),
                                              teammate_.shots(), teammate_.hits()};
    }
    if (lastOnMap_.present) {
        AutoplayMissionSeen& seen = r.seen.emplace();
        seen.level = m.levelIndex;
        if (const MissionMap* map = FindMissionMap(m.levelIndex)) seen.map = std::string(map->scene);
        seen.night = m.night;
        seen.hostiles = m.hostiles;
        seen.hostilesNeeded = m.hostilesNeeded;
        seen.bags = m.bags;
        seen.bagsNeeded = m.bagsNeeded;
    }
    return r;
}

// --- Clearing the map ---

void AutoplayOperator::DoClearing() {
    const SeenMission& m = sight_.mission();
    if (!hasPose_) return;
    if (now() - surveyedAt_ >= 1.0) {
        sight_.Survey();
        hazards_.Survey();
        surveyedAt_ = now();
    } else {
        sight_.Track();
    }
    if (now() >= traceAt_) {
        traceAt_ = now() + 2.0;
        static const char* kGoals[] = {"none", "hostile", "bag", "wander"};
        log::Debug("autoplay: at ({:.1f} {:.1f} {:.1f}) going for {} at ({:.1f} {:.1f} {:.1f}), {} corners, {} hostiles "
                   "and {} bags in sight{}{}",
                   feet_.x, feet_.y, feet_.z, kGoals[static_cast<int>(goal_)], goalPoint_.x, goalPoint_.y,
                   goalPoint_.z, path_.size(), sight_.hostiles().size(), sight_.bags().size(), engaged_ >= 0 ? ", engaging" : "", sight_.downed() ? ", downed" : "");
    }
    if (sight_.downed()) return; // a downed operator waits for the mission's verdict
    if (m.extractOffered && WantsToExtract()) {
        Enter(Phase::Extracting);
        return;
    }
    if (!WatchProgress()) return;
    if (UseGadgets(false)) return;
    if (RushToArrest()) return;
    if (UseFlashbang()) return;
    if (Engage()) return;
    if (DealWithHazards()) return;
    // Out of a fight: a downed teammate is revived before anything else is taken up, a surrendered
    // hostile in reach is cuffed, and once the gadgets are done the teammate gets its orders.
    if (const TeammateWish w = teammate_.Revive(sight_.player(), feet_, now()); w.busy) {
        WalkTo(w.walkTo, w.arrive);
        return;
    }
    teammate_.Arrest(sight_.player(), hands_, now());
    if (UseGadgets(true)) return;
    teammate_.Command(sight_.player(), hands_, engaged_ >= 0, now());

    // Re-think the goal when it is gone, reached, or has been chased for long.
    bool goalGone = goal_ == Goal::None;
    if (goal_ == Goal::Hostile)
        goalGone = goalIndex_ >= sight_.hostiles().size() || sight_.hostiles()[goalIndex_].neutralised();
    if (goal_ == Goal::Bag)
        goalGone = goalIndex_ >= sight_.bags().size() || !sight_.bags()[goalIndex_].bag.get();
    // A hostile that has just put its hands up is worth a new look at the goals.
    int surrendered = 0;
    for (const SeenHostile& h : sight_.hostiles()) surrendered += h.surrendered ? 1 : 0;
    const bool newSurrender = surrendered > surrenderedSeen_;
    surrenderedSeen_ = surrendered;
    if (goalGone || newSurrender || now() - goalChosenAt_ > 20.0) ChooseGoal();
    if (goal_ == Goal::Hostile && goalIndex_ < sight_.hostiles().size()) {
        const SeenHostile& h = sight_.hostiles()[goalIndex_];
        goalPoint_ = h.body - Vec3{0, 1.2f, 0};
        // Walking into a surrendered hostile arrests it; others are approached until seen.
        WalkTo(goalPoint_, h.surrendered ? kArrestReach * 0.5f : 2.0f);
    } else if (goal_ == Goal::Bag && goalIndex_ < sight_.bags().size()) {
        goalPoint_ = sight_.bags()[goalIndex_].position;
        WalkTo(goalPoint_, 0.2f);
    } else if (goal_ == Goal::Wander) {
        if (WalkTo(goalPoint_, 1.0f)) goal_ = Goal::None;
    }
}

bool AutoplayOperator::UseGadgets(bool mayStart) {
    const GadgetWish w = gadgets_.Decide(sight_.player(), feet_, eye_, YawOf(view_), hands_, mayStart, now());
    if (!w.busy) return false;
    if (w.walk) WalkTo(w.walkTo, 0.2f);
    else if (w.face) TurnToward(YawOf(w.faceAt - eye_), PitchOf(w.faceAt - eye_));
    return true;
}

bool AutoplayOperator::WantsToExtract() const {
    const SeenMission& m = sight_.mission();
    bool hostilesLeft = false;
    for (const SeenHostile& h : const_cast<AutoplaySight&>(sight_).hostiles())
        if (!h.neutralised()) hostilesLeft = true;
    const bool bagsLeft = !const_cast<AutoplaySight&>(sight_).bags().empty();
    // A map that scripts its own goal offers the way out only once that goal is met, and the waves of
    // one such map never run out: leave when it is offered.
    if (const MissionMap* map = FindMissionMap(m.levelIndex); map && !map->elimination) return true;
    if ((m.hostiles < 1 && hostilesLeft) || (m.bags < 1 && bagsLeft)) return false;
    // A greedy operator leaves as soon as it may; the others finish the map first, unless time runs
    // short or the map has stopped giving (what is left may be out of reach).
    return greedy_ || (!hostilesLeft && !bagsLeft) || now() > options_.timeLimit * 0.7 || now() - progressAt_ > 60.0;
}

void AutoplayOperator::ClickExtract() {
    float x = 0.0f, y = 0.0f;
    if (hands_.clicking() || now() - clickedAt_ < 0.5 || !sight_.ExtractButtonCentre(x, y)) return;
    clickedAt_ = now();
    hands_.Click({x, y});
    Say("clicking Extract");
}

bool AutoplayOperator::Engage() {
    const Manager* manager = sight_.manager();
    PhysicsService* physics = PhysicsService::Of(world_);
    if (!manager || !physics) return false;
    float loaded = 0.0f, magazine = 0.0f;
    int spare = 0;
    bool reloading = false;
    if (!sight_.Gun(loaded, magazine, spare, reloading) || (loaded <= 0.0f && spare <= 0)) return false;

    auto& hostiles = sight_.hostiles();
    int best = -1;
    float bestDistance = kSightRange;
    for (size_t i = 0; i < hostiles.size(); ++i) {
        const SeenHostile& h = hostiles[i];
        if (h.neutralised() || h.surrendered) continue;
        float d = Vec3::Distance(eye_, h.body);
        // A fight dropped for making no progress stays dropped, unless that hostile comes close.
        if (d > kCloseRange && Shunned(h.root, h.body)) continue;
        // Ammunition is short: far hostiles are left alone unless they are after the operator.
        if (d >= bestDistance || (d > engageRange_ && !h.threat)) continue;
        if (physics->Linecast(eye_, h.shielded ? h.head : h.body, manager->WallFloorOpaqueOnly)) continue;
        best = static_cast<int>(i);
        bestDistance = d;
    }
    if (best < 0) {
        engaged_ = -1;
        // Between fights, a half-empty magazine is swapped for a full one.
        if (!reloading && spare > 0 && loaded < magazine * 0.4f) hands_.Tap(KeyCode::R);
        return false;
    }
    if (best != engaged_) {
        engaged_ = best;
        sawAt_ = now();
        burstStart_ = now();
    }
    const SeenHostile& h = hostiles[static_cast<size_t>(best)];
    Vec3 aim = (h.shielded ? h.head : h.body) +
               Vec3{rng_.Range(-aimJitter_, aimJitter_), rng_.Range(-aimJitter_, aimJitter_), 0.0f};
    Vec3 to = aim - eye_;
    float yawError = TurnToward(YawOf(to), PitchOf(to));
    float pitchError = PitchOf(to) - PitchOf(view_);
    const bool close = bestDistance < kCloseRange;
    if (!close) hands_.HoldAim();
    if (loaded <= 0.0f) {
        if (!reloading) hands_.Tap(KeyCode::R);
        return true;
    }
    // Shoot once the sight is on the target and the operator has had time to react: held close
    // up, in short bursts further out so the recoil settles between them.
    float tolerance = std::atan2(h.shielded ? 0.12f : 0.25f, std::max(bestDistance, 1.0f)) * kRad2Deg;
    const bool onTarget = std::fabs(yawError) < tolerance && std::fabs(pitchError) < tolerance * 1.5f;
    double inBurst = std::fmod(now() - burstStart_, kBurstOn + kBurstOff);
    if (now() - sawAt_ >= reaction_ && onTarget && (close || inBurst < kBurstOn)) hands_.HoldFire();
    return true;
}

bool AutoplayOperator::RushToArrest() {
    // A flashbang in hand or about to go off is seen through first.
    if (flashTakenAt_ >= 0.0 || now() < flashDuckUntil_) return false;
    auto& hostiles = sight_.hostiles();
    int best = -1;
    float bestDistance = kRushRange;
    for (size_t i = 0; i < hostiles.size(); ++i) {
        const SeenHostile& h = hostiles[i];
        if (h.neutralised()) continue;
        const float d = Vec3::Distance(eye_, h.body);
        // Anyone after the operator within a fight's reach is dealt with first: the arrest is worth no life.
        if (!h.surrendered && h.threat && d < kRushThreatRange) return false;
        // Its feet against the operator's: one on another floor is a longer walk than it looks.
        if (!h.surrendered || std::fabs(h.body.y - 1.2f - feet_.y) > 1.5f || Shunned(h.root, h.body)) continue;
        if (const float flat = FlatDistance(feet_, h.body); flat < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = flat;
        }
    }
    if (best < 0) return false;
    if (goal_ != Goal::Hostile || goalIndex_ != static_cast<size_t>(best)) {
        rushClosest_ = 1e30f;
        rushCloserAt_ = now();
        detourUntil_ = -1.0;
        goal_ = Goal::Hostile;
        goalIndex_ = static_cast<size_t>(best);
        goalChosenAt_ = now();
        Say(fmt::format("walking up to a surrendered hostile {:.0f} m away", bestDistance));
    }
    engaged_ = -1;
    const SeenHostile& h = hostiles[goalIndex_];
    goalPoint_ = h.body - Vec3{0, 1.2f, 0};
    // The walking mesh runs through counters: a hostile behind one is walked into for ever. Once the
    // walk has come no nearer for a second and a half, it goes round by a way point it can see both from.
    if (bestDistance < rushClosest_ - 0.3f) {
        rushClosest_ = bestDistance;
        rushCloserAt_ = now();
    } else if (now() >= detourUntil_ && now() - rushCloserAt_ > 1.5 && FindDetour(goalPoint_, detour_)) {
        detourUntil_ = now() + 4.0;
        rushCloserAt_ = now();
        Say("going round to a surrendered hostile");
    }
    if (now() < detourUntil_) {
        if (WalkTo(detour_, 0.4f)) detourUntil_ = -1.0;
        return true;
    }
    // The cuffs close within half a second of it standing in the knife's reach; the key closes them now.
    WalkTo(goalPoint_, kArrestReach * 0.5f);
    teammate_.Arrest(sight_.player(), hands_, now());
    return true;
}

bool AutoplayOperator::FindDetour(const Vec3& to, Vec3& detour) const {
    const Manager* manager = sight_.manager();
    PhysicsService* physics = PhysicsService::Of(world_);
    if (!manager || !physics) return false;
    // Knee height finds counters and benches; the line to the hostile stops short of its own body.
    const Vec3 knee{0, 0.5f, 0};
    const Vec3 target = to + knee;
    float bestLength = 1e30f;
    bool found = false;
    for (float radius : {1.5f, 2.5f, 3.5f, 4.5f, 5.5f}) {
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * (2.0f * kPi / 16.0f);
            const Vec3 w = feet_ + Vec3{std::sin(a) * radius, 0.0f, std::cos(a) * radius};
            const Vec3 toTarget = target - (w + knee);
            const float reach = toTarget.Magnitude();
            const float length = radius + reach;
            if (length >= bestLength || reach < 0.8f) continue;
            const Vec3 shortOf = target - toTarget * (0.7f / reach);
            if (Blocked(*physics, manager->WallFloorGlassAllSolids, feet_ + knee, w + knee) ||
                Blocked(*physics, manager->WallFloorGlassAllSolids, w + knee, shortOf))
                continue;
            bestLength = length;
            detour = w;
            found = true;
        }
    }
    return found;
}

bool AutoplayOperator::DealWithHazards() {
    const Manager* manager = sight_.manager();
    float loaded = 0.0f, magazine = 0.0f;
    int spare = 0;
    bool reloading = false;
    if (!manager || !sight_.Gun(loaded, magazine, spare, reloading) || loaded <= 0.0f) return false;
    const HazardWish w = hazards_.Decide(eye_, manager->WallFloorOpaqueOnly);
    if (!w.busy) return false;
    const Vec3 to = w.aimAt - eye_;
    const float yawError = TurnToward(YawOf(to), PitchOf(to));
    const float pitchError = PitchOf(to) - PitchOf(view_);
    if (w.backOff) {
        hands_.Walk(-1, 0);
        return true;
    }
    hands_.HoldAim();
    // A charge or a camera is small: the sight must be on it, within about 8 cm.
    const float tolerance = std::atan2(0.08f, std::max(w.distance, 1.0f)) * kRad2Deg;
    if (std::fabs(yawError) < tolerance && std::fabs(pitchError) < tolerance) hands_.HoldFire();
    return true;
}

float AutoplayOperator::Avoided(const Vec3& p) const {
    return now() < avoidUntil_ && FlatDistance(p, avoid_) < 2.0f ? 4.0f : 1.0f;
}

void AutoplayOperator::ChooseGoal() {
    goalChosenAt_ = now();
    path_.clear();
    auto& hostiles = sight_.hostiles();
    auto& bags = sight_.bags();
    // Nearest first, with a seeded preference that reorders near-equal choices between runs.
    float bestScore = 1e30f;
    goal_ = Goal::None;
    // A goal dropped for making no progress is taken again only when nothing else is left.
    constexpr float kShunnedScore = 1e4f;
    for (size_t i = 0; i < hostiles.size(); ++i) {
        if (hostiles[i].neutralised()) continue;
        float score = Vec3::Distance(feet_, hostiles[i].body) * rng_.Range(0.7f, 1.3f) * Avoided(hostiles[i].body);
        // A surrender may last only seconds: the arrest comes before anything farther off.
        if (hostiles[i].surrendered) score *= 0.1f;
        if (Shunned(hostiles[i].root, hostiles[i].body)) score *= kShunnedScore;
        if (score < bestScore) {
            bestScore = score;
            goal_ = Goal::Hostile;
            goalIndex_ = i;
        }
    }
    // Once a hostile is down, intel comes first: it is what the extraction waits for.
    const float bagWeight = sight_.mission().hostiles > 0 ? 0.4f : 1.0f;
    for (size_t i = 0; i < bags.size(); ++i) {
        float score = Vec3::Distance(feet_, bags[i].position) * rng_.Range(0.7f, 1.3f) * bagWeight * Avoided(bags[i].position);
        if (Shunned(bags[i].bag, bags[i].position)) score *= kShunnedScore;
        if (score < bestScore) {
            bestScore = score;
            goal_ = Goal::Bag;
            goalIndex_ = i;
        }
    }
    // With only dropped goals left, a walk elsewhere is a new plan; they come back when their time is up.
    if (goal_ != Goal::None && bestScore >= kShunnedScore) goal_ = Goal::None;
    // On a course of stations, the next station is where to go when nothing stands to be shot.
    if (goal_ == Goal::None)
        if (auto next = NextStation()) {
            goal_ = Goal::Wander;
            goalPoint_ = *next;
            if (const auto* nav = world_.GetService<Navigation>(); nav && nav->mesh())
                if (auto hit = nav->SamplePosition(goalPoint_, 4.0f)) goalPoint_ = hit->position;
            return;
        }
    if (goal_ == Goal::None) {
        goal_ = Goal::Wander;
        goalPoint_ = feet_ + Vec3{rng_.Range(-15.0f, 15.0f), 0.0f, rng_.Range(-15.0f, 15.0f)};
        if (const auto* nav = world_.GetService<Navigation>(); nav && nav->mesh())
            if (auto hit = nav->SamplePosition(goalPoint_, 8.0f)) goalPoint_ = hit->position;
    }
}

std::optional<Vec3> AutoplayOperator::NextStation() const {
    const LevelTutorial* course = world_.FindObjectOfType<LevelTutorial>();
    if (!course) return std::nullopt;
    auto at = [](const auto& ref) -> std::optional<Vec3> {
        if (const auto* c = ref.get()) return c->transform().position();
        return std::nullopt;
    };
    const float part = course->part;
    if (part < 1.0f) return at(course->TriggerPartShooting);
    if (part < 2.0f) return part < 1.5f ? std::nullopt : at(course->TriggerPart2);
    if (part < 3.0f) return at(course->TriggerPartFlash);
    if (part < 4.5f) return course->wireTrap ? at(course->wireTrap) : at(course->BlockerPartWire);
    if (part < 5.0f) return at(course->TriggerPartSecondLast);
    if (part < 6.0f) return at(course->BreakableWallPartLast);
    return std::nullopt;
}

// --- Walking and looking ---

float AutoplayOperator::TurnToward(float yaw, float pitch) {
    float yawError = DeltaAngle(YawOf(view_), yaw);
    float pitchError = pitch - PitchOf(view_);
    const float maxStep = turnRate_ * world_.time().fixedDeltaTime();
    float yawStep = Clamp(yawError * 0.8f, -maxStep, maxStep);
    float pitchStep = Clamp(pitchError * 0.8f, -maxStep, maxStep);
    hands_.Look(yawStep, pitchStep, sight_.DegreesPerCountX(), sight_.DegreesPerCountY());
    return yawError;
}

void AutoplayOperator::Replan(const Vec3& goal) {
    plannedAt_ = now();
    pathGoal_ = goal;
    corner_ = 0;
    path_.clear();
    if (const auto* nav = world_.GetService<Navigation>(); nav && nav->mesh()) {
        NavPath p = nav->CalculatePath(feet_, goal);
        if (p.status != NavPathStatus::Invalid) path_.assign(p.corners.begin(), p.corners.end());
    }
    if (path_.empty()) path_.push_back(goal); // no mesh or no path: head straight for it
}

bool AutoplayOperator::WalkTo(const Vec3& goal, float arriveRadius) {
    if (FlatDistance(feet_, goal) <= arriveRadius && std::fabs(feet_.y - goal.y) < 1.5f) {
        TurnToward(YawOf(view_), 0.0f);
        CheckStuck(false);
        return true;
    }
    if (Vec3::Distance(pathGoal_, goal) > 1.0f) {
        closest_ = 1e30f;
        closerAt_ = now();
    }
    if (path_.empty() || Vec3::Distance(pathGoal_, goal) > 1.0f || now() - plannedAt_ > 2.0) Replan(goal);
    // Wiggling in place is not progress: a goal that has come no nearer for a while is given up.
    if (const float d = FlatDistance(feet_, goal); d < closest_ - 0.5f) {
        closest_ = d;
        closerAt_ = now();
    } else if (phase_ == Phase::Clearing && now() - closerAt_ > 10.0) {
        avoid_ = goal;
        avoidUntil_ = now() + 30.0;
        goal_ = Goal::None;
        closest_ = 1e30f;
        closerAt_ = now();
    }
    while (corner_ + 1 < path_.size() && FlatDistance(feet_, path_[corner_]) < 0.5f) ++corner_;
    // While trying to vault, it faces the goal itself: what blocks the corner is often a counter.
    const bool vaulting = now() < vaultUntil_;
    Vec3 to = (vaulting ? goal : path_[corner_]) - feet_;
    to.y = 0.0f;
    float yawError = TurnToward(YawOf(to), 0.0f);
    const bool walking = std::fabs(yawError) < 45.0f;
    int strafe = 0;
    if (!vaulting && now() < unstickUntil_) strafe = unstickStrafe_;
    hands_.Walk(walking ? 1 : 0, strafe);
    CheckStuck(walking);
    return false;
}

void AutoplayOperator::CheckStuck(bool walking) {
    if (now() < stuckCheckAt_) return;
    stuckCheckAt_ = now() + 1.0;
    const bool stuck = walking && FlatDistance(feet_, stuckFrom_) < 0.3f;
    stuckFrom_ = feet_;
    if (!stuck) {
        stuckCount_ = 0;
        return;
    }
    // Something is in the way: a counter to vault (walk straight at it), a door to kick, or a corner
    // to slide off sideways.
    ++stuckCount_;
    if (stuckCount_ % 2 == 1) {
        vaultUntil_ = now() + 0.9;
    } else {
        hands_.Tap(KeyCode::C);
        unstickStrafe_ = rng_.Range(0, 2) == 0 ? -1 : 1;
        unstickUntil_ = now() + 0.6;
    }
    plannedAt_ = -1e9;
    if (stuckCount_ >= 6 && phase_ == Phase::Clearing) {
        // Give that goal up for a while; another choice may open the way.
        stuckCount_ = 0;
        avoid_ = goalPoint_;
        avoidUntil_ = now() + 30.0;
        goal_ = Goal::None;
    }
}

} // namespace kestrel

namespace kestrel {

// --- Progress ---

AutoplayOperator::GoalRecord& AutoplayOperator::RecordOf(Goal goal, const Ref<GameObject>& who, const Vec3& at) {
    for (GoalRecord& r : goalRecords_)
        if (r.goal == goal && (who.get() ? r.who.get() == who.get() : FlatDistance(r.at, at) < 1.0f)) return r;
    GoalRecord& r = goalRecords_[goalRecordNext_];
    goalRecordNext_ = (goalRecordNext_ + 1) % goalRecords_.size();
    r = {goal, who, at, 1e30f};
    return r;
}

bool AutoplayOperator::WatchProgress() {
    if (planProgressAt_ < progressAt_) planProgressAt_ = progressAt_;
    Ref<GameObject> who;
    if (goal_ == Goal::Hostile && goalIndex_ < sight_.hostiles().size()) who = sight_.hostiles()[goalIndex_].root;
    if (goal_ == Goal::Bag && goalIndex_ < sight_.bags().size()) who = sight_.bags()[goalIndex_].bag;
    if (goal_ != Goal::None) {
        // The first look at a goal is not progress by itself: only coming nearer to it is.
        GoalRecord& record = RecordOf(goal_, who, goalPoint_);
        if (const float d = FlatDistance(feet_, goalPoint_); d < record.closest - kProgressStep) {
            if (record.closest < 1e29f) planProgressAt_ = now();
            record.closest = d;
        }
    }
    if (now() - planProgressAt_ >= kStuckSeconds) {
        gaveUp_ = true;
        Finish("stuck");
        return false;
    }
    if (now() - std::max(planProgressAt_, planChangedAt_) >= kPlanPatience) ChangePlan();
    return true;
}

void AutoplayOperator::ChangePlan() {
    planChangedAt_ = now();
    auto& hostiles = sight_.hostiles();
    // The fight or the goal that went nowhere is left alone for a while; the next choice is another.
    if (engaged_ >= 0 && static_cast<size_t>(engaged_) < hostiles.size()) {
        const SeenHostile& h = hostiles[static_cast<size_t>(engaged_)];
        Shun(h.root, h.body, kShunSeconds);
    }
    if (goal_ == Goal::Hostile && goalIndex_ < hostiles.size()) Shun(hostiles[goalIndex_].root, goalPoint_, kShunSeconds);
    else if (goal_ == Goal::Bag && goalIndex_ < sight_.bags().size()) Shun(sight_.bags()[goalIndex_].bag, goalPoint_, kShunSeconds);
    else if (goal_ == Goal::Wander) Shun({}, goalPoint_, kShunSeconds);
    engaged_ = -1;
    ChooseGoal();
    Say(fmt::format("no progress for {:.0f} s: changing plan", kPlanPatience));
}

void AutoplayOperator::Shun(const Ref<GameObject>& who, const Vec3& at, double seconds) {
    shunned_[shunnedNext_] = {who, at, now() + seconds};
    shunnedNext_ = (shunnedNext_ + 1) % shunned_.size();
}

bool AutoplayOperator::Shunned(const Ref<GameObject>& who, const Vec3& at) const {
    for (const ShunnedGoal& s : shunned_) {
        if (s.until < now()) continue;
        if ((s.who.get() && s.who.get() == who.get()) || FlatDistance(s.at, at) < kShunRadius) return true;
    }
    return false;
}

bool AutoplayOperator::UseFlashbang() {
    Player* p = sight_.player();
    if (!p) return false;
    if (now() < flashDuckUntil_) {
        // Thrown: stand still until it has gone off, beyond its reach, so the flash blinds the hostiles
        // and not the thrower; shoot whoever comes out, else look at the floor.
        if (!Engage()) TurnToward(YawOf(view_), -80.0f);
        return true;
    }
    if (flashTakenAt_ >= 0.0) {
        // Holding: keep the view a little above the hostile (the throw drops on its way) and let go as
        // soon as the throwable may leave the hand.
        if (!p->HoldingThrowable && now() - flashTakenAt_ > 0.2) {
            flashTakenAt_ = -1.0;
            if (p->FlashAmount < flashesBefore_) flashDuckUntil_ = now() + kFlashDuck;
            return flashDuckUntil_ > now();
        }
        const Vec3 to = flashAim_ - eye_;
        TurnToward(YawOf(to), PitchOf(to) + kFlashLift);
        if (now() - flashTakenAt_ >= kFlashHold) hands_.HoldFire();
        return true;
    }
    const Manager* manager = sight_.manager();
    PhysicsService* physics = PhysicsService::Of(world_);
    if (!manager || !physics || p->Flashbang_Key == KeyCode::None || p->FlashAmount <= 0 || p->IsAction) return false;
    // Hurt, it keeps its gun up instead.
    if (p->health < kFlashHealth) return false;
    if (now() - flashedAt_ < kFlashEvery) return false;
    // Only into a quiet room: once anyone is shooting, the gun is worth more than the second it takes.
    for (const SeenHostile& h : sight_.hostiles())
        if (!h.neutralised() && h.threat) return false;
    // A hostile beyond the flash's reach of the operator itself and within a throw, with nothing in
    // the way: blinded first, it is taken without a fight.
    for (const SeenHostile& h : sight_.hostiles()) {
        if (h.neutralised() || h.surrendered || h.decoy) continue;
        const float d = Vec3::Distance(eye_, h.body);
        // Within the range it shoots at, so the blinded hostile is taken while it cannot fight back.
        if (d < kFlashFrom || d > std::min(kFlashTo, engageRange_)) continue;
        if (physics->Linecast(eye_, h.body, manager->WallFloorOpaqueOnly)) continue;
        hands_.Tap(p->Flashbang_Key);
        flashTakenAt_ = flashedAt_ = now();
        flashesBefore_ = p->FlashAmount;
        flashAim_ = h.body;
        ++flashbangs_;
        Say(fmt::format("flashbang toward a hostile {:.0f} m ahead", d));
        return true;
    }
    return false;
}

} // namespace kestrel
