// The touch-control layout: captured once per profile, loaded into the settings' rectangles, copied
// onto the game scene's touch controls one frame later, and edited by picking, dragging and scaling.
#include <algorithm>
#include <optional>
#include <string_view>

#include "common/ProfileKeys.h"
#include "frontend/Settings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/TouchLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiService.h"

namespace kestrel {
namespace k = profile_keys;

namespace {

/// A scale the editor keeps a control within: smaller cannot be hit, larger covers the view.
float EditableScale(float s) { return std::clamp(s, TouchLayout::kMinScale, TouchLayout::kMaxScale); }

bool Has(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }

} // namespace

std::string Settings::BuildLayout(std::string start) const {
    for (const Ref<RectTransform>& ref : UI) {
        const RectTransform* rt = ref.get();
        HudControlLayout c = rt ? HudControlLayout{rt->anchoredPosition.x, rt->anchoredPosition.y, rt->scale.x}
                                : HudControlLayout{0.0f, 0.0f, 1.0f};
        AppendHudControl(start, c);
    }
    return start;
}

std::vector<HudControlLayout> Settings::ResolveLayout(const std::string& text, const std::string& fallback,
                                                      const std::vector<HudControlLayout>& design) {
    const auto stored = ReadHudLayout(text);
    const auto captured = ReadHudLayout(fallback);
    std::vector<HudControlLayout> out;
    for (size_t i = 0; i < design.size(); ++i) {
        if (i < stored.size() && stored[i]) out.push_back(*stored[i]);
        else if (i < captured.size() && captured[i]) out.push_back(*captured[i]);
        else out.push_back(design[i]);
    }
    return out;
}

void Settings::UpdateHUD() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    if (Menu) {
        if (profile->GetText(k::DefaultHUD1).empty()) {
            HUDLayoutString = BuildLayout(HUDLayoutString);
            profile->SetText(k::DefaultHUD1, HUDLayoutString);
            profile->SetText(k::HUDLayout1, HUDLayoutString);
        }
        CheckSensitivities(*profile);
    }
    LoadHUD();
    if (!Menu) InvokeNextFrame("CallHUDINI");
}

void Settings::LoadHUD() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    HUDLayoutString = profile->GetText(k::HUDLayout1);
    // A text cut short or with a part that does not read takes, for those controls only, the layout
    // captured at the first run and then the designed one: never a control shrunk to nothing.
    const std::vector<HudControlLayout> layout = ResolveLayout(HUDLayoutString, profile->GetText(k::DefaultHUD1), design_);
    for (size_t i = 0; i < UI.size() && i < layout.size(); ++i) {
        RectTransform* rt = UI[i].get();
        if (!rt) continue;
        rt->anchoredPosition = {layout[i].x, layout[i].y};
        const float s = EditableScale(layout[i].scale);
        rt->scale = {s, s};
    }
}

void Settings::CallHUDINI() {
    // The same name tests for every placeholder, in this order: a name holding two words ends at the later.
    auto target = [this](std::string_view name) {
        RectTransform* to = nullptr;
        if (Has(name, "Jump") || Has(name, "Grapple")) to = Grapple.get();
        if (Has(name, "Attack")) to = Attack.get();
        if (Has(name, "LeanL")) to = LeanL.get();
        if (Has(name, "LeanR")) to = LeanR.get();
        if (Has(name, "Aim")) to = Aim.get();
        if (Has(name, "Reload")) to = Reload.get();
        if (Has(name, "Ability1")) to = Ability1.get();
        if (Has(name, "Ability2")) to = Ability2.get();
        if (Has(name, "JoystickMove")) to = JoystickMove.get();
        if (Has(name, "Knife")) to = Knife.get();
        if (Has(name, "Extract")) to = Extract.get();
        if (Has(name, "Pause")) to = Pause.get();
        if (Has(name, "Team")) to = Team.get();
        return to;
    };
    if (auto* ui = world().GetService<UiService>()) {
        TouchLayout& layout = ui->touchLayout();
        for (size_t i = 0; i < layout.size(); ++i) {
            const RectTransform* to = target(layout.name(i));
            if (!to) continue;
            TouchPlacement& p = layout.placement(i);
            p.anchor = to->anchorMin;
            p.anchoredPosition = to->anchoredPosition;
            p.scale = EditableScale(to->scale.x);
        }
    }
    for (const Ref<RectTransform>& ref : r) {
        RectTransform* placeholder = ref.get();
        const RectTransform* to = placeholder ? target(placeholder->gameObject().name) : nullptr;
        if (!to) continue;
        placeholder->anchoredPosition = to->anchoredPosition;
        placeholder->scale = to->scale;
    }
}

void Settings::PressButton(RectTransform* control) {
    for (const Ref<RectTransform>& ref : UI)
        if (RectTransform* rt = ref.get())
            if (auto* img = rt->GetComponent<UiImage>()) img->raycastTarget = true;
    currentObject = control;
    // The picked control lets the pointer through, so a drag that starts on it is not taken by it.
    if (control)
        if (auto* img = control->GetComponent<UiImage>()) img->raycastTarget = false;
    lastPointer_ = world().input().mousePosition();
}

void Settings::PressedJoystick() { PressButton(JoystickMove.get()); }
void Settings::PressedAttack() { PressButton(Attack.get()); }
void Settings::PressedJump() { PressButton(Grapple.get()); }
void Settings::PressedReload() { PressButton(Reload.get()); }
void Settings::PressedLeanL() { PressButton(LeanL.get()); }
void Settings::PressedLeanR() { PressButton(LeanR.get()); }
void Settings::PressedAim() { PressButton(Aim.get()); }
void Settings::PressedAbility1() { PressButton(Ability1.get()); }
void Settings::PressedAbility2() { PressButton(Ability2.get()); }
void Settings::PressedExtract() { PressButton(Extract.get()); }
void Settings::PressedKnife() { PressButton(Knife.get()); }
void Settings::PressedPause() { PressButton(Pause.get()); }
void Settings::PressedTeam() { PressButton(Team.get()); }

void Settings::MoveSelected() {
    RectTransform* rt = currentObject.get();
    if (!rt) return;
    const InputState& in = world().input();
    // The pointer axes carry a finger's or a held mouse's travel; a free desktop cursor does not feed
    // them, so its travel while the button is held moves the control as well, in canvas units.
    Vec2 move{in.GetAxis("Mouse X") * MoveSpeed, in.GetAxis("Mouse Y") * MoveSpeed};
    const Vec2 pointer = in.mousePosition();
    if (in.GetKey(KeyCode::Mouse0) && !in.GetKeyDown(KeyCode::Mouse0)) {
        const Canvas* canvas = rt->canvas();
        const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
        move += (pointer - lastPointer_) / scale;
    }
    lastPointer_ = pointer;
    rt->anchoredPosition += move;
    if (RectTransform* frame = SelectionUI.get()) {
        frame->anchorMin = rt->anchorMin;
        frame->anchorMax = rt->anchorMax;
        frame->anchoredPosition = rt->anchoredPosition;
        frame->sizeDelta = rt->sizeDelta + Vec2{24, 24}; // a rim around the control, canvas units
        frame->scale = rt->scale;
        frame->gameObject().SetActive(true);
    }
    float grow = 0.0f;
    if (in.GetKeyDown(KeyCode::R)) grow += 0.1f;
    if (in.GetKeyDown(KeyCode::E)) grow -= 0.1f;
    if (grow != 0.0f) {
        const float s = EditableScale(rt->scale.x + grow);
        rt->scale = {s, s};
    }
}

void Settings::SaveHUD() {
    PressButton(nullptr);
    if (RectTransform* frame = SelectionUI.get()) frame->gameObject().SetActive(false);
    HUDLayoutString = BuildLayout({});
    if (ProfileStore* profile = Profile()) profile->SetText(k::HUDLayout1, HUDLayoutString);
    // In a mission the controls take the saved layout at once.
    if (!Menu) CallHUDINI();
}

void Settings::ResetHud() {
    for (size_t i = 0; i < UI.size() && i < design_.size(); ++i) {
        RectTransform* rt = UI[i].get();
        if (!rt) continue;
        rt->anchoredPosition = {design_[i].x, design_[i].y};
        rt->scale = {design_[i].scale, design_[i].scale};
    }
}

void Settings::ToggleEditor() {
    GameObject* panel = EditorPanel.get();
    if (!panel) return;
    const bool open = !panel->activeSelf();
    panel->SetActive(open);
    TouchHud* hud = UITouch.get() ? UITouch->GetComponent<TouchHud>() : nullptr;
    if (hud) hud->editing = open;
    auto* input = world().GetService<InputService>();
    if (open) {
        // The pointer is needed free to pick and drag; the look gets it back when the editor closes.
        LoadHUD();
        if (input) {
            editorWasPlaying_ = input->devices().cursor().playing();
            input->devices().cursor().SetPlaying(false);
        }
    } else {
        PressButton(nullptr);
        if (RectTransform* frame = SelectionUI.get()) frame->gameObject().SetActive(false);
        if (input && editorWasPlaying_) input->devices().cursor().SetPlaying(true);
    }
}

} // namespace kestrel
