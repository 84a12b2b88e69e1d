/*
 * Writes the progress of a sound check into a text label, and rewrites it only when the played
 * count or the finished state differs from what was last shown.
 */
#include "platform/ui/SoundCheckBoard.h"

#include <fmt/format.h>

#include "platform/audio/SoundCheck.h"
#include "platform/core/Reflect.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void SoundCheckBoard::Reflect(TypeInfo<SoundCheckBoard>& t) {
    t.field("check", &SoundCheckBoard::check);
    t.field("label", &SoundCheckBoard::label);
}

void SoundCheckBoard::Update() {
    const SoundCheck* c = check.get();
    UiText* text = label.get();
    if (!c || !text) return;
    // shown_ starts at -1, so the first pass with both references set writes the label even at
    // zero clips. The finished state is compared separately because it can change while the count
    // stays the same.
    if (c->played() == shown_ && c->finished() == shownDone_) return;
    shown_ = c->played();
    shownDone_ = c->finished();
    if (c->finished()) text->text = fmt::format("Sound check: done, {} clips played.", c->played());
    else if (c->played() == 0) text->text = "Sound check: starting...";
    else
        text->text = fmt::format("Sound check: playing {} ({} of {})\nThe speaker stands to your right.", c->current(),
                                 c->played(), c->total());
}

} // namespace kestrel
