/*
 * Turns a loaded map scene into a top-down plan and paints that plan as a picture. ReadMapPlan
 * walks the world's objects twice: first for the LevelHolder lists, which become marks, then for
 * patrol nodes and mesh pieces, leaving out meshes that belong to a listed enemy, bag or trap.
 * Storeys are worked out from the finished floor pieces, and only then can pieces and marks be
 * given a storey index. DrawMapPlan needs nothing but the resulting MapPlan; it picks one scale
 * for all storeys and places pieces and marks through PlanPicture::ToPixel, so the returned
 * origin, scale and offsets match the image.
 */
#include "MapPlan.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <set>

#include "ai/NodeMovement.h"
#include "mission/LevelHolder.h"
#include "mission/NetObjectDestroy.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ImageCanvas.h"
#include "platform/render/MeshRenderer.h"

namespace kestrel {
namespace {

using Kind = MapPlan::Kind;

// Drops the height: world z becomes plan y, so a larger y is further north until ToPixel flips it
// for the image.
Vec2 Plan(const Vec3& p) { return {p.x, p.z}; }

/// What a piece is on the plan, or false for what a plan leaves out (ceilings would cover it all).
bool Classify(const World& world, const GameObject& go, const MeshRenderer& mr, Kind& kind) {
    if (mr.material == "ceiling") return false;
    // The order of the tests decides pieces that fit several kinds: a "glass" material on the Wall
    // layer is Glass, and a "door" material on any layer is Door. `kind` is written only when the
    // result is true.
    const std::string& layer = world.layers().NameOf(go.layer());
    // Door frames mark the openings; a bench in the frame grey is still a prop.
    if (layer == "Door" || mr.material == "door" || (mr.material == "frame" && layer != "Props")) kind = Kind::Door;
    else if (layer == "Glass" || mr.material == "glass") kind = Kind::Glass;
    else if (layer == "Floor") kind = Kind::Floor;
    else if (layer == "Wall") kind = Kind::Wall;
    else if (go.isStatic) kind = Kind::Prop;
    else return false; // moving things (hostiles' bodies, bags, markers) are marks, not pieces
    return true;
}

// Climbs from the object itself to the top of its hierarchy, so a root counts as being under
// itself.
bool Under(const GameObject& go, const std::set<const GameObject*>& roots) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (roots.count(&t->gameObject())) return true;
    return false;
}

// The corners are taken in order round the box, not crosswise, because Area and the polygon fill
// both read the outline as a closed ring.
MapPlan::Footprint FootprintOf(MeshRenderer& mr, Kind kind) {
    MapPlan::Footprint f;
    f.kind = kind;
    const Bounds local = mr.LocalBounds();
    const Matrix4& m = mr.transform().localToWorldMatrix();
    const Vec3 c = local.center, e = local.extents;
    // The box's four corners round its middle height: a box turned about the vertical stays true.
    for (Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
        f.outline.push_back(Plan(m.MultiplyPoint3x4({c.x + corner.x * e.x, c.y, c.z + corner.y * e.z})));
    // Heights are taken at the centres of the box's lower and upper faces; a piece turned upside
    // down swaps the two, hence the min and max below.
    const float y0 = m.MultiplyPoint3x4({c.x, c.y - e.y, c.z}).y, y1 = m.MultiplyPoint3x4({c.x, c.y + e.y, c.z}).y;
    f.top = std::max(y0, y1);
    f.bottom = std::min(y0, y1);
    return f;
}

MapPlan::Mark MarkOf(const Transform& t) {
    const Vec3 f = t.forward();
    Vec2 facing{f.x, f.z};
    const float len = std::sqrt(facing.x * facing.x + facing.y * facing.y);
    // Facing is scaled back to length 1 after losing its vertical part: a forward of (0.6, 0.8, 0)
    // gives (0.6, 0), then (1, 0). Something looking straight up or down has no plan direction and
    // gets north instead of a division by zero. The storey stays 0 until ReadMapPlan knows the
    // storeys.
    return {Plan(t.position()), len > 1e-4f ? facing * (1.0f / len) : Vec2{0, 1}, t.position().y, 0};
}

// Shoelace formula, with j trailing i by one corner and starting at the last to close the ring. A
// 4 by 3 rectangle sums to 24 and gives 12; the absolute value makes the winding direction
// irrelevant. An empty outline gives 0, as the loop never runs.
float Area(const std::vector<Vec2>& outline) {
    float twice = 0.0f;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
        twice += outline[j].x * outline[i].y - outline[i].x * outline[j].y;
    return std::fabs(twice) * 0.5f;
}

// A storey is a walking surface this large or larger: a stair's steps and a stage are not storeys.
constexpr float kStoreyArea = 25.0f;     // square metres
// Surfaces this close in height are one storey; something this far above one still stands on it.
constexpr float kStoreyTolerance = 0.6f; // metres

std::vector<float> StoreysOf(const std::vector<MapPlan::Footprint>& pieces) {
    std::vector<std::pair<float, float>> heights; // surface height, area
    for (const auto& f : pieces) {
        if (f.kind != Kind::Floor) continue;
        // A group keeps the height of its first piece, and later ones are measured against that:
        // with tops 0, 0.5 and 1.0 in this order, 0.5 joins 0 while 1.0 starts a new group.
        auto it = std::find_if(heights.begin(), heights.end(), [&](const auto& h) { return std::fabs(h.first - f.top) < kStoreyTolerance; });
        if (it == heights.end()) heights.push_back({f.top, Area(f.outline)});
        else it->second += Area(f.outline);
    }
    std::vector<float> storeys;
    // The area is the group's total, so two 15 square metre floors at one height make a storey of
    // 30, while a lone 6 square metre landing does not.
    for (const auto& [height, area] : heights)
        if (area >= kStoreyArea) storeys.push_back(height);
    std::sort(storeys.begin(), storeys.end());
    // At least one storey must exist, since marks and pieces fall back to index 0.
    if (storeys.empty()) storeys.push_back(0.0f);
    return storeys;
}

/// The storey something at `height` stands on: the highest surface not above it.
int StoreyAt(const std::vector<float>& storeys, float height) {
    // Relies on `storeys` being sorted upwards, as the last match wins. With storeys at 0 and 3.2,
    // a height of 2.7 reaches 3.3 with the tolerance and gives 1, while 2.5 gives 0. Anything
    // below the lowest storey also gets 0.
    int at = 0;
    for (size_t i = 0; i < storeys.size(); ++i)
        if (storeys[i] <= height + kStoreyTolerance) at = int(i);
    return at;
}

} // namespace

MapPlan ReadMapPlan(const World& world, const Scene& map, const Scene* startRoom) {
    MapPlan plan;
    plan.title = map.name();
    // Filled by the first walk and read by the second, which must not start earlier: an object's
    // mesh may be visited before the holder that lists it.
    std::set<const GameObject*> marked;
    world.VisitObjects([&](GameObject& go) {
        if (go.scene() != &map || !go.activeInHierarchy()) return;
        const LevelHolder* holder = go.GetComponent<LevelHolder>();
        if (!holder) return;
        plan.title = fmt::format("{} (map {})", map.name(), holder->levelindex);
        for (const Ref<GameObject>& s : holder->spawns)
            if (const GameObject* o = s.get()) plan.spawns.push_back(MarkOf(o->transform()));
        const std::pair<const std::vector<Ref<NetObjectDestroy>>*, std::vector<MapPlan::Mark>*> lists[] = {
            {&holder->Enemies, &plan.hostiles}, {&holder->Bags, &plan.bags}, {&holder->Traps, &plan.traps}};
        for (auto [list, out] : lists)
            for (const Ref<NetObjectDestroy>& r : *list)
                if (const NetObjectDestroy* d = r.get()) {
                    out->push_back(MarkOf(d->transform()));
                    // Keeps the meshes of this object and its children out of the pieces, so that
                    // it appears only as a mark.
                    marked.insert(&d->gameObject());
                }
    });

    // Runs parallel to plan.nodes: both are pushed together, so an index found here is valid
    // there.
    std::vector<const NodeMovement*> nodes;
    world.VisitObjects([&](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        const bool inMap = go.scene() == &map, inStart = startRoom && go.scene() == startRoom;
        if (!inMap && !inStart) return;
        if (const NodeMovement* n = go.GetComponent<NodeMovement>(); n && inMap) {
            nodes.push_back(n);
            plan.nodes.push_back(MarkOf(go.transform()));
        }
        MeshRenderer* mr = go.GetComponent<MeshRenderer>();
        Kind kind;
        // Classify must stay last: `kind` has no value until it returns true.
        if (!mr || !mr->enabled() || Under(go, marked) || !Classify(world, go, *mr, kind)) return;
        (inMap ? plan.pieces : plan.startRoom).push_back(FootprintOf(*mr, kind));
    });
    for (size_t a = 0; a < nodes.size(); ++a)
        for (const Ref<NodeMovement>& to : nodes[a]->nodesCanGoTo) {
            // A null reference, or a node that was not collected (inactive or in another scene),
            // is not found and yields nodes.size(), which the next line skips along with links to
            // itself.
            const auto b = size_t(std::find(nodes.begin(), nodes.end(), to.get()) - nodes.begin());
            if (b >= nodes.size() || b == a) continue;
            // With the smaller index first, 3 to 1 and 1 to 3 both become (1, 3) and the link is
            // kept once.
            std::pair<int, int> link{int(std::min(a, b)), int(std::max(a, b))};
            if (std::find(plan.links.begin(), plan.links.end(), link) == plan.links.end()) plan.links.push_back(link);
        }
    // Needs the complete list of pieces. Start room pieces take no part and keep storey 0, which
    // suits the inset's single plan.
    plan.storeys = StoreysOf(plan.pieces);
    for (auto& f : plan.pieces) f.storey = StoreyAt(plan.storeys, f.bottom);
    for (auto* marks : {&plan.spawns, &plan.hostiles, &plan.bags, &plan.traps, &plan.nodes})
        for (auto& m : *marks) m.storey = StoreyAt(plan.storeys, m.height);
    // Floors first, then by kind and height, so walls and doors stay visible over what they stand on.
    for (auto* list : {&plan.pieces, &plan.startRoom})
        std::stable_sort(list->begin(), list->end(), [](const MapPlan::Footprint& x, const MapPlan::Footprint& y) {
            // Kind's declaration order is the painting order here, so rearranging the enum changes
            // what covers what. Ties keep the order in which objects were visited.
            return x.kind != y.kind ? x.kind < y.kind : x.top < y.top;
        });
    return plan;
}

namespace {

constexpr Color kBackground{0.09f, 0.10f, 0.12f, 1};
constexpr Color kText{0.92f, 0.93f, 0.95f, 1};
constexpr Color kDim{0.62f, 0.65f, 0.7f, 1};
// Indexed by int(Kind), so the rows must follow the enum's order.
constexpr Color kPieceColor[] = {
    {0.30f, 0.32f, 0.35f, 1},  // floor
    {0.50f, 0.45f, 0.36f, 1},  // prop
    {0.45f, 0.72f, 0.88f, 0.85f}, // glass
    {0.86f, 0.87f, 0.89f, 1},  // wall
    {0.95f, 0.56f, 0.18f, 1},  // door
};
constexpr Color kSpawn{0.25f, 0.88f, 0.4f, 1};
constexpr Color kHostile{0.93f, 0.22f, 0.2f, 1};
constexpr Color kBag{0.98f, 0.84f, 0.2f, 1};
constexpr Color kTrap{0.78f, 0.38f, 0.98f, 1};
constexpr Color kNode{0.35f, 0.62f, 1.0f, 1};
constexpr Color kRoute{0.35f, 0.62f, 1.0f, 0.55f};

// Starts inside out, so the first Add sets both corners and Empty can tell that none came. Size is
// at least 1 metre each way because callers divide by it.
struct Extent {
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    void Add(Vec2 p) { lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)}; }
    bool Empty() const { return lo.x > hi.x; }
    Vec2 Size() const { return Empty() ? Vec2{1, 1} : Vec2{std::max(1.0f, hi.x - lo.x), std::max(1.0f, hi.y - lo.y)}; }
};

Extent ExtentOf(const std::vector<MapPlan::Footprint>& pieces) {
    Extent e;
    for (const auto& f : pieces)
        for (Vec2 p : f.outline) e.Add(p);
    return e;
}

void DrawPieces(ImageCanvas& canvas, const std::vector<MapPlan::Footprint>& pieces, const PlanPicture& at) {
    std::vector<Vec2> outline;
    for (const auto& f : pieces) {
        outline.clear();
        for (Vec2 p : f.outline) outline.push_back(at.ToPixel(p, f.storey));
        canvas.FillPolygon(outline, kPieceColor[int(f.kind)]);
    }
}

void DrawHostile(ImageCanvas& c, Vec2 p, Vec2 facing, float r) {
    // Facing's y is negated because pixel rows grow downwards. The line reaches 2.2 r from the
    // centre and the disc then covers its inner end, leaving 1.2 r showing as a pointer.
    c.Line(p, p + Vec2{facing.x, -facing.y} * (r * 2.2f), r * 0.45f, kHostile);
    c.Disc(p, r, kHostile);
}
void DrawBag(ImageCanvas& c, Vec2 p, float r) { c.FillRect(p - Vec2{r, r}, p + Vec2{r, r}, kBag); }
void DrawTrap(ImageCanvas& c, Vec2 p, float r) {
    c.Line(p - Vec2{r, r}, p + Vec2{r, r}, r * 0.5f, kTrap);
    c.Line(p - Vec2{r, -r}, p + Vec2{r, -r}, r * 0.5f, kTrap);
}
void DrawSpawn(ImageCanvas& c, Vec2 p, float r) {
    c.Disc(p, r, kSpawn);
    c.Ring(p, r, 2.0f, {1, 1, 1, 0.9f});
}

} // namespace

PlanPicture DrawMapPlan(const MapPlan& plan) {
    constexpr float kMargin = 40, kTitle = 64, kLegend = 320, kMapSpan = 1100, kMapTall = 900, kStoreyLabel = 30;
    Extent e = ExtentOf(plan.pieces);
    // Marks widen the extent too, so a spawn or node outside every piece still falls within the
    // map area.
    for (const auto* marks : {&plan.spawns, &plan.hostiles, &plan.bags, &plan.traps, &plan.nodes})
        for (const auto& m : *marks) e.Add(m.at);
    const Vec2 size = e.Size();
    const size_t storeys = std::max<size_t>(1, plan.storeys.size());
    const float label = storeys > 1 ? kStoreyLabel : 0.0f;
    // Large maps fit the picture; small ones are not blown up past 40 pixels a metre. Storeys share
    // the width, and a storey's plan is never drawn smaller than half the single one's.
    const float span = storeys > 1 ? std::max(kMapSpan, 1500.0f - kMargin * float(storeys - 1)) / float(storeys) : kMapSpan;
    // The tighter direction decides: a single-storey map of 50 by 30 metres allows 22 across and
    // 30 down, so 22 is used. At the lower limit of 2 the picture outgrows the span instead of
    // shrinking further.
    const float ppm = std::clamp(std::min(span / size.x, kMapTall / size.y), 2.0f, 40.0f);
    // Each panel carries the margin on its right; mapW adds the one at the far left.
    const float panelW = size.x * ppm + kMargin;
    const float mapW = panelW * float(storeys) + kMargin, mapH = size.y * ppm + 2 * kMargin + label;

    const Extent se = ExtentOf(plan.startRoom);
    const Vec2 sSize = se.Size();
    // The inset fits the 240 pixels left between the legend's margins, so a 12 metre wide room
    // gets at most 20 pixels a metre, and never more than the map itself.
    const float insetPpm = std::min(ppm, (kLegend - 2 * kMargin) / sSize.x);
    // The 11 is the number of row() calls below; a new legend row must raise it, or the space
    // reserved for the legend and inset falls short.
    const float legendH = 11 * 30 + 60, insetH = plan.startRoom.empty() ? 0 : sSize.y * insetPpm + 70;

    const int width = int(std::ceil(mapW + kLegend));
    const int height = int(std::ceil(kTitle + std::max(mapH, legendH + insetH + kMargin)));
    ImageCanvas canvas(width, height, kBackground);
    PlanPicture out;
    out.pixelsPerMetre = ppm;
    // Puts the extent's west edge on the margin and its north edge at the top: with lo.x = -10 and
    // 20 pixels a metre, origin.x is 240 and x = -10 lands on 40. An empty extent still holds its
    // huge starting values, so 0 stands in.
    out.origin = {kMargin - (e.Empty() ? 0 : e.lo.x) * ppm, kTitle + kMargin + label + (e.Empty() ? 0 : e.hi.y) * ppm};
    // The default list already holds a 0, which would shift every storey's offset by one place.
    out.storeyOffsets.clear();
    for (size_t i = 0; i < storeys; ++i) out.storeyOffsets.push_back(float(i) * panelW);

    canvas.Text(plan.title, {kMargin, 18}, 30, kText);
    if (storeys > 1)
        for (size_t i = 0; i < storeys; ++i)
            canvas.Text(i == 0 ? fmt::format("Ground ({:.1f} m)", plan.storeys[i]) : fmt::format("Storey {} ({:.1f} m)", i + 1, plan.storeys[i]),
                        {kMargin + out.storeyOffsets[i], kTitle + 8}, 22, kDim);
    // From here on, later drawing covers earlier: pieces, routes, nodes, traps, bags, hostiles,
    // then spawns with their numbers.
    DrawPieces(canvas, plan.pieces, out);
    // A route between storeys (up a stair) is drawn on both.
    for (auto [a, b] : plan.links) {
        const MapPlan::Mark &na = plan.nodes[size_t(a)], &nb = plan.nodes[size_t(b)];
        for (int storey : {na.storey, nb.storey}) {
            canvas.Line(out.ToPixel(na.at, storey), out.ToPixel(nb.at, storey), 2.0f, kRoute);
            // Both ends on one storey would otherwise draw the same line twice in the same place.
            if (na.storey == nb.storey) break;
        }
    }
    // Marks grow with the scale but stay readable: 22 pixels a metre gives 7.7, while 2 gives 4
    // and 40 gives 9.
    const float r = std::clamp(ppm * 0.35f, 4.0f, 9.0f);
    for (const auto& n : plan.nodes) canvas.Disc(out.ToPixel(n.at, n.storey), r * 0.6f, kNode);
    for (const auto& t : plan.traps) DrawTrap(canvas, out.ToPixel(t.at, t.storey), r);
    for (const auto& b : plan.bags) DrawBag(canvas, out.ToPixel(b.at, b.storey), r * 0.9f);
    for (const auto& h : plan.hostiles) DrawHostile(canvas, out.ToPixel(h.at, h.storey), h.facing, r);
    for (size_t i = 0; i < plan.spawns.size(); ++i) {
        const Vec2 p = out.ToPixel(plan.spawns[i].at, plan.spawns[i].storey);
        DrawSpawn(canvas, p, r);
        // The number is the position in plan.spawns, which leaves out null entries of the holder's
        // list.
        canvas.Text(std::to_string(i), p + Vec2{r + 2, -r - 2}, r * 2.0f, kText);
    }

    // Scale and north, under the map and in its corner.
    const float bar = 10.0f * ppm;
    const Vec2 barAt{kMargin, float(height) - 18};
    canvas.Line(barAt, barAt + Vec2{bar, 0}, 3, kText);
    canvas.Text("10 m", barAt + Vec2{bar + 8, -9}, 18, kDim);
    const Vec2 north{mapW - kMargin, kTitle + 20};
    const Vec2 arrow[3] = {north + Vec2{0, -12}, north + Vec2{8, 10}, north + Vec2{-8, 10}};
    canvas.FillPolygon(arrow, kText);
    canvas.Text("N", north + Vec2{0, 14}, 18, kText, TextAnchor::UpperCenter);

    // The legend, with how many of each the map holds.
    const float lx = mapW, ly = kTitle;
    canvas.FillRect({lx, ly}, {float(width), float(height)}, {0.12f, 0.13f, 0.16f, 1});
    float y = ly + 24;
    const float sw = 22, tx = lx + 24 + sw + 14;
    // Each call draws at the shared `y` and moves it down 30 pixels, so the order of the calls is
    // the order of the legend, and the inset starts where the last row ended.
    auto row = [&](const std::string& text, auto&& swatch) {
        swatch(Vec2{lx + 24 + sw * 0.5f, y + 11});
        canvas.Text(text, {tx, y + 1}, 20, kText);
        y += 30;
    };
    // `k` is captured by value because the returned lambda outlives this call's parameter.
    auto box = [&](Kind k) { return [&, k](Vec2 c) { canvas.FillRect(c - Vec2{sw, 12} * 0.5f, c + Vec2{sw, 12} * 0.5f, kPieceColor[int(k)]); }; };
    row(fmt::format("Spawn ({})", plan.spawns.size()), [&](Vec2 c) { DrawSpawn(canvas, c, 8); });
    row(fmt::format("Hostile, facing ({})", plan.hostiles.size()), [&](Vec2 c) { DrawHostile(canvas, c - Vec2{4, 0}, {1, 0}, 7); });
    row(fmt::format("Intel bag ({})", plan.bags.size()), [&](Vec2 c) { DrawBag(canvas, c, 7); });
    row(fmt::format("Trap ({})", plan.traps.size()), [&](Vec2 c) { DrawTrap(canvas, c, 7); });
    row(fmt::format("Patrol node ({})", plan.nodes.size()), [&](Vec2 c) { canvas.Disc(c, 5, kNode); });
    row(fmt::format("Patrol route ({})", plan.links.size()), [&](Vec2 c) { canvas.Line(c - Vec2{sw * 0.5f, 0}, c + Vec2{sw * 0.5f, 0}, 2, kRoute); });
    row("Door", box(Kind::Door));
    row("Wall", box(Kind::Wall));
    row("Glass", box(Kind::Glass));
    row("Prop", box(Kind::Prop));
    row("Floor", box(Kind::Floor));

    if (!plan.startRoom.empty()) {
        y += 20;
        canvas.Text("Start room (game scene)", {lx + 24, y}, 20, kText);
        y += 34;
        // Used only for its ToPixel mapping; its default single offset of 0 fits a room whose
        // pieces are all on storey 0.
        PlanPicture inset;
        inset.pixelsPerMetre = insetPpm;
        inset.origin = {lx + 24 - se.lo.x * insetPpm, y + se.hi.y * insetPpm};
        DrawPieces(canvas, plan.startRoom, inset);
    }
    // Moved out last, once all drawing on the canvas is done.
    out.image = std::move(canvas.image());
    return out;
}

} // namespace kestrel
