/*
 * Looks up heads-up objects by tag and hands back the text or image on them, passing null on when
 * the object is not found. ShowNumber then fills such a text.
 */
#include "common/HudTags.h"

#include <charconv>

#include "platform/core/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {

GameObject* FindHudObject(World& world, std::string_view tag) {
    return world.FindWithTag(tag);
}

UiText* FindHudText(World& world, std::string_view tag) {
    GameObject* go = FindHudObject(world, tag);
    return go ? go->GetComponent<UiText>() : nullptr;
}

UiImage* FindHudImage(World& world, std::string_view tag) {
    GameObject* go = FindHudObject(world, tag);
    return go ? go->GetComponent<UiImage>() : nullptr;
}

void ShowNumber(UiText& text, int32_t value) {
    // The longest value, "-2147483648", takes 11 characters. to_chars adds no terminator, so the
    // length comes from its end pointer.
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return;
    const std::string_view digits(buffer, static_cast<size_t>(end - buffer));
    if (text.text != digits) text.text.assign(digits);
}

} // namespace kestrel
