#pragma once
// The heads-up pieces the game finds by tag rather than by reference: the health readout, the overlay
// animator, the crosshair, the magazine count and the full-screen scope image. Each is looked up once
// by whoever shows it (the operator, the gun, the mission controller) and then held.
#include <cstdint>
#include <string_view>

namespace kestrel {

class GameObject;
class UiImage;
class UiText;
class World;

namespace hud_tags {
inline constexpr std::string_view Health = "canvas_hp";
inline constexpr std::string_view Anim = "canvas_anim";
inline constexpr std::string_view Crosshair = "canvas_crosshair";
inline constexpr std::string_view Magazines = "canvas_mag";
inline constexpr std::string_view Scope = "canvas_scope";
} // namespace hud_tags

/// The active object with that tag, or null.
GameObject* FindHudObject(World& world, std::string_view tag);
/// The text on the object with that tag, or null when there is no such object or it has no text.
UiText* FindHudText(World& world, std::string_view tag);
/// The image on the object with that tag, or null.
UiImage* FindHudImage(World& world, std::string_view tag);
/// Shows a whole number as decimal text ("100", "-3"). Rewrites the text only when the number
/// changed, and reuses its storage, so a readout updated every frame allocates nothing.
void ShowNumber(UiText& text, int32_t value);

} // namespace kestrel
