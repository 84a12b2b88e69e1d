#pragma once
// The menu scene's stand-in until the front end lands: a button that starts a map offline. It writes
// the launch keys the game scene reads and loads the game scene; the command line's `--map` writes
// the same keys.
#include <cstdint>

#include "platform/core/Component.h"

namespace kestrel {

class ProfileStore;
template <class T> class TypeInfo;

class ManagerMenu final : public Component {
public:
    /// Level index of the map the button starts.
    int32_t levelindex = 0;
    /// 0 day, 1 night.
    int32_t nightmode = 0;

    /// Writes the launch keys and loads the game scene.
    void Play();

    /// The keys of an offline mission on `levelindex`: offline, that map, that time of day, no quick play.
    static void WriteLaunchKeys(ProfileStore& profile, int32_t levelindex, int32_t nightmode);
    /// Build index of the game scene.
    static constexpr int kGameScene = 1;

    static void Reflect(TypeInfo<ManagerMenu>& t);
};

} // namespace kestrel
