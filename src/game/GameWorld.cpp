/*
 * The services of one world are built here from a single options struct, with an offline room
 * client and a local advertising backend standing in where the caller gave none.
 */
#include "game/GameWorld.h"

#include "common/WallClock.h"
#include "platform/ads/AdsService.h"
#include "platform/ads/LocalAdvertising.h"
#include "platform/anim/AnimationService.h"
#include "platform/core/World.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/StaticColliderSource.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiService.h"

namespace kestrel {

// Taken by value because the room client and the advertising platform are moved out of it and
// handed on.
void AddGameServices(World& w, GameServiceOptions options) {
    AttachInput(w, options.input);
    AttachUi(w);
    w.AddService<net::RoomService>(w, options.rooms ? std::move(options.rooms) : net::RoomClient::CreateOffline());
    w.AddService<PhysicsService>(w);
    NavigationOptions nav;
    nav.cacheDirectory = options.navCacheDirectory;
    w.AddService<Navigation>(nav).AdoptGeometrySource(std::make_unique<StaticColliderSource>());
    w.AddService<AnimationService>();
    AttachAudio(w, options.audio);
    // Without a profile the service is not added at all, so a lookup must allow for null.
    if (options.profile) w.AddService<ProfileStoreService>(*options.profile);
    w.AddService<WallClock>(options.clockOffset);
    w.AddService<ads::AdsService>(options.ads ? std::move(options.ads) : std::make_unique<ads::LocalAdvertising>(false));
}

} // namespace kestrel
