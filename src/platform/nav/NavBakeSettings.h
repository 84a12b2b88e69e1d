#pragma once
// How a navigation mesh is voxelised. Part of the cache key: change any field and the mesh is rebaked.

namespace kestrel {

struct NavBakeSettings {
    /// Agent radius, metres: walkable space is shrunk by this much away from walls.
    float agentRadius = 0.4f;
    /// Agent height, metres: spaces with less headroom are not walkable.
    float agentHeight = 1.8f;
    /// Highest step an agent walks up, metres.
    float maxClimb = 0.4f;
    /// Steepest walkable slope, degrees.
    float maxSlope = 45.0f;
    /// Voxel width and depth, metres. Smaller follows walls more closely and bakes slower.
    float cellSize = 0.2f;
    /// Voxel height, metres.
    float cellHeight = 0.1f;
    /// Tile width in cells; big maps are baked as a grid of tiles of this size.
    int tileSize = 128;
    /// Islands of walkable area smaller than this are dropped, square metres.
    float minRegionArea = 1.0f;
    /// Longest polygon edge along a wall, metres (0 = unlimited).
    float maxEdgeLength = 12.0f;
    /// How far a simplified wall outline may stray from the voxels, metres.
    float maxEdgeError = 0.26f;

    bool operator==(const NavBakeSettings&) const = default;
};

} // namespace kestrel
