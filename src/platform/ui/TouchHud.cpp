/*
 * Publishes the component's fields and commands to reflection by name, and hides or restores the
 * desktop pieces as the touch controls come and go.
 */
#include "platform/ui/TouchHud.h"

#include "platform/core/Reflect.h"
#include "platform/core/RefHelpers.h"

namespace kestrel {

void TouchHud::Reflect(TypeInfo<TouchHud>& t) {
    t.field("visible", &TouchHud::visible).doc("show the touch controls in this scene");
    t.field("followDevice", &TouchHud::followDevice).doc("show them as the device decides, not by visible");
    t.field("hiddenWhileShown", &TouchHud::hiddenWhileShown).doc("desktop pieces the touch controls replace");
    t.field("editing", &TouchHud::editing).doc("the layout editor is open");
    t.field("opacity", &TouchHud::opacity).doc("0 invisible .. 1 as designed");
    t.invokable("SetVisible", &TouchHud::SetVisible);
    t.invokable("SetOpacity", &TouchHud::SetOpacity);
    t.invokable("EditLayout", &TouchHud::EditLayout);
    t.invokable("SaveLayout", &TouchHud::SaveLayout);
    t.invokable("ResetLayout", &TouchHud::ResetLayout);
}

// The early return makes a call in every frame cheap and touches the pieces only on a change.
// Since shown_ starts false, a first call with false leaves them as the scene set them.
void TouchHud::SetShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    for (const Ref<GameObject>& piece : hiddenWhileShown) Show(piece, !shown);
}

} // namespace kestrel
