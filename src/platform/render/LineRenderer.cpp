/*
 * Exposes a line's points and style to data and adds the line to the frame being collected.
 * World-space points are handed over as they are, while local ones are first moved by the object's
 * matrix; only points are transformed, so widths stay in metres under a scaled object.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/render/RenderFrame.h"

namespace kestrel {

void LineRenderer::Reflect(TypeInfo<LineRenderer>& t) {
    t.field("positions", &LineRenderer::positions);
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("startWidth", &LineRenderer::startWidth).doc("metres");
    t.field("endWidth", &LineRenderer::endWidth).doc("metres");
    t.field("startColor", &LineRenderer::startColor);
    t.field("endColor", &LineRenderer::endColor);
    t.field("loop", &LineRenderer::loop);
    t.field("additive", &LineRenderer::additive);
}

void LineRenderer::Collect(RenderContext& ctx) {
    if (positions.size() < 2) return;
    LineItem style;
    style.startWidth = startWidth;
    style.endWidth = endWidth;
    style.startColor = startColor;
    style.endColor = endColor;
    style.loop = loop;
    style.blend = additive ? BlendMode::Additive : BlendMode::Transparent;
    style.layer = uint32_t(gameObject().layer());
    if (useWorldSpace) {
        ctx.frame.AddLine(positions, style);
        return;
    }
    const Matrix4 m = ctx.WorldMatrix(*this);
    // Taken before the points are pushed, because the line refers to its points by range: with 10
    // points already there and 3 positions, it stores firstPoint 10 and pointCount 3.
    const size_t first = ctx.frame.linePoints.size();
    for (const Vec3& p : positions) ctx.frame.linePoints.push_back(m.MultiplyPoint3x4(p));
    style.firstPoint = uint32_t(first);
    style.pointCount = uint32_t(positions.size());
    ctx.frame.lines.push_back(style);
}

} // namespace kestrel
