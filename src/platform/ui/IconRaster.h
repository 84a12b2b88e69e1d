#pragma once
// Coverage of icon shapes on a pixel grid, by supersampling: simple, exact enough for flat icons,
// and the same on every machine.
#include <vector>

#include "platform/ui/IconSet.h"

namespace kestrel {

/// Whether the unit-box point `p` lies in `shape` (erase or not).
bool IconShapeContains(const IconShape& shape, Vec2 p);

/// Draws `shapes` in order into a `cell` x `cell` buffer of premultiplied RGBA floats (rows from the
/// top), each pixel judged at `samples` x `samples` points.
void RasterIcon(const IconShapes& shapes, int cell, int samples, std::vector<float>& premultiplied);

} // namespace kestrel
