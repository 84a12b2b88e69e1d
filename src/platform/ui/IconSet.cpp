/*
 * Reads icon descriptions from JSON into IconSet and gathers every problem found along the way,
 * instead of stopping at the first. LoadIconFile reads the file and hands the document to
 * ParseIcons, which runs one ShapeReader per shape; all of them report into the same LoadContext.
 * Success is judged by whether that context gained errors, so a single bad field withholds the
 * whole set. CheckIconData takes the same path but keeps only the errors.
 */
#include "platform/ui/IconSet.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Resources.h"

namespace kestrel {
namespace {

using nlohmann::json;

/// Reads one icon's shapes; false after reporting every problem found.
class ShapeReader {
public:
    // The JSON value and the context are held by reference and must outlive the reader; the
    // pointer is the shape's own place in the document, to which field names are appended for
    // messages.
    ShapeReader(const json& j, LoadContext& ctx, std::string pointer)
        : j_(j), ctx_(ctx), ptr_(std::move(pointer)) {}

    bool Read(IconShape& s) {
        if (!j_.is_object()) return Fail(ptr_, "expected a shape object");
        auto kind = j_.find("shape");
        if (kind == j_.end() || !kind->is_string())
            return Fail(JsonPointerAppend(ptr_, "shape"),
                        "expected one of rect, circle, ring, line, polygon");
        const std::string& k = kind->get_ref<const std::string&>();
        if (k == "rect") {
            s.kind = IconShape::Kind::Rect;
            // Checked for each kind against its own fields, so a field that is valid elsewhere,
            // such as "width" on a circle, is still reported.
            Allow(k, {"min", "size", "radius"});
            Point("min", s.min, true);
            Point("size", s.size, true);
            Length("radius", s.radius, false);
            // Looked at only while nothing has failed, so a missing or malformed size is not
            // reported a second time as being too small.
            if (ok_ && (s.size.x <= 0 || s.size.y <= 0))
                Fail(JsonPointerAppend(ptr_, "size"), "must be above 0");
        } else if (k == "circle") {
            s.kind = IconShape::Kind::Circle;
            Allow(k, {"center", "radius"});
            Point("center", s.center, true);
            Length("radius", s.radius, true);
        } else if (k == "ring") {
            s.kind = IconShape::Kind::Ring;
            Allow(k, {"center", "radius", "width", "arc"});
            Point("center", s.center, true);
            Length("radius", s.radius, true);
            Length("width", s.width, true);
            if (j_.contains("arc")) {
                Vec2 arc;
                // The two values are degrees, so the check against the unit box is turned off.
                if (Point("arc", arc, true, false)) {
                    s.arcFrom = arc.x;
                    s.arcTo = arc.y;
                    // An arc across the top has to be written with an end past 360 or a start
                    // below 0: [350, 370] is accepted, while [350, 10] is refused. Equal angles
                    // are refused as well.
                    if (!(arc.y > arc.x))
                        Fail(JsonPointerAppend(ptr_, "arc"), "the end angle must come after the start");
                }
            }
        } else if (k == "line") {
            s.kind = IconShape::Kind::Line;
            Allow(k, {"from", "to", "width"});
            Point("from", s.from, true);
            Point("to", s.to, true);
            Length("width", s.width, true);
        } else if (k == "polygon") {
            s.kind = IconShape::Kind::Polygon;
            Allow(k, {"points"});
            Points(s.points);
        } else {
            return Fail(JsonPointerAppend(ptr_, "shape"),
                        "unknown shape \"" + k + "\" (expected rect, circle, ring, line or polygon)");
        }
        ColorField(s.color);
        if (auto e = j_.find("erase"); e != j_.end()) {
            if (e->is_boolean())
                s.erase = e->get<bool>();
            else
                Fail(JsonPointerAppend(ptr_, "erase"), "expected true or false");
        }
        return ok_;
    }

private:
    bool Fail(const std::string& pointer, std::string message) {
        // Clears the flag for good but lets the caller carry on, so that Read can report several
        // faults of one shape in a single pass. The constant false result lets helpers report and
        // return in one statement.
        ctx_.Error(pointer, std::move(message));
        ok_ = false;
        return false;
    }
    /// Unknown keys are mistakes (a typo would silently draw the wrong icon).
    void Allow(const std::string& kind, std::initializer_list<const char*> own) {
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            const std::string& key = it.key();
            bool known = key == "shape" || key == "color" || key == "erase";
            for (const char* o : own)
                known |= key == o;
            if (!known) Fail(JsonPointerAppend(ptr_, key), "unknown field \"" + key + "\" for a " + kind);
        }
    }
    static bool Finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
    /// A pair of numbers; coordinates stay near the box (a stray 100 is a typo, not a design).
    bool Point(const char* key, Vec2& out, bool required, bool inBox = true) {
        std::string p = JsonPointerAppend(ptr_, key);
        auto it = j_.find(key);
        // An absent optional field returns false without an error and leaves the default in place,
        // so false alone does not mean that the shape is bad.
        if (it == j_.end()) return required ? Fail(p, "missing") : false;
        if (!it->is_array() || it->size() != 2 || !Finite((*it)[0]) || !Finite((*it)[1]))
            return Fail(p, "expected two numbers");
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        if (inBox && (std::abs(out.x) > 2 || std::abs(out.y) > 2))
            return Fail(p, "lies far outside the unit box");
        return true;
    }
    bool Length(const char* key, float& out, bool required) {
        std::string p = JsonPointerAppend(ptr_, key);
        auto it = j_.find(key);
        if (it == j_.end()) return required ? Fail(p, "missing") : false;
        if (!Finite(*it)) return Fail(p, "expected a number");
        out = it->get<float>();
        // Zero is refused too: square corners are made by leaving out "radius", not by setting it
        // to 0.
        if (out <= 0 || out > 2) return Fail(p, "must be above 0 and at most 2");
        return true;
    }
    void Points(std::vector<Vec2>& out) {
        std::string p = JsonPointerAppend(ptr_, "points");
        auto it = j_.find("points");
        if (it == j_.end()) {
            Fail(p, "missing");
            return;
        }
        if (!it->is_array() || it->size() < 3) {
            Fail(p, "expected at least three points");
            return;
        }
        // Goes on after a bad corner so that each one is reported under its own index. A corner
        // too far out is still stored, which does no harm because the error makes ParseIcons drop
        // the set.
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            if (!v.is_array() || v.size() != 2 || !Finite(v[0]) || !Finite(v[1])) {
                Fail(JsonPointerAppend(p, i), "expected two numbers");
                continue;
            }
            Vec2 q{v[0].get<float>(), v[1].get<float>()};
            if (std::abs(q.x) > 2 || std::abs(q.y) > 2)
                Fail(JsonPointerAppend(p, i), "lies far outside the unit box");
            out.push_back(q);
        }
    }
    void ColorField(Color& out) {
        auto it = j_.find("color");
        if (it == j_.end()) return;
        std::string p = JsonPointerAppend(ptr_, "color");
        if (!it->is_array() || it->size() < 3 || it->size() > 4) {
            Fail(p, "expected [r, g, b] or [r, g, b, a] in 0..1");
            return;
        }
        // Alpha starts at 1, so [r, g, b] means opaque. The colour is copied out only once every
        // component has passed; a bad one leaves the shape's colour as it was.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < it->size(); ++i) {
            if (!Finite((*it)[i]) || (*it)[i].get<double>() < 0 || (*it)[i].get<double>() > 1) {
                Fail(JsonPointerAppend(p, i), "expected a number in 0..1");
                return;
            }
            c[i] = (*it)[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
    }

    const json& j_;
    LoadContext& ctx_;
    std::string ptr_;
    bool ok_ = true;
};

} // namespace

std::optional<IconSet> ParseIcons(const json& j, LoadContext& ctx) {
    // The caller's context may already hold errors from earlier work; comparing with this count
    // makes only the problems found here decide the result.
    const size_t before = ctx.errors.size();
    // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
    // so contains must come first. Without this object there is nothing more to check, hence the
    // early return.
    if (!j.is_object() || !j.contains("icons") || !j["icons"].is_object()) {
        ctx.Error("/icons", "expected an object of icons by sprite name");
        return std::nullopt;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "icons" && it.key() != "doc")
            ctx.Error(JsonPointerAppend("", it.key()), "unknown field");
    IconSet set;
    const json& icons = j["icons"];
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        const std::string ptr = JsonPointerAppend("/icons", it.key());
        if (it.key().empty()) {
            ctx.Error(ptr, "an icon needs a name");
            continue;
        }
        if (!it->is_array() || it->empty()) {
            ctx.Error(ptr, "expected a list of shapes");
            continue;
        }
        // Sized up front so that each reader fills its own slot and drawing order follows the
        // order in the file. The result of Read can be ignored, because any failure also shows in
        // the error count below.
        IconShapes shapes(it->size());
        for (size_t i = 0; i < it->size(); ++i)
            ShapeReader((*it)[i], ctx, JsonPointerAppend(ptr, i)).Read(shapes[i]);
        set.emplace(it.key(), std::move(shapes));
    }
    if (ctx.errors.size() != before) return std::nullopt;
    return set;
}

std::filesystem::path IconFileOf(const std::filesystem::path& dataRoot) {
    return dataRoot / "ui" / "icons.json";
}

std::optional<IconSet> LoadIconFile(const std::filesystem::path& file, std::vector<DataError>& errors) {
    std::string error;
    auto j = ReadJsonFile(file, error);
    // Strips the leading file name and the two characters after it from the message, since
    // DataError stores the file separately. The min keeps substr from throwing when the message is
    // shorter than that.
    if (!j) {
        // The reader names the file itself; the error already carries it.
        errors.push_back(
            {file.string(), "/", error.substr(std::min(error.size(), file.string().size() + 2))});
        return std::nullopt;
    }
    LoadContext ctx;
    ctx.file = file.string();
    auto set = ParseIcons(*j, ctx);
    // Appended rather than assigned, so problems the caller has already collected from other files
    // are kept.
    errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    return set;
}

std::vector<DataError> CheckIconData(const std::filesystem::path& dataRoot) {
    std::vector<DataError> errors;
    std::error_code ec;
    const auto file = IconFileOf(dataRoot);
    // The error_code overload does not throw; a path that cannot be examined counts as absent and
    // yields no problems.
    if (std::filesystem::exists(file, ec)) LoadIconFile(file, errors);
    return errors;
}

} // namespace kestrel
