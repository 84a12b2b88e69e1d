/*
 * Plays a mission's intro on a hidden cutscene set until the map's delay has run out or the
 * operator is on the level. An intro starts from a request flag taken in Update or from a call of
 * a Start method; both go through Begin, which resets the clock and fills `playing`. A non-empty
 * `playing` marks an intro as running, and Update does no timing without it. Skip hides the set
 * but leaves `playing` and the clock alone, so skipping does not shorten the delay.
 */
#include "mission/IntroCutscene.h"

#include "common/MissionOperator.h"
#include "common/ProfileKeys.h"
#include "common/ReflectedCalls.h"
#include "mission/Manager.h"
#include "mission/ManagerShared.h"
#include "mission/MissionMaps.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {

using namespace mission_detail;

namespace {

// Every state of the set starts a hair in, as the rest of the game's plays do.
constexpr float kStart = 0.01f;

void PlayOn(const Ref<Animator>& animator, std::string_view state) {
    if (Animator* a = animator.get()) a->Play(state, 0, kStart);
}

bool SkipPressed(const InputState& in) {
    return in.GetKeyDown(KeyCode::Space) || in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::Mouse0) ||
           in.GetKeyDown(KeyCode::JoystickButton0);
}

} // namespace

void IntroCutscene::Reflect(TypeInfo<IntroCutscene>& t) {
    t.field("Play", &IntroCutscene::Play).doc("request: helicopter insertion");
    t.field("PlayPlaneCutscene", &IntroCutscene::PlayPlaneCutscene);
    t.field("PlayShipCutscene", &IntroCutscene::PlayShipCutscene);
    t.field("PlayCrashCutscene", &IntroCutscene::PlayCrashCutscene);
    t.field("IntroCutsceneObject", &IntroCutscene::IntroCutsceneObject).doc("the cutscene set, hidden until an intro plays");
    t.field("Cutscene", &IntroCutscene::Cutscene);
    t.field("Player2", &IntroCutscene::Player2);
    t.field("Player3", &IntroCutscene::Player3);
    t.field("Player4", &IntroCutscene::Player4);
    t.field("PlayerArm", &IntroCutscene::PlayerArm);
    t.field("enemyRPG", &IntroCutscene::enemyRPG);
    t.field("flashparticle", &IntroCutscene::flashparticle);
    t.field("AllyClinic", &IntroCutscene::AllyClinic);
    t.field("fadePanel", &IntroCutscene::fadePanel).doc("card shown for the rest of the delay once skipped");
    t.field("titleText", &IntroCutscene::titleText);
    t.field("skipHint", &IntroCutscene::skipHint);
    t.invokable("StartClinicCutscene", &IntroCutscene::StartClinicCutscene);
    t.invokable("StartRestoCutscene", &IntroCutscene::StartRestoCutscene);
    t.invokable("StartSubwayCutscene", &IntroCutscene::StartSubwayCutscene);
    t.invokable("StartTutorialCutscene", &IntroCutscene::StartTutorialCutscene);
    t.invokable("CoverEyes", &IntroCutscene::CoverEyes);
    t.invokable("PlayerFlash", &IntroCutscene::PlayerFlash);
    t.invokable("RappelDown", &IntroCutscene::RappelDown);
    t.invokable("Skip", &IntroCutscene::Skip);
}

// The enum's value is the bit's position: a kind of value 2 gives 4. The mask is kept in the
// profile, so renumbering the kinds would move what a player has already seen to other intros.
int32_t IntroCutscene::SeenBit(IntroKind kind) { return int32_t{1} << static_cast<int>(kind); }

void IntroCutscene::Awake() {
    manager = world().FindObjectOfType<Manager>();
    if (GameObject* set = IntroCutsceneObject.get()) set->SetActive(false);
    if (UiImage* panel = fadePanel.get()) panel->gameObject().SetActive(false);
    if (UiText* hint = skipHint.get()) hint->gameObject().SetActive(false);
}

void IntroCutscene::StartClinicCutscene() {
    // Begin goes first so that the set is active before clips are started on it.
    Begin(IntroKind::Clinic, true);
    PlayOn(AllyClinic, "ClinicReadyAnimation");
    PlayOn(Cutscene, "CutsceneClinic");
}

void IntroCutscene::StartRestoCutscene() {
    Begin(IntroKind::Restaurant, true);
    PlayOn(Cutscene, "CutsceneRestaurant");
}

void IntroCutscene::StartSubwayCutscene() {
    // The subway's and the tutorial's clips show their own pieces of the set.
    Begin(IntroKind::Subway, false);
    PlayOn(Cutscene, "CutsceneSubway");
}

void IntroCutscene::StartTutorialCutscene() {
    Begin(IntroKind::Tutorial, false);
    PlayOn(Cutscene, "IntroTutorial");
}

void IntroCutscene::CoverEyes() { PlayOn(PlayerArm, "CoverEyes"); }

void IntroCutscene::RappelDown() { PlayOn(PlayerArm, "RappelDown"); }

void IntroCutscene::PlayerFlash() {
    Manager* m = manager.get();
    MissionOperator* op = m ? m->player.get() : nullptr;
    // Without a manager that has a player there is nobody to flash and no position for the
    // particle.
    if (!op) return;
    CallIfDeclared(*op, "GetFlashedUnconditionally", {Value(3.0f)});
    if (!flashparticle.empty()) world().InstantiateResource(flashparticle.path, op->transform().position(), Quat::Identity());
}

const MissionMap* IntroCutscene::Map() const {
    const Manager* m = manager.get();
    return m ? FindMissionMap(m->levelindex) : nullptr;
}

float IntroCutscene::Length() const {
    const MissionMap* map = Map();
    // With no map the length is 0, so the intro ends in the first Update that counts it.
    return map ? map->introDelay : 0.0f;
}

void IntroCutscene::Begin(IntroKind kind, bool show) {
    // The set may wake before the mission controller that asks for it.
    if (!manager) manager = world().FindObjectOfType<Manager>();
    if (show)
        if (GameObject* set = IntroCutsceneObject.get()) set->SetActive(true);
    // This must not be left empty, or Update would take the intro as not running; hence the
    // fallback when there is no map.
    playing = Map() ? std::string(Map()->scene) : std::string("Mission");
    elapsed = 0.0f;
    skipped = false;
    // Only an intro this profile has watched through once may be skipped.
    ProfileStore* store = Profile(world());
    // The old mask decides and the new bit is written at the start, so a first run cannot be
    // skipped and the next of its kind can. With a mask of 5 and a bit of 2, 5 & 2 is 0: no skip
    // now, and 7 is stored. Without a store nothing is skippable.
    const int32_t seen = store ? store->GetInt(profile_keys::IntrosSeen) : 0;
    skippable_ = (seen & SeenBit(kind)) != 0;
    if (store && !skippable_) store->SetInt(profile_keys::IntrosSeen, seen | SeenBit(kind));
    if (UiText* hint = skipHint.get()) hint->gameObject().SetActive(skippable_);
    if (UiText* title = titleText.get()) title->text = playing;
}

void IntroCutscene::HideSet() {
    if (GameObject* set = IntroCutsceneObject.get()) set->SetActive(false);
    // The scenes that are not on the set (subway, tutorial) rest in the main animation's empty state.
    PlayOn(Cutscene, "Idle");
    for (const Ref<Animator>* a : {&Player2, &Player3, &Player4, &PlayerArm, &enemyRPG, &AllyClinic}) PlayOn(*a, "Idle");
}

// Does not look at skippable_; Update does that before calling. A second call, or one with no
// intro running, does nothing. Skipping at 4 s of a 10 s delay leaves the panel up for the other
// 6, unless the operator is on the level sooner.
void IntroCutscene::Skip() {
    if (playing.empty() || skipped) return;
    skipped = true;
    HideSet();
    if (UiText* hint = skipHint.get()) hint->gameObject().SetActive(false);
    if (UiImage* panel = fadePanel.get()) panel->gameObject().SetActive(true);
}

// A second flag set in the same frame waits for the next, where its Begin restarts the clock and
// takes over from the first intro.
void IntroCutscene::Update() {
    // One request a frame is served, in the order the intros are listed; each flag clears when taken.
    if (Play) {
        Play = false;
        if (Manager* m = manager.get()) m->PlaySound("heli");
        Begin(IntroKind::Helicopter, true);
        PlayOn(Cutscene, "Cutscene");
        PlayOn(Player2, "Sitting");
        PlayOn(Player3, "Sitting2");
        PlayOn(Player4, "Sitting3");
    } else if (PlayCrashCutscene) {
        PlayCrashCutscene = false;
        if (Manager* m = manager.get()) m->PlaySound("heliCrash");
        Begin(IntroKind::Crash, true);
        PlayOn(Cutscene, "CutsceneCrash");
        PlayOn(Player2, "Sitting");
        PlayOn(Player3, "Sitting2");
        PlayOn(Player4, "Sitting3");
        PlayOn(enemyRPG, "Bazooka");
        // Both delays count from this request, so the arms cover the eyes about 3.1 s before the
        // flash. The names are those declared in Reflect, and a rename has to reach both places.
        Invoke("CoverEyes", 5.0666666f);
        Invoke("PlayerFlash", 8.2f);
    } else if (PlayPlaneCutscene) {
        PlayPlaneCutscene = false;
        Begin(IntroKind::Plane, true);
        PlayOn(Cutscene, "CutscenePlane");
    } else if (PlayShipCutscene) {
        PlayShipCutscene = false;
        Begin(IntroKind::Ship, true);
        PlayOn(Cutscene, "CutsceneShip");
    }
    if (playing.empty()) return;

    // The press is handled before the clock, so the panel of a skip on the last frame is hidden
    // again by the block below.
    if (skippable_ && !skipped && SkipPressed(world().input())) Skip();
    elapsed += world().time().deltaTime();
    const Manager* m = manager.get();
    // The operator is on the map: whatever the clips still show, the intro is over.
    if (elapsed >= Length() || (m && m->PlayerOnLevel)) {
        playing.clear();
        HideSet();
        if (UiImage* panel = fadePanel.get()) panel->gameObject().SetActive(false);
        if (UiText* hint = skipHint.get()) hint->gameObject().SetActive(false);
    }
}

} // namespace kestrel
