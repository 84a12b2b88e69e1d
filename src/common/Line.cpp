/*
 * Sets a line's two ends once in Start, so later movement of either object is not followed.
 */
#include "common/Line.h"

#include "platform/core/Reflect.h"
#include "platform/render/LineRenderer.h"

namespace kestrel {

void Line::Reflect(TypeInfo<Line>& t) {
    t.field("linerend1", &Line::linerend1);
    t.field("linerend2", &Line::linerend2);
}

void Line::Start() {
    LineRenderer* line = linerend1.get();
    GameObject* end = linerend2.get();
    if (!line || !end) return;
    // Makes sure indices 0 and 1 exist before they are written; a longer line keeps its count.
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(0, transform().position());
    line->SetPosition(1, end->transform().position());
}

} // namespace kestrel
