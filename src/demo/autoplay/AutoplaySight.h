#pragma once
// What the autoplay operator sees of the world: the mission's state and counters, the operator's own
// body and view, the hostiles and the intel bags. It only reads; acting goes through OperatorHands.
// Lists are refreshed into kept storage so a steady run does not allocate.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class World;
class GameObject;
class Manager;
class Player;
class Component;

struct SeenHostile {
    Ref<GameObject> root;
    Vec3 body;       ///< chest height
    Vec3 head;
    bool surrendered = false;
    bool arrested = false;
    bool dead = false;
    bool shielded = false;   ///< carries a riot shield: the head is what shows
    bool threat = false;     ///< sees or has locked on to the operator
    bool decoy = false;      ///< a practice target: shot, never blinded or arrested
    bool neutralised() const { return dead || arrested; }
};

struct SeenBag {
    Ref<GameObject> bag;
    Vec3 position;
};

struct SeenMission {
    bool present = false;      ///< a mission controller is running
    bool mapReady = false;     ///< the map has registered
    bool starting = false, started = false, onLevel = false, ended = false, complete = false;
    bool reportShown = false;
    bool extractOffered = false;
    int32_t levelIndex = -1;
    bool night = false;
    int32_t hostiles = 0, hostilesNeeded = 0, bags = 0, bagsNeeded = 0;
    bool hasStartRoom = false;
    Vec3 startRoom;
};

/// How an operator started at the menu goes through its lobby: alone (the shown map's Start), quick
/// play, or a room it makes or joins by code, in a region.
struct AutoplayLobby {
    enum class Kind { Alone, QuickPlay, CreateRoom, JoinRoom };
    Kind kind = Kind::Alone;
    /// JoinRoom: the code typed into the join page.
    std::string code;
    /// 0 Asia, 1 US, 2 EU.
    int32_t region = 0;
};

class AutoplaySight {
public:
    explicit AutoplaySight(World& world);

    /// Re-reads the mission and the operator; cheap enough for every frame.
    void Look();
    /// Re-finds hostiles and bags (walks the scene; call now and then, not every frame).
    void Survey();

    const SeenMission& mission() const { return mission_; }
    Manager* manager() const;
    Player* player() const;
    /// Feet, eye and view direction of the operator; false when there is none.
    bool OperatorPose(Vec3& feet, Vec3& eye, Vec3& viewForward) const;
    bool downed() const;
    /// The operator's gun as its heads-up shows it: rounds loaded, magazine size, spare magazines.
    /// False without a gun.
    bool Gun(float& loaded, float& magazine, int& spare, bool& reloading) const;
    /// Degrees the view turns per pointer count on each axis (binding scale times look sensitivity).
    float DegreesPerCountX() const;
    float DegreesPerCountY() const;
    /// On the menu: the centre of the button that brings a mission on `level` closer (a prompt's close
    /// button, the map arrows, then Start) and what it does; false elsewhere or when there is none.
    bool MenuButtonCentre(int32_t level, float& x, float& y, const char*& what) const;
    /// The same through the lobby's pages; `typeCode` when the join page's code field must be filled
    /// first (nothing to click then).
    bool LobbyButtonCentre(const AutoplayLobby& lobby, int32_t level, float& x, float& y, const char*& what,
                           bool& typeCode) const;
    /// On the mission's report: the centre of its button back to the menu; false when it is not shown.
    bool ReportMenuButtonCentre(float& x, float& y) const;
    /// The menu is loaded and no mission is.
    bool AtMenu() const;
    /// The extract button's centre on screen (pixels, origin bottom left); false when it is hidden.
    bool ExtractButtonCentre(float& x, float& y) const;

    std::vector<SeenHostile>& hostiles() { return hostiles_; }
    std::vector<SeenBag>& bags() { return bags_; }
    /// Updates positions and states of the known hostiles and bags (drops bags taken).
    void Track();

private:
    World& world_;
    Ref<Manager> manager_;
    Ref<Player> player_;
    SeenMission mission_;
    std::vector<SeenHostile> hostiles_;
    std::vector<SeenBag> bags_;
    std::vector<Ref<GameObject>> found_;
    double lastSearch_ = -1e9;
};

} // namespace kestrel
