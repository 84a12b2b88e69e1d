#pragma once
// Small scenes for the navigation tests, all on a 20 x 20 m floor whose top is at y = 0.
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshBuilder.h"

namespace kestrel::test {

/// The bake settings the tests use: tiles small enough that the floor spans several of them, so paths
/// and agents cross tile seams.
inline NavBakeSettings TestNavSettings() {
    NavBakeSettings s;
    s.tileSize = 48;
    return s;
}

/// Recast rounds surfaces up to whole voxels, so mesh heights sit up to one cell height above the floor.
inline constexpr float kMeshHeightSlack = 0.11f;

inline NavGeometry FloorGeometry() {
    NavGeometry g;
    g.AddBox({0, -0.1f, 0}, {10, 0.1f, 10});
    return g;
}

/// A wall 12 m long across the middle of the floor, at x = 0 from z = -6 to z = 6, 2 m tall.
inline constexpr float kWallHalfLength = 6.0f;
inline constexpr float kWallHalfThickness = 0.25f;
inline NavGeometry WallGeometry() {
    NavGeometry g = FloorGeometry();
    g.AddBox({0, 1, 0}, {kWallHalfThickness, 1, kWallHalfLength});
    return g;
}

inline NavMesh BakeOrDie(const NavGeometry& g, const std::string& name = "test") {
    NavResult<NavMesh> r = NavMeshBuilder::Bake(g, TestNavSettings(), {name, {}});
    if (!r) {
        log::Error("{}", r.Error());
        std::abort();
    }
    return std::move(r.Value());
}

/// Collects the log's warnings while alive.
class WarningLog {
public:
    WarningLog() {
        id_ = log::AddObserver([this](log::Level level, std::string_view text) {
            if (level == log::Level::Warning) lines.emplace_back(text);
        });
    }
    ~WarningLog() { log::RemoveObserver(id_); }
    bool Mentions(std::string_view text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

} // namespace kestrel::test
