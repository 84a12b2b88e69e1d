/*
 * Shows and hides the sight dots by number, starting with all three hidden. EnableDot hides
 * nothing itself, so a change of sight needs DisableDot first, or the old dot stays beside the new
 * one.
 */
#include "common/CanvasHolder.h"

#include "platform/core/RefHelpers.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void CanvasHolder::Reflect(TypeInfo<CanvasHolder>& t) {
    t.field("AcogDot", &CanvasHolder::AcogDot);
    t.field("RDSDot", &CanvasHolder::RDSDot);
    t.field("HoloDot", &CanvasHolder::HoloDot);
    t.invokable("EnableDot", &CanvasHolder::EnableDot);
    t.invokable("DisableDot", &CanvasHolder::DisableDot);
}

void CanvasHolder::Awake() {
    DisableDot();
}

void CanvasHolder::EnableDot(int32_t i) {
    switch (i) {
    case 1:
        Show(AcogDot, true);
        break;
    case 2:
        Show(RDSDot, true);
        break;
    case 3:
        Show(HoloDot, true);
        break;
    // A number such as 0 or 4 leaves all dots unchanged.
    default:
        break;
    }
}

void CanvasHolder::DisableDot() {
    Show(AcogDot, false);
    Show(RDSDot, false);
    Show(HoloDot, false);
}

} // namespace kestrel
