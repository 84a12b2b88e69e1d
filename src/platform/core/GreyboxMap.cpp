/*
 * Turns a short floor plan in JSON into a flat list of static object specs, each a box or cylinder
 * with a renderer and often a collider. ExpandGreybox checks the block's keys and hands each list
 * to an Expander method, which reads the elements through Entry, works out Box values and passes
 * them to Emit. Problems go into the shared LoadContext instead of stopping the run, so one pass
 * can report several, and a single new one empties the result. The axes are x east, y up and z
 * north.
 */
#include "platform/core/GreyboxMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include <fmt/format.h>

namespace kestrel {

namespace {
using nlohmann::json;
using V3 = std::array<double, 3>;
// Tolerance for lengths, direction components and yaw alike. It absorbs rounding in sums of
// offsets and widths, and wall stretches no longer than this are dropped.
constexpr double kEps = 1e-4;
constexpr double kFrame = 0.1;        // width of a door or window frame bar
constexpr double kFrameProud = 0.06;  // how far a frame stands out of both wall faces together
constexpr double kCeiling = 0.2;      // ceiling slab thickness

// Rounds to five decimals so that a sum such as 0.1 + 0.2 is written as 0.3. The zero test turns
// negative zero into plain zero: -0.000001 rounds to -0.0 and leaves as 0.0.
double Tidy(double v) {
    double r = std::round(v * 1e5) / 1e5;
    return r == 0.0 ? 0.0 : r;
}
json Arr(const V3& v) { return json::array({Tidy(v[0]), Tidy(v[1]), Tidy(v[2])}); }

/// Reads one entry's keys, reporting unknown keys, wrong types and out-of-range numbers.
class Entry {
public:
    Entry(const json& j, LoadContext& ctx, std::string ptr, std::initializer_list<const char*> keys)
        : j_(j), ctx_(ctx), ptr_(std::move(ptr)) {
        // Stop before the key loop. Has() is false for every key of a non-object, so the getters
        // never index into it.
        if (!j.is_object()) {
            Fail("", "expected an object");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            // "doc" is accepted in every entry, whatever its value, and nothing here reads it.
            bool known = it.key() == "doc";
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail(it.key(), "unknown key \"" + it.key() + "\"");
        }
    }
    // Turns false at the first failure and never back, so a caller can read several keys in a row
    // and test once before using the values.
    bool ok() const { return ok_; }
    const std::string& ptr() const { return ptr_; }
    std::string At(const std::string& key) const { return JsonPointerAppend(ptr_, key); }
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
    // Call only after Has() is true: indexing a const json object with an absent key is undefined
    // in nlohmann.
    const json& Raw(const char* key) const { return j_[key]; }
    // An empty key puts the error on the entry itself, which is how missing keys are reported,
    // since they have no place of their own to point at.
    void Fail(const std::string& key, std::string message) {
        ctx_.Error(key.empty() ? ptr_ : At(key), std::move(message));
        ok_ = false;
    }

    /// A number, which may be required to be above zero or not below it.
    double Num(const char* key, double fallback, bool required = false, bool positive = false, bool nonNegative = false) {
        if (!Has(key)) {
            // The fallback is returned without any range check, even when the key was required.
            if (required) Fail("", std::string("missing \"") + key + "\"");
            return fallback;
        }
        const json& v = j_[key];
        if (!v.is_number()) {
            Fail(key, "expected a number");
            return fallback;
        }
        double d = v.get<double>();
        // The chain gives at most one error per number. A number that fails here is still returned
        // as read, so ok() must be tested before it is used in geometry.
        if (!std::isfinite(d)) Fail(key, "expected a finite number");
        else if (positive && d <= 0) Fail(key, "must be greater than 0");
        else if (nonNegative && d < 0) Fail(key, "must not be negative");
        return d;
    }
    std::string Str(const char* key, std::string fallback) {
        if (!Has(key)) return fallback;
        // A key that is present but empty is an error, not a request for the fallback.
        if (!j_[key].is_string() || j_[key].get<std::string>().empty()) {
            Fail(key, "expected a non-empty text");
            return fallback;
        }
        return j_[key].get<std::string>();
    }
    /// [x, z] on the floor plan.
    std::array<double, 2> Point(const char* key) {
        std::array<double, 2> p{0, 0};
        // There is no optional form: a missing point always fails the entry and yields the origin.
        if (!Has(key)) {
            Fail("", std::string("missing \"") + key + "\" ([x, z])");
            return p;
        }
        const json& v = j_[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Fail(key, "expected [x, z]");
            return p;
        }
        return {v[0].get<double>(), v[1].get<double>()};
    }
    /// [x, z] (standing on y 0) or [x, y, z].
    V3 Place(const char* key) {
        V3 p{0, 0, 0};
        // The null pointer keeps "missing" apart from "malformed", so each gets its own message,
        // and `good` is false in both cases.
        const json* v = Has(key) ? &j_[key] : nullptr;
        bool good = v && v->is_array() && (v->size() == 2 || v->size() == 3) &&
                    std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_number(); });
        if (!v) Fail("", std::string("missing \"") + key + "\" ([x, z] or [x, y, z])");
        else if (!good) Fail(key, "expected [x, z] or [x, y, z]");
        if (!good) return p;
        // With two numbers the second is z, not y: [3, 5] becomes {3, 0, 5}.
        if (v->size() == 2) return {(*v)[0].get<double>(), 0, (*v)[1].get<double>()};
        return {(*v)[0].get<double>(), (*v)[1].get<double>(), (*v)[2].get<double>()};
    }
    V3 Size(const char* key, const V3& fallback, bool required) {
        if (!Has(key)) {
            if (required) Fail("", std::string("missing \"") + key + "\" ([x, y, z])");
            return fallback;
        }
        const json& v = j_[key];
        // Zero is refused along with negative numbers, so a size read from the file has volume on
        // all three axes.
        if (!v.is_array() || v.size() != 3 ||
            !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number() && e.get<double>() > 0; })) {
            Fail(key, "expected [x, y, z], each greater than 0");
            return fallback;
        }
        return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
    }
    /// false, true (the default material) or a material name.
    std::string Surface(const char* key, const std::string& material, bool byDefault) {
        // The empty string means "no surface", and callers test for it with empty(). A missing key
        // gives that too unless `byDefault` is set; every caller here passes false.
        if (!Has(key)) return byDefault ? material : "";
        const json& v = j_[key];
        if (v.is_boolean()) return v.get<bool>() ? material : "";
        if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
        Fail(key, "expected true, false or a material name");
        return "";
    }

private:
    // Borrowed, not copied: the JSON and the context must outlive the entry.
    const json& j_;
    LoadContext& ctx_;
    std::string ptr_;
    bool ok_ = true;
};

// One piece before it becomes JSON. `centre` is the middle of the volume, not its foot; `size`
// holds full extents, and `yaw` is in degrees about y. A null `color` leaves the key out of the
// spec.
struct Box {
    Box(std::string n, std::string l, std::string m, V3 c = {}, V3 s = {}, double y = 0)
        : name(std::move(n)), layer(std::move(l)), material(std::move(m)), centre(c), size(s), yaw(y) {}
    std::string name;
    std::string layer;
    std::string material;
    V3 centre;
    V3 size;
    double yaw;
    bool collider = true;
    bool cylinder = false;
    json color;
};

// Works out the pieces for each kind of list and appends them to the caller's vector. It carries
// nothing from one entry to the next, so a failed entry does not disturb its neighbours.
class Expander {
public:
    Expander(LoadContext& ctx, std::vector<GreyboxPiece>& out) : ctx_(ctx), out_(out) {}

    void Emit(const Box& b, const std::string& source) {
        json mesh = {{"type", "MeshRenderer"}, {"material", b.material}};
        // The radius comes from the x extent alone, and the collider stays a box over the full
        // size. The barrel preset, {0.7, 1, 0.7}, gives radius 0.35 and height 1 inside a 0.7 x 1
        // x 0.7 collider.
        if (b.cylinder) {
            mesh["shape"] = "Cylinder";
            mesh["radius"] = Tidy(b.size[0] / 2);
            mesh["height"] = Tidy(b.size[1]);
        } else {
            mesh["shape"] = "Box";
            mesh["size"] = Arr(b.size);
        }
        if (!b.color.is_null()) mesh["color"] = b.color;
        json transform = {{"position", Arr(b.centre)}};
        // The rotation is left out when the yaw is practically zero, which keeps axis-aligned
        // specs short.
        if (std::abs(b.yaw) > kEps) transform["rotation"] = json::array({0, Tidy(b.yaw), 0});
        json spec = {{"name", b.name}, {"layer", b.layer}, {"tag", "Wall"}, {"static", true},
                     {"transform", transform}, {"components", json::array({mesh})}};
        if (b.collider) spec["components"].push_back({{"type", "BoxCollider"}, {"size", Arr(b.size)}});
        // `source` is the JSON pointer of the entry that produced the piece, kept beside the spec.
        out_.push_back({std::move(spec), source});
    }

    // `from` and `to` lie on the wall's centre line, so the thickness spreads equally to both
    // sides. `base` is the height of the wall's foot, and opening heights are measured from there.
    struct Wall {
        std::string name;
        std::array<double, 2> from{}, to{};
        double height = 3, thickness = 0.3, base = 0;
        std::string material = "wall", layer = "Wall";
    };

    /// One stretch of the wall, `a` to `b` metres from its start, `y0` to `y1` above its base.
    void WallBox(const Wall& w, const std::string& name, double a, double b, double y0, double y1, double across,
                 const std::string& material, bool collider, const std::string& source) {
        double dx = w.to[0] - w.from[0], dz = w.to[1] - w.from[1];
        // Used as a divisor below, so it must not be zero. ExpandWall turns away walls shorter
        // than kEps before it calls this.
        double len = std::hypot(dx, dz);
        double ux = dx / len, uz = dz / len, mid = (a + b) / 2;
        Box box{name, w.layer, material, {w.from[0] + ux * mid, w.base + (y0 + y1) / 2, w.from[1] + uz * mid}};
        box.collider = collider;
        // Walls along x or z need no rotation: the length simply goes on the matching axis. The
        // direction of travel does not matter either, as a box looks the same turned by 180
        // degrees.
        if (std::abs(uz) < kEps) box.size = {b - a, y1 - y0, across};
        else if (std::abs(ux) < kEps) box.size = {across, y1 - y0, b - a};
        else {
            box.size = {b - a, y1 - y0, across};
            // A positive yaw turns local x towards -z, hence the minus sign. A wall from [0, 0] to
            // [3, 3] has ux = uz = 0.707 and gets a yaw of -45.
            box.yaw = std::atan2(-uz, ux) * 180.0 / std::numbers::pi;
        }
        Emit(box, source);
    }

    // Checks every opening first, then walks along the wall and emits the solid parts around them,
    // so a wall with a bad opening emits nothing. A null `openings` means a solid wall. A 6 m
    // wall, 3 m high, with a door 1 m wide and 2.1 m high at offset 2 gives a box from 0 to 1.5, a
    // lintel over 1.5 to 2.5 from 2.1 up to 3, and a box from 2.5 to 6.
    void ExpandWall(Wall w, const json* openings, const std::string& openingsPtr, const std::string& source) {
        double len = std::hypot(w.to[0] - w.from[0], w.to[1] - w.from[1]);
        if (len < kEps) {
            ctx_.Error(source, "the wall's ends are the same point");
            return;
        }
        // `at` is the distance from the wall's start to the middle of the opening, and `sill` the
        // height of its lower edge above the wall's base.
        struct Opening {
            double at, width, height, sill;
            bool window;
            std::string frame, name, ptr;
        };
        std::vector<Opening> list;
        bool good = true;
        if (openings && !openings->is_array()) {
            ctx_.Error(openingsPtr, "expected an array of openings");
            return;
        }
        for (size_t i = 0; openings && i < openings->size(); ++i) {
            Entry e((*openings)[i], ctx_, JsonPointerAppend(openingsPtr, i),
                    {"type", "offset", "width", "height", "sill", "frame", "name"});
            if (!e.ok()) {
                // Go on with the remaining openings so that their errors are reported in the same
                // run; `good` stops the wall afterwards.
                good = false;
                continue;
            }
            std::string type = e.Str("type", "");
            if (type != "door" && type != "window") e.Fail(e.Has("type") ? "type" : "", "\"type\" is \"door\" or \"window\"");
            // A door keeps the sill of 0 set here. An empty `frame` means that no frame is built,
            // and frames take the wall's name unless the opening has its own.
            Opening o{e.Num("offset", 0, true), e.Num("width", 0, true, true), e.Num("height", 0, true, true), 0,
                      type == "window", e.Surface("frame", "frame", false), e.Str("name", w.name), e.ptr()};
            if (o.window) o.sill = e.Num("sill", 0, true, false, true);
            else if (e.Has("sill")) e.Fail("sill", "a door has no sill");
            // The bounds are tested only on values that were read properly, which avoids follow-on
            // errors. In a 4 m wall an opening 1 m wide fits at 0.5, where its edge is at 0, but
            // not at 0.3, where it would begin at -0.2.
            if (e.ok() && (o.at - o.width / 2 < -kEps || o.at + o.width / 2 > len + kEps))
                e.Fail("offset", fmt::format("the opening runs past the wall's ends (the wall is {:g} m long)", len));
            if (e.ok() && o.sill + o.height > w.height + kEps) e.Fail("height", "the opening is taller than the wall");
            good = good && e.ok();
            list.push_back(o);
        }
        if (!good) return;
        // Once sorted by centre, comparing neighbours is enough to find any overlap, and the
        // cursor below only moves forward.
        std::sort(list.begin(), list.end(), [](const Opening& a, const Opening& b) { return a.at < b.at; });
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].at - list[i].width / 2 < list[i - 1].at + list[i - 1].width / 2 - kEps) {
                ctx_.Error(list[i].ptr, "the opening overlaps another one");
                return;
            }
        // How far along the wall the boxes already reach; everything before it is done.
        double cursor = 0;
        for (const Opening& o : list) {
            double a = o.at - o.width / 2, b = o.at + o.width / 2, top = o.sill + o.height;
            // Skipped when the opening starts at the wall's end or touches the previous one, where
            // the box would have no length.
            if (a - cursor > kEps) WallBox(w, w.name, cursor, a, 0, w.height, w.thickness, w.material, true, source);
            // An opening as high as the wall leaves no gap above it and gets no lintel.
            if (w.height - top > kEps)
                WallBox(w, w.name + " Lintel", a, b, top, w.height, w.thickness, w.material, true, source);
            if (o.sill > kEps) WallBox(w, w.name + " Sill", a, b, 0, o.sill, w.thickness, w.material, true, source);
            if (!o.frame.empty()) {
                // Frames are dark bars proud of both faces that make an opening read as a door or window;
                // they have no collider, so they never narrow the way through.
                std::string fn = o.name + " Frame";
                // A wall 0.3 thick gets bars 0.36 across, which stand out 0.03 from each face.
                double t = w.thickness + kFrameProud;
                // The upright bars lie outside the opening, over the solid wall, and the top bar
                // spans both to close the corners. Frame pieces carry the opening's own pointer as
                // their source, not the wall's.
                WallBox(w, fn, a - kFrame, a, o.sill, top, t, o.frame, false, o.ptr);
                WallBox(w, fn, b, b + kFrame, o.sill, top, t, o.frame, false, o.ptr);
                WallBox(w, fn, a - kFrame, b + kFrame, top, top + kFrame, t, o.frame, false, o.ptr);
                // Only a raised opening gets a bottom bar, so a door has nothing across its
                // threshold.
                if (o.sill > kEps) WallBox(w, fn, a - kFrame, b + kFrame, o.sill - kFrame, o.sill, t, o.frame, false, o.ptr);
            }
            cursor = b;
        }
        // The rest after the last opening. For a solid wall the cursor is still 0, so this one box
        // is the whole wall.
        if (len - cursor > kEps) WallBox(w, w.name, cursor, len, 0, w.height, w.thickness, w.material, true, source);
    }

    void Walls(const json& list, const std::string& ptr) {
        ForEach(list, ptr, [&](const json& j, const std::string& p, size_t i) {
            Entry e(j, ctx_, p, {"name", "from", "to", "height", "thickness", "base", "material", "layer", "openings"});
            if (!e.ok()) return;
            Wall w{e.Str("name", "Wall " + std::to_string(i)), e.Point("from"), e.Point("to"),
                   e.Num("height", 3, false, true), e.Num("thickness", 0.3, false, true), e.Num("base", 0),
                   e.Str("material", "wall"), e.Str("layer", "Wall")};
            // Tested again because the getters above may have failed; the first test covers only
            // the entry's shape and its keys.
            if (!e.ok()) return;
            ExpandWall(w, e.Has("openings") ? &e.Raw("openings") : nullptr, e.At("openings"), p);
        });
    }

    void Rooms(const json& list, const std::string& ptr) {
        ForEach(list, ptr, [&](const json& j, const std::string& p, size_t i) {
            Entry e(j, ctx_, p, {"name", "min", "max", "height", "thickness", "base", "material", "floor", "ceiling", "walls"});
            if (!e.ok()) return;
            std::string name = e.Str("name", "Room " + std::to_string(i));
            auto lo = e.Point("min"), hi = e.Point("max");
            double h = e.Num("height", 3, false, true), t = e.Num("thickness", 0.3, false, true), base = e.Num("base", 0);
            std::string material = e.Str("material", "wall");
            std::string floor = e.Surface("floor", "floor", false), ceiling = e.Surface("ceiling", "ceiling", false);
            // Both extents must be above the tolerance, so swapped corners are refused here and
            // the slab sizes below stay positive.
            if (e.ok() && (hi[0] - lo[0] <= kEps || hi[1] - lo[1] <= kEps)) e.Fail("max", "\"max\" must lie east and north of \"min\"");
            // A named const object lets `walls` bind to either branch without a copy, and it must
            // live as long as `sides`, which keeps a reference to it. Being empty, it gives four
            // solid walls.
            const json empty = json::object();
            const json& walls = e.Has("walls") ? e.Raw("walls") : empty;
            if (!walls.is_object()) e.Fail("walls", "expected {\"south\", \"north\", \"west\", \"east\"}");
            if (!e.ok()) return;
            Entry sides(walls, ctx_, e.At("walls"), {"south", "north", "west", "east"});
            if (!sides.ok()) return;
            struct Side {
                const char* key;
                const char* title;
                std::array<double, 2> from, to;
            };
            // Each side runs from its lower to its higher coordinate, so opening offsets count
            // from the west end on the south and north walls, and from the south end on the west
            // and east walls.
            const Side all[] = {{"south", "South", {lo[0], lo[1]}, {hi[0], lo[1]}},
                                {"north", "North", {lo[0], hi[1]}, {hi[0], hi[1]}},
                                {"west", "West", {lo[0], lo[1]}, {lo[0], hi[1]}},
                                {"east", "East", {hi[0], lo[1]}, {hi[0], hi[1]}}};
            for (const Side& s : all) {
                std::string sp = sides.At(s.key);
                Wall w{name + " " + s.title + " Wall", s.from, s.to, h, t, base, material, "Wall"};
                // A side that is missing or true is a solid wall, false leaves it open, and an
                // object can override height and material and add openings.
                if (!sides.Has(s.key)) {
                    ExpandWall(w, nullptr, "", sp);
                    continue;
                }
                const json& v = sides.Raw(s.key);
                if (v.is_boolean()) {
                    if (v.get<bool>()) ExpandWall(w, nullptr, "", sp);
                    continue;
                }
                Entry side(v, ctx_, sp, {"openings", "height", "material"});
                // A faulty side is skipped while the others are still checked.
                if (!side.ok()) continue;
                // Changes this wall only: the ceiling is placed by the room's own height.
                w.height = side.Num("height", h, false, true);
                w.material = side.Str("material", material);
                if (side.ok()) ExpandWall(w, side.Has("openings") ? &side.Raw("openings") : nullptr, side.At("openings"), sp);
            }
            // `min` and `max` are wall centre lines, so the slabs grow by half a thickness on each
            // side to reach the outer faces. A 4 x 3 room with walls 0.3 thick gets slabs of 4.3 x
            // 3.3.
            V3 outer{hi[0] - lo[0] + t, 0, hi[1] - lo[1] + t};
            V3 mid{(lo[0] + hi[0]) / 2, 0, (lo[1] + hi[1]) / 2};
            // The ceiling's underside rests at the room's height and the floor's upper face at its
            // base, so neither slab takes headroom from the room.
            if (!ceiling.empty())
                Emit(Box{name + " Ceiling", "Wall", ceiling, {mid[0], base + h + kCeiling / 2, mid[2]}, {outer[0], kCeiling, outer[2]}}, p);
            if (!floor.empty())
                Emit(Box{name + " Floor", "Floor", floor, {mid[0], base - kCeiling / 2, mid[2]}, {outer[0], kCeiling, outer[2]}}, p);
        });
    }

    /// Floors are given by their top face, ceilings by their underside.
    void Slabs(const json& list, const std::string& ptr, bool ceilings) {
        ForEach(list, ptr, [&](const json& j, const std::string& p, size_t i) {
            // The level goes by a different key in each list, and only the matching one is
            // accepted: "top" on a ceiling is reported as unknown.
            const char* level = ceilings ? "height" : "top";
            Entry e(j, ctx_, p, {"name", "min", "max", level, "depth", "material", "layer"});
            if (!e.ok()) return;
            std::string name = e.Str("name", (ceilings ? "Ceiling " : "Floor ") + std::to_string(i));
            auto lo = e.Point("min"), hi = e.Point("max");
            double depth = e.Num("depth", ceilings ? kCeiling : 1.0, false, true);
            // Both kinds are reduced to a top face. A ceiling at height 3 with depth 0.2 has its
            // top at 3.2 and its centre at 3.1; a floor at top 0 with depth 1 is centred at -0.5.
            // Only ceilings must state their level.
            double top = ceilings ? e.Num(level, 0, true) + depth : e.Num(level, 0);
            std::string material = e.Str("material", ceilings ? "ceiling" : "floor");
            std::string layer = e.Str("layer", ceilings ? "Wall" : "Floor");
            if (e.ok() && (hi[0] - lo[0] <= kEps || hi[1] - lo[1] <= kEps)) e.Fail("max", "\"max\" must lie east and north of \"min\"");
            if (!e.ok()) return;
            Emit(Box{name, layer, material, {(lo[0] + hi[0]) / 2, top - depth / 2, (lo[1] + hi[1]) / 2},
                  {hi[0] - lo[0], depth, hi[1] - lo[1]}}, p);
        });
    }

    void Stairs(const json& list, const std::string& ptr) {
        ForEach(list, ptr, [&](const json& j, const std::string& p, size_t i) {
            Entry e(j, ctx_, p, {"name", "from", "toward", "count", "rise", "run", "width", "material", "layer"});
            if (!e.ok()) return;
            std::string name = e.Str("name", "Stairs " + std::to_string(i));
            // The foot of the flight: the middle of the first step's front edge, at the level the
            // stairs start from.
            V3 from = e.Place("from");
            std::string toward = e.Str("toward", "north");
            double count = e.Num("count", 0, true, true), rise = e.Num("rise", 0.18, false, true);
            double run = e.Num("run", 0.28, false, true), width = e.Num("width", 1.2, false, true);
            std::string material = e.Str("material", "floor"), layer = e.Str("layer", "Floor");
            double dx = 0, dz = 0;
            if (toward == "north") dz = 1;
            else if (toward == "south") dz = -1;
            else if (toward == "east") dx = 1;
            else if (toward == "west") dx = -1;
            else e.Fail("toward", "\"toward\" is one of north, south, east, west");
            // Num has already refused zero and below, so the count is 1 to 200 here. That makes
            // the cast in the loop exact and limits how many pieces one entry can add.
            if (e.ok() && (count != std::floor(count) || count > 200)) e.Fail("count", "expected a whole number of steps, at most 200");
            if (!e.ok()) return;
            // Each step is solid down to the foot of the flight, so nothing can be walked or seen under it.
            for (int s = 0; s < static_cast<int>(count); ++s) {
                // `along` is the middle of the tread and `top` its height above the foot. With
                // rise 0.18 and run 0.28, step 0 is centred at 0.14 with top 0.18, and step 1 at
                // 0.42 with top 0.36.
                double along = (s + 0.5) * run, top = (s + 1) * rise;
                // The run lies along the direction of travel and the width across it, so the
                // flight needs no yaw.
                V3 size = dz != 0 ? V3{width, top, run} : V3{run, top, width};
                Emit(Box{name + " Step " + std::to_string(s), layer, material,
                      {from[0] + dx * along, from[1] + top / 2, from[2] + dz * along}, size}, p);
            }
        });
    }

    void Props(const json& list, const std::string& ptr) {
        struct Preset {
            const char* kind;
            V3 size;
            const char* material;
            const char* layer;
            bool collider, cylinder;
        };
        // Defaults by kind; each field can be overridden in the entry except `cylinder`. The zero
        // size of "box" is never built, because that kind must give its own size.
        static const Preset presets[] = {
            {"box", {0, 0, 0}, "crate", "Props", true, false},       {"table", {1.6, 0.75, 1.0}, "counter", "Props", true, false},
            {"counter", {6, 1.1, 0.7}, "counter", "Props", true, false}, {"crate", {1.2, 1.2, 1.2}, "crate", "Props", true, false},
            {"shelf", {3, 2, 0.8}, "crate", "Props", true, false},    {"fridge", {1, 2, 1}, "metal", "Props", true, false},
            {"pillar", {0.8, 4.5, 0.8}, "wall", "Wall", true, false}, {"planter", {1.6, 0.8, 1.6}, "crate", "Props", true, false},
            {"barrel", {0.7, 1, 0.7}, "barrel", "Props", true, true}, {"bin", {0.6, 1, 0.6}, "metal", "Props", true, true},
            {"sign", {6, 1.2, 0.1}, "wall", "Props", false, false},   {"screen", {0.7, 0.5, 0.08}, "screen", "Props", false, false},
        };
        ForEach(list, ptr, [&](const json& j, const std::string& p, size_t i) {
            Entry e(j, ctx_, p, {"kind", "name", "at", "size", "yaw", "material", "color", "collider", "layer"});
            if (!e.ok()) return;
            std::string kind = e.Str("kind", "");
            const Preset* pre = nullptr;
            for (const Preset& c : presets)
                if (kind == c.kind) pre = &c;
            // Return at once, since `pre` is dereferenced below. The message lists the kinds from
            // the table, so it stays right when a preset is added.
            if (!pre) {
                std::string names;
                for (const Preset& c : presets) names += std::string(names.empty() ? "" : ", ") + c.kind;
                e.Fail(e.Has("kind") ? "kind" : "", "\"kind\" is one of " + names);
                return;
            }
            Box b{e.Str("name", kind + " " + std::to_string(i)), e.Str("layer", pre->layer), e.Str("material", pre->material)};
            b.size = e.Size("size", pre->size, kind == "box");
            V3 at = e.Place("at");
            b.yaw = e.Num("yaw", 0);
            b.cylinder = pre->cylinder;
            b.collider = pre->collider;
            if (e.Has("collider")) {
                if (e.Raw("collider").is_boolean()) b.collider = e.Raw("collider").get<bool>();
                else e.Fail("collider", "expected true or false");
            }
            if (e.Has("color")) {
                const json& c = e.Raw("color");
                if (c.is_array() && (c.size() == 3 || c.size() == 4) &&
                    std::all_of(c.begin(), c.end(), [](const json& v) { return v.is_number(); }))
                    b.color = c;
                else e.Fail("color", "expected [r, g, b] or [r, g, b, a]");
            }
            if (!e.ok()) return;
            // `at` is the point the prop stands on, so the centre is raised by half the height: a
            // table 0.75 high at y 0 is centred at 0.375.
            b.centre = {at[0], at[1] + b.size[1] / 2, at[2]};
            Emit(b, p);
            if (kind == "table") {
                // A food-court table comes with a bench along each long side.
                double r = b.yaw * std::numbers::pi / 180.0, off = b.size[2] / 2 + 0.45;
                for (double side : {-1.0, 1.0}) {
                    // Sine and cosine turn the table's local z axis by its yaw: at 0 the benches
                    // sit along z, at 90 along x. They share the table's layer, width and yaw, but
                    // not its material or colour.
                    Box bench{b.name + " Bench", b.layer, "crate",
                              {at[0] + side * off * std::sin(r), at[1] + 0.225, at[2] + side * off * std::cos(r)},
                              {b.size[0], 0.45, 0.4}, b.yaw};
                    Emit(bench, p);
                }
            }
        });
    }

private:
    // Runs `f` on each element with its JSON pointer and its index, which the callers use for
    // default names such as "Wall 0". A value that is not an array is reported once and nothing is
    // run.
    template <class F> void ForEach(const json& list, const std::string& ptr, F&& f) {
        if (!list.is_array()) {
            ctx_.Error(ptr, "expected an array");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) f(list[i], JsonPointerAppend(ptr, i), i);
    }

    LoadContext& ctx_;
    // Owned by ExpandGreybox, which may still clear it after the last piece is added.
    std::vector<GreyboxPiece>& out_;
};
} // namespace

std::vector<GreyboxPiece> ExpandGreybox(const json& block, LoadContext& ctx, const std::string& ptr) {
    std::vector<GreyboxPiece> out;
    // The context may already hold errors from earlier loading, so only growth past this count is
    // blamed on this block.
    size_t before = ctx.errors.size();
    Entry e(block, ctx, ptr, {"name", "floors", "ceilings", "walls", "rooms", "stairs", "props"});
    // Read only to check that it is a non-empty text; the value is dropped.
    if (e.Has("name")) e.Str("name", "");
    if (!e.ok()) return out;
    Expander x(ctx, out);
    // The order of these calls fixes the order of the pieces. A failure in one list does not keep
    // the later ones from being checked.
    if (e.Has("floors")) x.Slabs(e.Raw("floors"), e.At("floors"), false);
    if (e.Has("ceilings")) x.Slabs(e.Raw("ceilings"), e.At("ceilings"), true);
    if (e.Has("rooms")) x.Rooms(e.Raw("rooms"), e.At("rooms"));
    if (e.Has("walls")) x.Walls(e.Raw("walls"), e.At("walls"));
    if (e.Has("stairs")) x.Stairs(e.Raw("stairs"), e.At("stairs"));
    if (e.Has("props")) x.Props(e.Raw("props"), e.At("props"));
    // All or nothing: one bad entry discards the pieces of the good ones too, so a half-built map
    // is never returned.
    if (ctx.errors.size() != before) out.clear();
    return out;
}

} // namespace kestrel
