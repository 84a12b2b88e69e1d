#pragma once
// Icons as data: each sprite name maps to a few flat shapes in a unit box, drawn in order. The game
// ships no image files; IconAtlas turns these into pixels at start-up.
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LoadContext.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"

namespace kestrel {

/// One shape of an icon, in the icon's unit box: x right, y down, (0, 0) the top-left corner.
struct IconShape {
    enum class Kind { Rect, Circle, Ring, Line, Polygon };
    Kind kind = Kind::Rect;
    /// Multiplied by the image's colour when drawn, so white shapes take the image's tint.
    Color color{1, 1, 1, 1};
    bool erase = false;             ///< cuts the shape out of what was drawn before instead of painting it
    Vec2 min, size;                 ///< Rect
    Vec2 center;                    ///< Circle, Ring
    Vec2 from, to;                  ///< Line ends (round caps)
    float radius = 0;               ///< Circle and Ring radius; Rect corner radius
    float width = 0;                ///< Ring and Line thickness
    float arcFrom = 0, arcTo = 360; ///< Ring: degrees clockwise from straight up
    std::vector<Vec2> points;       ///< Polygon corners (even-odd fill)
};

using IconShapes = std::vector<IconShape>;
/// Icons by sprite name.
using IconSet = std::map<std::string, IconShapes, std::less<>>;

/// Reads `{"icons": {"Name": [shape, ...], ...}}`. Every problem is reported through `ctx` with its
/// JSON pointer; on any problem nothing is returned.
std::optional<IconSet> ParseIcons(const nlohmann::json& j, LoadContext& ctx);

/// Where the game keeps its icons under a data folder.
std::filesystem::path IconFileOf(const std::filesystem::path& dataRoot);
/// Reads and parses an icon file; `errors` gets every problem (and then nothing is returned).
std::optional<IconSet> LoadIconFile(const std::filesystem::path& file, std::vector<DataError>& errors);
/// The problems of a data folder's icon file (none when the folder has no icons).
std::vector<DataError> CheckIconData(const std::filesystem::path& dataRoot);

} // namespace kestrel
