/*
 * Reads the scene into plain snapshots for the autoplay operator to decide from, and finds the
 * screen points it should click. Look() caches the mission controller and the local player; the
 * pose, gun, pointer and button queries work from those cached references, so Look() has to run
 * before their answers mean anything. Survey() rebuilds the lists of hostiles and bags by walking
 * the scene and ends in Track(), which can also run alone between surveys to refresh the known
 * entries. No input is sent from here: the button queries only hand back a centre, some with the
 * name of the method the click would call.
 */
#include "demo/autoplay/AutoplaySight.h"

#include <algorithm>

#include "common/DetectObstruction.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyDecoy.h"
#include "ai/EnemyHealth.h"
#include "mission/BagIntel.h"
#include "mission/LevelHolder.h"
#include "mission/Manager.h"
#include "frontend/ManagerMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "weapons/GunScript.h"

namespace kestrel {

namespace {
/// The operator's body origin sits at the capsule's centre, this far above the feet.
constexpr float kFeetBelowOrigin = 1.0f;
/// Chest and head of a hostile above its origin (its feet); the head marker wins when there is one.
constexpr float kChestHeight = 1.2f, kHeadHeight = 1.65f;

// A null reference counts as hidden, so callers need no check of their own.
bool ActiveInHierarchy(const Ref<GameObject>& ref) {
    const GameObject* go = ref.get();
    return go && go->activeInHierarchy();
}
} // namespace

AutoplaySight::AutoplaySight(World& world) : world_(world) {
    hostiles_.reserve(64);
    bags_.reserve(32);
    found_.reserve(64);
}

Manager* AutoplaySight::manager() const { return manager_.get(); }
Player* AutoplaySight::player() const { return player_.get(); }

void AutoplaySight::Look() {
    const double now = world_.time().time();
    // Searching walks the whole scene, so it is done at most once a second while something is missing.
    if ((!manager_.get() || !player_.get()) && now - lastSearch_ >= 1.0) {
        // Stamped before the walk, so a search that finds nothing also waits: after a miss at 10.0
        // the next one comes no sooner than 11.0. The initial -1e9 lets the first search run at
        // once.
        lastSearch_ = now;
        world_.VisitObjects([this](GameObject& go) {
            if (!go.activeInHierarchy()) return;
            // A controller with Menu set is passed over, which leaves manager_ null at the menu;
            // AtMenu() and the menu button queries rely on that. The first match in visiting order
            // is kept.
            if (auto* m = go.GetComponent<Manager>(); m && !m->Menu && !manager_.get()) manager_ = m;
            if (auto* p = go.GetComponent<Player>(); p && !player_.get()) player_ = p;
        });
    }
    Manager* m = manager_.get();
    // The mission's own idea of the local operator wins once it has one.
    if (auto* p = m ? dynamic_cast<Player*>(m->player.get()) : nullptr) player_ = p;

    SeenMission& s = mission_;
    // Starts from defaults on each call, so no flag outlives the mission it came from. Without a
    // controller the snapshot stays that way: present is false and levelIndex is -1.
    s = SeenMission{};
    if (!m) return;
    s.present = true;
    s.mapReady = m->levelholder.get() != nullptr;
    s.starting = m->starting;
    s.started = m->gameStart || m->GameStarted;
    s.onLevel = m->PlayerOnLevel;
    s.ended = m->GameEnd;
    s.complete = m->LevelComplete;
    s.reportShown = ActiveInHierarchy(m->LevelFinishScreen);
    s.extractOffered = ActiveInHierarchy(m->ExtractNowButton);
    s.levelIndex = m->levelindex;
    s.night = m->nightmode == 1;
    s.hostiles = m->EnemiesKilled;
    s.hostilesNeeded = m->EnemiesKilledNeeded;
    s.bags = m->BagsCollected;
    s.bagsNeeded = m->BagsNeeded;
    if (const DetectObstruction* room = m->detectPlayerStartRoom.get()) {
        s.hasStartRoom = true;
        s.startRoom = room->transform().position();
    }
}

// The three outputs are written only when there is a player; on false they keep what the caller
// had in them.
bool AutoplaySight::OperatorPose(Vec3& feet, Vec3& eye, Vec3& viewForward) const {
    const Player* p = player_.get();
    if (!p) return false;
    const Transform& body = p->transform();
    feet = body.position() - Vec3{0, kFeetBelowOrigin, 0};
    if (const Camera* cam = p->cam.get()) {
        eye = cam->transform().position();
        viewForward = cam->transform().forward();
    } else {
        // Without a camera the eye is estimated at 1.7 above the feet: the origin is 1.0 above
        // them and the eye 0.7 above the origin.
        eye = body.position() + Vec3{0, 0.7f, 0};
        viewForward = body.forward();
    }
    return true;
}

bool AutoplaySight::downed() const {
    const Player* p = player_.get();
    return p && p->Downed;
}

// As with the pose, the outputs are left alone when this returns false.
bool AutoplaySight::Gun(float& loaded, float& magazine, int& spare, bool& reloading) const {
    const Player* p = player_.get();
    const GunScript* gun = p ? DrawnGun(*p) : nullptr;
    if (!gun) return false;
    loaded = gun->currentammo;
    magazine = gun->MagazineSize;
    spare = gun->magazines;
    reloading = gun->Reloading;
    return true;
}

namespace {
float PointerScale(const World& world, const char* axis) {
    // The cast is only needed to reach the bindings, which are read and not changed. The first
    // binding with the axis name decides, and an unbound axis gives 0.
    for (const auto& b : const_cast<World&>(world).input().bindings())
        if (b.name == axis) return b.deltaScale;
    return 0.0f;
}
} // namespace

float AutoplaySight::DegreesPerCountX() const {
    const Player* p = player_.get();
    const FirstPersonBody* body = p ? p->rbfps.get() : nullptr;
    // With a scale of 0.1 and a sensitivity of 2, one count turns the view 0.2 degrees, so a turn
    // of 10 degrees takes 50 counts. The result is 0 without a body or a binding, so a caller must
    // check it before dividing by it.
    return PointerScale(world_, "Mouse X") * (body ? body->mouseLook.XSensitivity : 0.0f);
}

float AutoplaySight::DegreesPerCountY() const {
    const Player* p = player_.get();
    const FirstPersonBody* body = p ? p->rbfps.get() : nullptr;
    return PointerScale(world_, "Mouse Y") * (body ? body->mouseLook.YSensitivity : 0.0f);
}

namespace {
/// The centre of a shown, working button whose click calls `method`, found by what it does rather
/// than by its name.
bool ButtonCalling(const World& world, std::string_view method, float& x, float& y) {
    for (const Button* b : world.FindObjectsOfType<Button>()) {
        if (!b->interactable) continue;
        const bool calls = std::any_of(b->onClick.begin(), b->onClick.end(), [&](const UiCall& c) { return c.method == method; });
        // A matching button without a RectTransform has no place on screen, so the search goes on
        // to the next one. The first usable match wins.
        const RectTransform* rt = calls ? b->gameObject().GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        Vec2 c = rt->ScreenRect().center();
        x = c.x;
        y = c.y;
        return true;
    }
    return false;
}
} // namespace

bool AutoplaySight::AtMenu() const { return !manager_.get() && world_.FindObjectOfType<ManagerMenu>(); }

bool AutoplaySight::MenuButtonCentre(int32_t level, float& x, float& y, const char*& what) const {
    if (manager_.get()) return false;
    const ManagerMenu* menu = world_.FindObjectOfType<ManagerMenu>();
    if (!menu) return false;
    // A prompt over the menu takes the clicks meant for what is under it: it goes first.
    for (const char* method : {"CloseTutorialPrompt", "CloseReview"})
        if (ButtonCalling(world_, method, x, y)) {
            what = method;
            return true;
        }
    // Gives one step at a time, so the caller asks again after each click: with level 4 wanted and
    // 2 selected it names NextMission, and once 4 is selected, StartMission. The name is set even
    // when no such button is found and the result is false.
    what = menu->level_index < level ? "NextMission" : menu->level_index > level ? "PrevMission" : "StartMission";
    return ButtonCalling(world_, what, x, y);
}

// Keeps no record of the steps taken: the current page is worked out on each call from which menu
// object is active. The pages are tested in a fixed order and the first active one decides.
bool AutoplaySight::LobbyButtonCentre(const AutoplayLobby& lobby, int32_t level, float& x, float& y, const char*& what,
                                      bool& typeCode) const {
    typeCode = false;
    if (lobby.kind == AutoplayLobby::Kind::Alone) return MenuButtonCentre(level, x, y, what);
    if (manager_.get()) return false;
    const ManagerMenu* menu = world_.FindObjectOfType<ManagerMenu>();
    if (!menu) return false;
    for (const char* method : {"CloseTutorialPrompt", "CloseReview"})
        if (ButtonCalling(world_, method, x, y)) {
            what = method;
            return true;
        }
    auto shown = [](const Ref<GameObject>& go) { return go.get() && go->activeInHierarchy(); };
    using K = AutoplayLobby::Kind;
    // The region is chosen on the online page, before quick play or the page for friends.
    if (shown(menu->RegionOptions)) {
        // With region 2 wanted and serverIndex at 0 this names ServerUp until the two are equal;
        // only then does it move on to quick play or the page for friends.
        what = menu->serverIndex < lobby.region   ? "ServerUp"
               : menu->serverIndex > lobby.region ? "ServerDown"
               : lobby.kind == K::QuickPlay       ? "QuickPlay"
                                                  : "Multiplayer";
    } else if (shown(menu->OnlineOptions)) {
        what = lobby.kind == K::CreateRoom ? "CreateRoom" : "JoinRoom";
    } else if (shown(menu->JoinRoomObject)) {
        const InputField* field = menu->CodeInput.get();
        // Returning false with typeCode set tells the caller to type rather than click. Once the
        // field's text equals the code, the same page yields StartMission.
        if (field && field->text != lobby.code) {
            typeCode = true;
            return false;
        }
        what = "StartMission";
    } else if (shown(menu->CreateRoomMultiplayer)) {
        what = menu->level_index < level ? "NextMission" : menu->level_index > level ? "PrevMission" : "StartMission";
    } else {
        what = "OpenOnline";
    }
    return ButtonCalling(world_, what, x, y);
}

bool AutoplaySight::ReportMenuButtonCentre(float& x, float& y) const {
    const Manager* m = manager_.get();
    // The screen is checked first because ButtonCalling searches the whole world and would accept
    // a working MainMenu button from elsewhere.
    if (!m || !ActiveInHierarchy(m->LevelFinishScreen)) return false;
    return ButtonCalling(world_, "MainMenu", x, y);
}

bool AutoplaySight::ExtractButtonCentre(float& x, float& y) const {
    const Manager* m = manager_.get();
    const GameObject* button = m ? m->ExtractNowButton.get() : nullptr;
    if (!button || !button->activeInHierarchy()) return false;
    const RectTransform* rt = button->GetComponent<RectTransform>();
    if (!rt) return false;
    Vec2 c = rt->ScreenRect().center();
    x = c.x;
    y = c.y;
    return true;
}

void AutoplaySight::Survey() {
    // Clearing keeps the reserved storage, but the entries are built anew, so an index or pointer
    // into either list from before this call must not be used after it.
    hostiles_.clear();
    bags_.clear();
    world_.VisitObjects([this](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        // Practice targets are shot like hostiles: a standing one is a target, a fallen one is done.
        if ((go.CompareTag("enemy") && go.GetComponent<EnemyAI>()) || go.GetComponent<EnemyDecoy>()) {
            // Only the root and the decoy flag are set here; positions and states are filled in by
            // Track() below.
            SeenHostile h;
            h.root = &go;
            h.decoy = go.GetComponent<EnemyDecoy>() != nullptr;
            hostiles_.push_back(h);
        }
        if (auto* bag = go.GetComponent<BagIntel>(); bag && !bag->isTaken) bags_.push_back({&go, go.transform().position()});
    });
    Track();
}

void AutoplaySight::Track() {
    for (SeenHostile& h : hostiles_) {
        const GameObject* go = h.root.get();
        if (!go || !go->activeInHierarchy()) {
            // A vanished hostile is marked dead rather than erased, so indices into this list hold
            // until the next Survey(). Bags are erased below, so theirs can shift on any call.
            h.dead = true;
            continue;
        }
        Vec3 p = go->transform().position();
        h.body = p + Vec3{0, kChestHeight, 0};
        h.head = p + Vec3{0, kHeadHeight, 0};
        if (const EnemyDecoy* decoy = go->GetComponent<EnemyDecoy>()) {
            h.dead = decoy->Shot;
            continue;
        }
        const EnemyAI* ai = go->GetComponent<EnemyAI>();
        if (!ai) continue;
        if (const GameObject* head = ai->head.get()) h.head = head->transform().position();
        const EnemyHealth* hp = ai->hp.get();
        h.dead = hp && (hp->Dead || hp->Health <= 0.0f);
        h.arrested = ai->IsHandCuffed;
        // Surrendered and arrested exclude each other: handcuffs end the surrendered state, so it
        // marks only those still to be arrested.
        h.surrendered = ai->IsSurrender && !ai->IsHandCuffed;
        h.shielded = ai->IsShielder;
        h.threat = ai->SeePlayer || ai->LockedOnPlayer;
    }
    // Compacts the list in place, keeping its order: if the second of three bags is taken, the
    // third moves into slot 1 and the list shrinks to two. The write position never passes the
    // read position, so no unread entry is overwritten.
    size_t keep = 0;
    for (SeenBag& b : bags_) {
        const GameObject* go = b.bag.get();
        const BagIntel* intel = go ? go->GetComponent<BagIntel>() : nullptr;
        if (!go || !go->activeInHierarchy() || !intel || intel->isTaken) continue;
        b.position = go->transform().position();
        bags_[keep++] = b;
    }
    bags_.resize(keep);
}

} // namespace kestrel
