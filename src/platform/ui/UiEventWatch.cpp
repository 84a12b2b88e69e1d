#include "platform/ui/UiEventWatch.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void UiEventWatch::Scan(World& world, bool log) {
    if (!world.events().on()) return;
    ++scan_;
    world.VisitObjects([&](GameObject& go) {
        if (!go.GetComponent<RectTransform>() && !go.GetComponent<Canvas>()) return;
        const auto [it, fresh] = seen_.try_emplace(go.creationId());
        Seen& s = it->second;
        s.scan = scan_;
        // A scene load only adds its own objects; the others keep what the next frame compares with.
        if (!log && !fresh) return;
        const UiText* label = go.GetComponent<UiText>();
        // A withheld label is hidden with the text it had, so its reveal reports it and its text.
        const bool withheld = label && label->withheld;
        const bool shown = go.activeInHierarchy() && !withheld;
        std::string text;
        if (withheld) text = s.text;
        else if (label) text = label->text;
        else if (const InputField* f = go.GetComponent<InputField>()) text = f->text;
        // Between scans an object that is new stands for one that was hidden: a spawned pop-up is shown.
        s.changed = fresh ? (shown && log) : shown != s.shown;
        bool parentChanged = false;
        if (Transform* parent = go.transform().parent())
            if (auto p = seen_.find(parent->gameObject().creationId()); p != seen_.end())
                parentChanged = p->second.scan == scan_ && p->second.changed;
        if (log && s.changed && !parentChanged)
            world.events().Emit(world.time().time(), shown ? "ui_shown" : "ui_hidden", {{"object", go.name}});
        // A changed flag passes down, so the children of a panel that came or went stay quiet.
        if (parentChanged) s.changed = true;
        if (log && text != s.text && (!fresh || !text.empty()))
            world.events().Emit(world.time().time(), "ui_text", {{"object", go.name}, {"text", text}});
        s.shown = shown;
        s.text = std::move(text);
    });
    std::erase_if(seen_, [&](const auto& entry) { return entry.second.scan != scan_; });
}

} // namespace kestrel
