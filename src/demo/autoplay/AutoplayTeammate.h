#pragma once
// The autoplay operator and its AI teammate, through the keys a person uses: once the clearing has
// begun it sends the teammate ahead to hold where the view points (the command key U), later calls it
// back to follow (O); when the teammate is down it walks over and stands beside it until the revive
// is done; and a surrendered hostile in knife reach is arrested with the knife key (V).
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class AllyAI;
class OperatorHands;
class Player;
class World;

/// What the teammate's care wants of the operator this frame.
struct TeammateWish {
    /// It holds the operator this frame.
    bool busy = false;
    /// Walk to `walkTo` (feet); arrived when within `arrive` metres.
    Vec3 walkTo;
    float arrive = 0.5f;
};

class AutoplayTeammate {
public:
    explicit AutoplayTeammate(World& world) : world_(world) {}

    /// Gives the orders due this frame; `fighting` is true while a hostile is engaged (no orders then).
    void Command(Player* player, OperatorHands& hands, bool fighting, double now);
    /// A downed teammate to revive: where to walk, while it waits to be revived.
    TeammateWish Revive(Player* player, const Vec3& feet, double now);
    /// Taps the knife key when a surrendered hostile stands in the knife's reach.
    void Arrest(Player* player, OperatorHands& hands, double now);

    /// The teammate the mission placed, or null (online, or after its last life).
    AllyAI* teammate() const;
    bool hadTeammate() const { return placed_; }
    int orders() const { return orders_; }
    int revives() const { return revives_; }
    /// Rounds the teammate fired and hits it took, also after its last life.
    int shots() const;
    int hits() const;

private:
    World& world_;
    mutable Ref<AllyAI> ally_;
    mutable bool placed_ = false;
    double clearingSince_ = -1.0;
    double heldAt_ = -1.0;
    bool followed_ = false;
    bool wasDown_ = false;
    double knifeAt_ = -1e9;
    int orders_ = 0, revives_ = 0;
    mutable int shots_ = 0, hits_ = 0;
};

} // namespace kestrel
