/*
 * Polls the operator's lean each frame and touches the label only when the side changes, setting
 * its visibility, words, alignment and position together.
 */
#include "player/LeanIndicator.h"

#include "platform/core/Reflect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiText.h"
#include "player/Player.h"

namespace kestrel {

void LeanIndicator::Reflect(TypeInfo<LeanIndicator>& t) {
    t.field("player", &LeanIndicator::player);
    t.field("label", &LeanIndicator::label);
    t.field("leftText", &LeanIndicator::leftText);
    t.field("rightText", &LeanIndicator::rightText);
    t.field("sideOffset", &LeanIndicator::sideOffset).doc("canvas units off the centre line");
}

void LeanIndicator::Start() {
    if (!player) player = GetComponentInParent<Player>();
}

void LeanIndicator::Update() {
    const Player* p = player.get();
    // No operator, or a downed one, counts as upright, and left wins if both flags are set.
    const int side = !p || p->Downed ? 0 : p->lean_left ? -1 : p->lean_right ? 1 : 0;
    if (side != shown_) Show(side);
}

void LeanIndicator::Show(int side) {
    shown_ = side;
    UiText* text = label.get();
    if (!text) return;
    GameObject& go = text->gameObject();
    go.SetActive(side != 0);
    if (side == 0) return;
    text->text = side < 0 ? leftText : rightText;
    // The text is aligned toward the screen centre, so it starts or ends at the box's near edge
    // whatever its length.
    text->alignment = side < 0 ? TextAlign::Right : TextAlign::Left;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        // The box's near edge sits the offset away from the centre, so the words lean the same way.
        const float half = rt->sizeDelta.x * 0.5f;
        // With an offset of 160 and a box 300 wide, a right lean gives 310 and a left lean -310.
        rt->anchoredPosition.x = static_cast<float>(side) * (sideOffset + half);
    }
}

} // namespace kestrel
