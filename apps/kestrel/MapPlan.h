#pragma once
// A map seen from straight above, for whoever writes maps: what its built scene holds (floors,
// walls, glass, doors and props as footprints; spawns, hostiles, intelligence bags, traps and the
// patrol graph as marks; the game scene's start room apart), and that plan drawn with a legend.
// It reads a world the map was loaded into and never changes it.
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/render/Image.h"

namespace kestrel {

class Scene;
class World;

struct MapPlan {
    enum class Kind { Floor, Prop, Glass, Wall, Door };
    struct Footprint {
        Kind kind = Kind::Floor;
        std::vector<Vec2> outline; ///< plan corners (x east, z north), metres
        float top = 0.0f;          ///< metres: higher pieces are drawn over lower ones
    };
    struct Mark {
        Vec2 at;                   ///< plan position, metres
        Vec2 facing{0, 1};         ///< plan direction it faces
    };
    std::string title;
    std::vector<Footprint> pieces, startRoom;
    std::vector<Mark> spawns, hostiles, bags, traps, nodes;
    /// Patrol links between `nodes` by index, each pair once.
    std::vector<std::pair<int, int>> links;
};

/// The plan of the map scene `map` in `world` (its LevelHolder's lists, its patrol nodes as linked);
/// `startRoom` (may be null) is drawn apart.
MapPlan ReadMapPlan(const World& world, const Scene& map, const Scene* startRoom);

/// The drawn plan and where plan positions land on it.
struct PlanPicture {
    Image image;
    Vec2 origin;               ///< the pixel of plan point (0, 0)
    float pixelsPerMetre = 1.0f;
    Vec2 ToPixel(Vec2 plan) const { return {origin.x + plan.x * pixelsPerMetre, origin.y - plan.y * pixelsPerMetre}; }
};

PlanPicture DrawMapPlan(const MapPlan& plan);

} // namespace kestrel
