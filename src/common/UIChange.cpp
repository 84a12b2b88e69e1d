/*
 * Swaps two panels through references resolved separately, so a missing panel does not stop the
 * other from being switched.
 */
#include "common/UIChange.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void UIChange::Reflect(TypeInfo<UIChange>& t) {
    t.field("OldUI", &UIChange::OldUI);
    t.field("NewUI", &UIChange::NewUI);
    t.invokable("UIchange", &UIChange::UIchange);
}

void UIChange::UIchange() {
    if (GameObject* old = OldUI.get()) old->SetActive(false);
    if (GameObject* next = NewUI.get()) next->SetActive(true);
}

} // namespace kestrel
