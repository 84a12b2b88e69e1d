#include "platform/ui/TouchHud.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void TouchHud::Reflect(TypeInfo<TouchHud>& t) {
    t.field("visible", &TouchHud::visible, true).doc("show the touch controls in this scene");
    t.field("editing", &TouchHud::editing, false).doc("the layout editor is open");
    t.field("opacity", &TouchHud::opacity, 1.0f).doc("0 invisible .. 1 as designed");
    t.invokable("SetVisible", &TouchHud::SetVisible);
    t.invokable("SetOpacity", &TouchHud::SetOpacity);
    t.invokable("EditLayout", &TouchHud::EditLayout);
    t.invokable("SaveLayout", &TouchHud::SaveLayout);
    t.invokable("ResetLayout", &TouchHud::ResetLayout);
}

} // namespace kestrel
