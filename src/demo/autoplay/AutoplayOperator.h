#pragma once
// The autoplay operator: plays the local operator through the input a person uses. It reads the world
// to decide (the mission's state, where things are, the navigation mesh to plan a walk) but acts only
// with keys, pointer axes and clicks: it steps into the start room, waits out the intro, walks the
// map, shoots hostiles it sees or walks up to those who surrender, picks up intel bags and clicks the
// extract button once it is offered. It gives up at a time limit. The seed changes its choices (whom
// to go for first, how fast it turns and reacts, whether it extracts as soon as it may).
//
// Call BeforeFrame() before and AfterFrame() after each World::Frame.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo/autoplay/AutoplayGadgets.h"
#include "demo/autoplay/AutoplayHazards.h"
#include "demo/autoplay/AutoplayReport.h"
#include "demo/autoplay/AutoplaySight.h"
#include "demo/autoplay/AutoplayTeammate.h"
#include "demo/autoplay/OperatorHands.h"
#include "platform/core/Random.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class World;

struct AutoplayOptions {
    uint64_t seed = 1;
    /// Simulated seconds before it gives up and reports a failed run.
    double timeLimit = 600.0;
    /// Receives progress lines (objectives, simulated time); none when empty.
    std::function<void(const std::string&)> progress;
    /// Started at the menu: the level index it chooses there with the menu's own map buttons.
    int32_t menuLevel = 0;
    /// Started at the menu: how it goes through the lobby (alone, quick play, a room by code).
    AutoplayLobby lobby;
    /// Online: players the room must hold before it steps into the start room (0: none awaited); a
    /// room of four starts its mission by itself.
    int32_t waitForPlayers = 0;
};

class AutoplayOperator {
public:
    AutoplayOperator(World& world, AutoplayOptions options);

    /// Decides and writes this frame's input.
    void BeforeFrame();
    /// Notices what changed (objectives, the end) and reports progress.
    void AfterFrame();
    bool finished() const { return phase_ == Phase::Done; }
    /// The operator's part of the run's report, final once finished; the mission's report is added by
    /// whoever listened for it.
    AutoplayReport Report() const;
    /// The phase's name, for progress lines and the overlay.
    const char* phaseName() const;

private:
    enum class Phase { Boot, ToStartRoom, Intro, Clearing, Extracting, Ending, Returning, Roaming, Done };

    void Enter(Phase next);
    /// Online with fewer players in the room than it waits for (says so now and then).
    bool WaitingForPlayers();
    void Say(const std::string& line) const;
    double now() const;

    void DoClearing();
    bool Engage();
    /// Door charges and the drone (AutoplayGadgets): true while they hold the operator this frame.
    bool UseGadgets(bool mayStart);
    /// Takes a flashbang and throws it at a hostile that has not noticed the operator yet; true while
    /// it has one in hand.
    bool UseFlashbang();
    /// Walks straight to a surrendered hostile close by, holding fire, before its hands come down;
    /// true while it does.
    bool RushToArrest();
    /// Shoots a trap or camera in sight (AutoplayHazards); true while one holds the operator.
    bool DealWithHazards();
    void ChooseGoal();
    /// On the tutorial's course: where the next station opens (its volume, the trap, the wall); none
    /// elsewhere or while the targets of a station stand.
    std::optional<Vec3> NextStation() const;
    /// Score factor for a goal near one given up on lately (larger is worse).
    float Avoided(const Vec3& p) const;
    bool WantsToExtract() const;
    void ClickExtract();

    /// Walks toward `goal` on the navigation mesh (straight at it without one); true when there.
    bool WalkTo(const Vec3& goal, float arriveRadius);
    void Replan(const Vec3& goal);
    /// Turns the view toward a yaw and pitch (degrees), no faster than the operator's turn rate.
    /// Returns the yaw error left before this frame's turn.
    float TurnToward(float yaw, float pitch);
    void CheckStuck(bool walking);

    /// Notes progress on the current plan, changes the plan when there has been none for a while,
    /// and ends the run when there has been none for much longer. False once the run has ended.
    bool WatchProgress();
    void ChangePlan();
    /// Remembers a goal (a hostile or bag, and where it stands) to leave alone for `seconds`.
    void Shun(const Ref<GameObject>& who, const Vec3& at, double seconds);
    bool Shunned(const Ref<GameObject>& who, const Vec3& at) const;
    /// Ends the run; `failure` says why when it did not extract.
    void Finish(const char* failure);

    World& world_;
    AutoplayOptions options_;
    AutoplaySight sight_;
    OperatorHands hands_;
    AutoplayGadgets gadgets_;
    AutoplayHazards hazards_;
    AutoplayTeammate teammate_;
    Random rng_;
    Phase phase_ = Phase::Boot;
    double phaseStart_ = 0.0;

    // Traits drawn from the seed.
    float turnRate_ = 540.0f;    ///< degrees per second
    float reaction_ = 0.2f;      ///< seconds between seeing a hostile and shooting
    float aimJitter_ = 0.05f;    ///< metres of aim error
    bool greedy_ = false;        ///< extracts as soon as it may
    float engageRange_ = 15.0f;  ///< metres within which it shoots hostiles that have not seen it

    // Pose read this frame.
    Vec3 feet_, eye_, view_;
    bool hasPose_ = false;

    // Walking.
    std::vector<Vec3> path_;
    size_t corner_ = 0;
    Vec3 pathGoal_;
    double plannedAt_ = -1e9;
    Vec3 stuckFrom_;
    double stuckCheckAt_ = 0.0;
    int stuckCount_ = 0;
    double unstickUntil_ = 0.0;
    int unstickStrafe_ = 0;
    double vaultUntil_ = 0.0;
    float closest_ = 1e30f;   ///< nearest it has come to the current walk's goal
    double closerAt_ = 0.0;
    Vec3 avoid_;
    double avoidUntil_ = 0.0;

    // Goals.
    enum class Goal { None, Hostile, Bag, Wander };
    Goal goal_ = Goal::None;
    size_t goalIndex_ = 0;
    Vec3 goalPoint_;
    double goalChosenAt_ = -1e9;
    double surveyedAt_ = -1e9;
    int engaged_ = -1;
    double sawAt_ = 0.0;
    double burstStart_ = 0.0;
    double clickedAt_ = -1e9;
    /// Started at the menu: after the report it goes back there, so the run ends where it began.
    bool fromMenu_ = false;
    /// A room was made at the menu; its code is said once the menu shows it.
    bool codeToTell_ = false;
    double lastWaitSaid_ = -1e9;
    const char* returnFailure_ = "";  ///< the run's failure, kept while it goes back to the menu
    double atMenuSince_ = -1.0;
    double traceAt_ = 0.0;
    double flashTakenAt_ = -1.0, flashedAt_ = -1e9, flashDuckUntil_ = -1.0;
    int32_t flashesBefore_ = 0;
    Vec3 flashAim_;
    int32_t flashbangs_ = 0;
    /// A surrendered hostile behind a counter is reached round its end: the way point, until when it is
    /// walked to, and the last time the walk up to a surrendered hostile came nearer.
    Vec3 detour_;
    double detourUntil_ = -1.0;
    float rushClosest_ = 1e30f;
    double rushCloserAt_ = 0.0;
    /// A way point from which both the operator and the hostile at `to` are in a straight, knee-high
    /// line; false when there is none within a few metres.
    bool FindDetour(const Vec3& to, Vec3& detour) const;
    /// Surrendered hostiles in sight at the last look.
    int surrenderedSeen_ = 0;

    // What was last reported.
    int32_t saidHostiles_ = -1, saidBags_ = -1;
    int32_t seenHostiles_ = -1, seenBags_ = -1;
    double progressAt_ = 0.0; ///< when an objective counter last moved
    bool saidOffered_ = false;
    double endedAt_ = -1.0;
    bool gaveUp_ = false;
    /// Why the run failed, once it has; empty when it extracted or is still going.
    const char* failure_ = "";
    /// The mission as last seen with its map loaded, for a report after the map is gone.
    SeenMission lastOnMap_;
    bool wasDowned_ = false;

    // Progress: when anything last moved (an objective, or a step nearer a goal than the operator had
    // come before), and the nearest it came to each of the last few goals, so that going back and
    // forth between two goals is not taken for progress.
    struct GoalRecord {
        Goal goal = Goal::None;
        Ref<GameObject> who;
        Vec3 at;
        float closest = 1e30f;
    };
    std::array<GoalRecord, 8> goalRecords_{};
    size_t goalRecordNext_ = 0;
    GoalRecord& RecordOf(Goal goal, const Ref<GameObject>& who, const Vec3& at);
    double planProgressAt_ = 0.0;
    double planChangedAt_ = 0.0;
    struct ShunnedGoal {
        Ref<GameObject> who;
        Vec3 at;
        double until = -1.0;
    };
    std::array<ShunnedGoal, 8> shunned_{};
    size_t shunnedNext_ = 0;
};

} // namespace kestrel
