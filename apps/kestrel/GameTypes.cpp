/*
 * Gathers the type registrations of all modules in this build into one call. The top half decides
 * which modules take part and records each decision in a macro; the function below tests those
 * macros, so a module's include and its registration call stay in step.
 */
#include "GameTypes.h"

// Each folder's types, where that folder is part of this build.
#include "demo/DemoComponents.h"
#if KESTREL_HAS_PHYSICS && __has_include("platform/physics/PhysicsService.h")
#include "platform/physics/PhysicsService.h"
// Set when the build flag is on and the header can be found. An undefined flag counts as 0 in #if,
// and a missing header leaves the module out without a compile error.
#define KESTREL_TYPES_PHYSICS 1
#endif
#if KESTREL_HAS_NAV && __has_include("platform/nav/Navigation.h")
#include "platform/nav/Navigation.h"
#define KESTREL_TYPES_NAV 1
#endif
#if KESTREL_HAS_ANIM && __has_include("platform/anim/RegisterAnimTypes.h")
#include "platform/anim/RegisterAnimTypes.h"
#define KESTREL_TYPES_ANIM 1
#endif
#if KESTREL_HAS_AUDIO && __has_include("platform/audio/AudioTypes.h")
#include "platform/audio/AudioTypes.h"
#define KESTREL_TYPES_AUDIO 1
#endif
#if KESTREL_HAS_NET && __has_include("platform/net/RoomService.h")
#include "platform/net/RoomService.h"
#define KESTREL_TYPES_NET 1
#endif
#if KESTREL_HAS_UI && __has_include("platform/ui/UiTypes.h")
#include "platform/ui/UiTypes.h"
#define KESTREL_TYPES_UI 1
#endif
#if KESTREL_HAS_RENDER && __has_include("platform/render/RenderTypes.h")
#include "platform/render/RenderTypes.h"
#define KESTREL_TYPES_RENDER 1
#endif
#if KESTREL_HAS_FX && __has_include("platform/fx/FxTypes.h")
#include "platform/fx/FxTypes.h"
#define KESTREL_TYPES_FX 1
#endif
#if KESTREL_HAS_MISSION && __has_include("mission/RegisterMissionTypes.h")
#include "mission/RegisterMissionTypes.h"
// The path inside __has_include has to match the include below it; a mistyped one would silently
// skip the module.
#define KESTREL_TYPES_MISSION 1
#endif
#if KESTREL_HAS_WEAPONS && __has_include("weapons/RegisterWeaponsTypes.h")
#include "weapons/RegisterWeaponsTypes.h"
#define KESTREL_TYPES_WEAPONS 1
#endif
#if KESTREL_HAS_AI && __has_include("ai/RegisterAiTypes.h")
#include "ai/RegisterAiTypes.h"
#define KESTREL_TYPES_AI 1
#endif
#if KESTREL_HAS_PLAYER && __has_include("player/RegisterPlayerTypes.h")
#include "player/RegisterPlayerTypes.h"
#define KESTREL_TYPES_PLAYER 1
#endif

namespace kestrel {

// Must run before a scene is loaded, as GameSession does by calling it ahead of creating the
// world.
void RegisterGameTypes(TypeRegistry& types) {
    // The demo types have no guard and belong to every build.
    RegisterDemoTypes(types);
#ifdef KESTREL_TYPES_PHYSICS
    RegisterPhysicsTypes(types);
#endif
#ifdef KESTREL_TYPES_NAV
    RegisterNavTypes(types);
#endif
#ifdef KESTREL_TYPES_ANIM
    RegisterAnimTypes(types);
#endif
#ifdef KESTREL_TYPES_AUDIO
    RegisterAudioTypes(types);
#endif
#ifdef KESTREL_TYPES_NET
    net::RegisterNetTypes(types);
#endif
#ifdef KESTREL_TYPES_UI
    RegisterUiTypes(types);
#endif
#ifdef KESTREL_TYPES_RENDER
    RegisterRenderTypes(types);
#endif
#ifdef KESTREL_TYPES_FX
    RegisterFxTypes(types);
#endif
#ifdef KESTREL_TYPES_MISSION
    RegisterMissionTypes(types);
#endif
#ifdef KESTREL_TYPES_WEAPONS
    RegisterWeaponsTypes(types);
#endif
#ifdef KESTREL_TYPES_AI
    RegisterAiTypes(types);
#endif
#ifdef KESTREL_TYPES_PLAYER
    // A further module needs both parts: a guarded include with its macro above, and a matching
    // block here.
    RegisterPlayerTypes(types);
#endif
}

} // namespace kestrel
