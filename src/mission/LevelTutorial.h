#pragma once
// The tutorial's course, station by station: the shooting range, the second room, the flashbang room,
// the wire trap, the breach and the last room. Each station opens when the one before is done (a
// volume entered, targets down, the trap dealt with, the wall broken); several may open in one frame
// when their conditions already hold. The last targets down, it shows the banner and ends the mission.
// It keeps the operator stocked with magazines, a flashbang and a door charge throughout.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;
class DetectObstruction;
class GameObject;
class Manager;

class LevelTutorial final : public Component {
public:
    Ref<DetectObstruction> TriggerPartShooting;
    Ref<GameObject> BlockerPartShooting;
    /// Range targets; second-room targets (objects carrying a pop-up target).
    std::vector<Ref<GameObject>> decoyShootingPart, decoyPart2;
    Ref<DetectObstruction> TriggerPart2, TriggerPartFlash;
    std::vector<Ref<GameObject>> enemiesPartFlash;
    Ref<GameObject> blockerPartFlash, BlockerPartWire;
    /// The wire trap to disarm; read through its `disabled` and `exploded` fields.
    Ref<GameObject> wireTrap;
    Ref<DetectObstruction> TriggerPartSecondLast;
    std::vector<Ref<GameObject>> enemiesPartSecondLast;
    /// The breakable wall before the last room: broken once it is no longer active.
    Ref<GameObject> BreakableWallPartLast;
    std::vector<Ref<GameObject>> enemiesPartLast;
    Ref<GameObject> completeText;
    /// Current station: 0, 1, 1.5, 2, 3, 4.5, 5, 6, 7 (final).
    float part = 0.0f;
    Ref<Manager> m;

    void Awake() override;
    void Update() override;
    /// Scheduled once the last targets are down: the tutorial counts as finished and the mission extracts.
    void MissionEnd();
    static void Reflect(TypeInfo<LevelTutorial>& t);

    /// Moves through every station whose condition holds now; the stations' order is fixed.
    void Advance();

private:
    void KeepStocked();
    bool TrapDealtWith() const;
};

} // namespace kestrel
