#pragma once
// What the mission controller's files share: its fixed names and small reads of the services.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/RefHelpers.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"
#include "platform/render/TextMesh.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"

namespace kestrel::mission_detail {

/// Build index of the menu scene.
inline constexpr int kMenuScene = 0;
/// Room custom properties naming the map and the time of day.
inline constexpr const char* kRoomIndexKey = "roomIndex";
inline constexpr const char* kNightKey = "night";

inline ProfileStore* Profile(World& world) {
    auto* service = world.GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

inline int32_t ProfileInt(World& world, std::string_view key) {
    ProfileStore* store = Profile(world);
    return store ? store->GetInt(key) : 0;
}

inline void AddToProfile(World& world, std::string_view key, int32_t amount) {
    if (ProfileStore* store = Profile(world)) store->SetInt(key, store->GetInt(key) + amount);
}

inline net::RoomClient* Rooms(World& world) {
    auto* service = world.GetService<net::RoomService>();
    return service ? &service->client() : nullptr;
}

/// Sets a sign's text; the same text again changes (and allocates) nothing, as the signs are set every frame.
inline void SetLabel(const Ref<TextMesh>& label, std::string_view text) {
    if (TextMesh* t = label.get(); t && t->text != text) t->text = text;
}

/// The ratio the extract offer and the rank read, in single precision. A zero denominator gives
/// what the division would: infinity above a positive numerator, not-a-number at 0/0.
inline float ObjectiveRatio(int32_t numerator, int32_t denominator) {
    if (denominator == 0) {
        if (numerator > 0) return std::numeric_limits<float>::infinity();
        if (numerator < 0) return -std::numeric_limits<float>::infinity();
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

} // namespace kestrel::mission_detail
