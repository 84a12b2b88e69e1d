#pragma once
// A map seen from straight above, for whoever writes maps: what its built scene holds (floors,
// walls, glass, doors and props as footprints; spawns, hostiles, intelligence bags, traps and the
// patrol graph as marks; the game scene's start room apart), and that plan drawn with a legend, one
// plan a storey side by side when the map has several.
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
        float bottom = 0.0f;       ///< metres: which storey it stands on
        int storey = 0;
    };
    struct Mark {
        Vec2 at;                   ///< plan position, metres
        Vec2 facing{0, 1};         ///< plan direction it faces
        float height = 0.0f;       ///< metres
        int storey = 0;
    };
    std::string title;
    /// Heights of the walking surfaces of the map's storeys, lowest first: each gets a plan of its own.
    std::vector<float> storeys{0.0f};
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
    Vec2 origin;               ///< the pixel of plan point (0, 0) on the lowest storey's plan
    float pixelsPerMetre = 1.0f;
    /// How far right of the lowest storey's plan each storey's is, in pixels.
    std::vector<float> storeyOffsets{0.0f};
    Vec2 ToPixel(Vec2 plan, int storey = 0) const {
        const float dx = storey >= 0 && size_t(storey) < storeyOffsets.size() ? storeyOffsets[size_t(storey)] : 0.0f;
        return {origin.x + dx + plan.x * pixelsPerMetre, origin.y - plan.y * pixelsPerMetre};
    }
};

PlanPicture DrawMapPlan(const MapPlan& plan);

} // namespace kestrel
