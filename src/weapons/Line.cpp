/*
 * Sets a line's two ends once, at start: point 0 at this object, point 1 at another; if either
 * reference is missing, neither is set.
 */
#include "weapons/Line.h"

#include "platform/core/Reflect.h"
#include "weapons/LineRendererStandIn.h"

namespace kestrel {

void Line::Reflect(TypeInfo<Line>& t) {
    t.field("linerend1", &Line::linerend1);
    t.field("linerend2", &Line::linerend2);
}

void Line::Start() {
    LineRendererStandIn* line = linerend1.get();
    GameObject* end = linerend2.get();
    if (!line || !end) return;
    line->SetPosition(0, transform().position());
    line->SetPosition(1, end->transform().position());
}

} // namespace kestrel
