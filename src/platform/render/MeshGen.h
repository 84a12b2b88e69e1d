#pragma once
// Greybox primitives. Every generator centres its shape on the origin (the extrusion stands on it),
// gives flat faces hard normals so surfaces read clearly under one light, and winds triangles
// clockwise seen from the front, as the left-handed world expects.
#include <span>

#include "platform/render/MeshData.h"

namespace kestrel::meshgen {

/// Axis-aligned box of `size` metres; uvs run 0..1 across each face.
MeshData Box(const Vec3& size = Vec3::One());
/// UV sphere; `segments` around (at least 3) and `rings` pole to pole (at least 2).
MeshData Sphere(float radius = 0.5f, int segments = 24, int rings = 12);
/// Upright capsule (along y) of total `height` metres; the height is at least the diameter.
MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 6);
/// Upright cylinder (along y) with flat caps.
MeshData Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Horizontal plane facing up, `width` along x and `depth` along z.
MeshData Plane(float width = 10.0f, float depth = 10.0f);
/// Upright quad in the xy plane facing -z, toward a camera that looks along +z at it.
MeshData Quad(float width = 1.0f, float height = 1.0f);
/// Prism standing on the xz plane: `outline` gives (x, z) corners in either winding, concave allowed;
/// it is extruded up by `height`. Fewer than three corners or a zero-area outline gives an empty mesh.
MeshData ExtrudedPolygon(std::span<const Vec2> outline, float height);

/// Triangulates a simple polygon (x, y corners, either winding) by ear clipping; indices into `polygon`
/// listed counter-clockwise in its own plane. Empty when the polygon is degenerate.
std::vector<uint32_t> Triangulate(std::span<const Vec2> polygon);

} // namespace kestrel::meshgen
