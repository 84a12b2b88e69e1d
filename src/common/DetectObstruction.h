#pragma once
// Occupancy of a trigger volume: whether anything of the watched kinds is inside, and which objects.
// The player, mission, hostiles, traps and gadgets poll `Obstruction`, `Object` and `PV` each frame;
// nothing calls the methods below from outside.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Collider;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class DetectObstruction final : public Component {
public:
    /// The tag to watch; empty watches every solid collider.
    std::string ObjectTagName;
    /// Further tags watched beside `ObjectTagName`.
    std::vector<std::string> ObjectTagNames;
    /// True while at least one watched object is inside.
    bool Obstruction = false;
    /// Remember the network view of the last entering collider that has one.
    bool CheckPV = false;
    Ref<net::NetworkView> PV;
    /// Purge stale entries every physics step (decided at creation from the tag).
    bool detectObjectsUpdate = false;
    /// Purge destroyed entries once a second.
    bool detectObjectsUpdateSlow = false;
    /// Entries are hostiles: drop them once dead.
    bool DetectEnemy = false;
    /// Entries must still be tagged "Player".
    bool DetectPlayer = false;
    /// Entries must still be tagged "DownedPlayer".
    bool DetectDownedPlayer = false;
    /// The watched objects inside, in order of entry, each once.
    std::vector<Ref<GameObject>> Object;
    /// Number of entries of `Object`, kept as a float for the scripts that read it.
    float count = 0.0f;

    void AddObject(GameObject& obj);
    void RemoveObject(GameObject& obj);
    /// Clears the flag until the next physics step sets it again from the entries.
    void NoObstruction() { Obstruction = false; }
    /// The slow purge: drops destroyed entries.
    void UpdateObjects();

    /// Sets aside the room its lists need (Awake does it too, once).
    void Prewarm();
    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& col) override;
    void OnTriggerStay(Collider& col) override;
    void OnTriggerExit(Collider& col) override;

    static void Reflect(TypeInfo<DetectObstruction>& t);

private:
    /// Which colliders of each entry are inside, parallel to `Object`: an object stays listed until
    /// the last of its colliders has left.
    std::vector<std::vector<Ref<Collider>>> inside_;
    std::vector<std::vector<Ref<Collider>>> spareInside_;
    /// Entry colliders the last two physics steps still reported inside. An entry none of whose
    /// colliders was reported in either has left, whether or not its leave event arrived.
    std::vector<Ref<Collider>> seen_, seenBefore_;

    bool Watches(const Collider& col) const;
    bool IsStale(const GameObject* obj) const;
    void RemoveAt(size_t i);
    void Track(Collider& col);
    void DropUnseen();
};

} // namespace kestrel
