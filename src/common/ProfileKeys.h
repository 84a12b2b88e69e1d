#pragma once
// Every key of the player's profile. The texts are what stored profiles contain, so they are kept
// exactly, odd cases included ("transparency", "adTimer", "CurAlly"); renaming one loses that
// value for every existing player.
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/ProfileValue.h"

namespace kestrel::profile_keys {

// Currencies and progress (int)
inline constexpr std::string_view Money = "Money";                 ///< money balance
inline constexpr std::string_view Gold = "Gold";                   ///< gold balance
inline constexpr std::string_view GamesPlayed = "GamesPlayed";     ///< finished missions, for the review prompt
inline constexpr std::string_view HasLeftReview = "HasLeftReview"; ///< 1 once the player chose to review

// Loadout and unlocks
inline constexpr std::string_view GunsUnlocked = "GunsUnlocked";   ///< text: unlock list of gun indices
inline constexpr std::string_view ClassUnlocked = "ClassUnlocked"; ///< text: unlock list of class indices
inline constexpr std::string_view AllyUnlocked = "AllyUnlocked";   ///< text: unlock list of teammate indices
inline constexpr std::string_view ScopeUnlockedPrefix = "ScopeUnlocked"; ///< + gun index: text scope list
inline constexpr std::string_view CurrentGun = "CurrentGun";              ///< int: primary gun index
inline constexpr std::string_view CurrentSecondaryGun = "CurrentSecondaryGun"; ///< int: secondary gun index
inline constexpr std::string_view CurrentClass = "CurrentClass";          ///< int: operator class index
inline constexpr std::string_view CurAlly = "CurAlly";                    ///< int: AI-teammate index
inline constexpr std::string_view CurrentScope = "CurrentScope";          ///< int: scope id of the sight

// Mission launch parameters
inline constexpr std::string_view CurrentLevelIndex = "CurrentLevelIndex"; ///< int: map level index, 50 tutorial
inline constexpr std::string_view NightMode = "NightMode";   ///< int: 1 for a night mission
inline constexpr std::string_view QuickPlay = "QuickPlay";   ///< int: 1 for quick play
inline constexpr std::string_view Offline = "Offline";       ///< int: 1 for an offline mission
inline constexpr std::string_view CreateRoom = "CreateRoom"; ///< int: 1 create the room "Code", 0 join it
inline constexpr std::string_view Code = "Code";             ///< text: room code
inline constexpr std::string_view Server = "Server";         ///< int: region 0 Asia, 1 US, 2 EU
inline constexpr std::string_view Name = "Name";             ///< text: player name

// Settings
inline constexpr std::string_view Height = "Height"; ///< int: native screen height in pixels; 0 = first run
inline constexpr std::string_view Width = "Width";   ///< int: native screen width in pixels
inline constexpr std::string_view GFXSetting = "GFXSetting";         ///< int: preset -1..2
inline constexpr std::string_view RenderDistance = "RenderDistance"; ///< int: 0 near, 1 mid, 2 far
inline constexpr std::string_view Effects = "Effects";               ///< int: 1 body-camera look
inline constexpr std::string_view Shadows = "Shadows";               ///< int: 1 shadows on
inline constexpr std::string_view Transparency = "transparency";     ///< float: settings slider, 0..1
inline constexpr std::string_view SensX = "SensX";                   ///< float: horizontal look sensitivity
inline constexpr std::string_view SensY = "SensY";                   ///< float: vertical look sensitivity
inline constexpr std::string_view Gyro = "Gyro";                     ///< int: 1 use the gyroscope
inline constexpr std::string_view HUDLayout1 = "HUDLayout1";   ///< text: current touch-control layout
inline constexpr std::string_view DefaultHUD1 = "DefaultHUD1"; ///< text: layout captured at first run

// Desktop settings (absent: the default named with each)
inline constexpr std::string_view WindowMode = "WindowMode";     ///< int: 0 windowed (absent), 1 borderless, 2 full screen
inline constexpr std::string_view WindowWidth = "WindowWidth";   ///< int: window width in pixels; 0 = as started
inline constexpr std::string_view WindowHeight = "WindowHeight"; ///< int: window height in pixels
inline constexpr std::string_view Vsync = "Vsync";               ///< int: 1 on (absent), 0 off
inline constexpr std::string_view FrameCap = "FrameCap";         ///< int: frames per second, 0 none; absent 60
inline constexpr std::string_view MasterVolume = "MasterVolume";   ///< float 0..1; absent 1
inline constexpr std::string_view MusicVolume = "MusicVolume";     ///< float 0..1; absent 1
inline constexpr std::string_view EffectsVolume = "EffectsVolume"; ///< float 0..1; absent 1
inline constexpr std::string_view VoiceVolume = "VoiceVolume";     ///< float 0..1; absent 1
inline constexpr std::string_view FieldOfView = "FieldOfView";     ///< float: hip-fire view, degrees; absent 60
inline constexpr std::string_view MouseSensitivity = "MouseSensitivity";     ///< float: mouse look factor; absent 1
inline constexpr std::string_view GamepadSensitivity = "GamepadSensitivity"; ///< float: stick look factor; absent 1
inline constexpr std::string_view GyroSensitivity = "GyroSensitivity";       ///< float: gyroscope factor; absent 1
inline constexpr std::string_view InvertY = "InvertY";           ///< int: 1 pushes the view down for mouse up

// Adverts, timers and daily missions
inline constexpr std::string_view AdAvailable = "AdAvailable";   ///< int: rewarded adverts left in the window
inline constexpr std::string_view AdTimer = "adTimer";           ///< float: seconds of advert cool-down left
inline constexpr std::string_view TimerDailies = "timerDailies"; ///< float: seconds until new daily missions
inline constexpr std::string_view StoredDate = "StoredDate";     ///< text: when the two timers were saved
inline constexpr std::string_view Mission1 = "Mission1";         ///< text: daily mission in slot 0
inline constexpr std::string_view Mission2 = "Mission2";         ///< text: daily mission in slot 1
inline constexpr std::string_view Mission3 = "Mission3";         ///< text: daily mission in slot 2

// Redeem and developer switches (int)
inline constexpr std::string_view UsedRedeem = "UsedRedeem";         ///< 1 once a compensation code was used
inline constexpr std::string_view DisableEnemies = "DisableEnemies"; ///< 1 removes every hostile at set-up
/// int: one bit per intro (helicopter, plane, ship, crash, clinic, restaurant, subway, tutorial) once watched;
/// a watched intro may be skipped
inline constexpr std::string_view IntrosSeen = "IntrosSeen";
inline constexpr std::string_view PromoCodeSuffix = "1";             ///< promotional code + this: its flag

// Keys built from a value: a gun's scope list, a promotional code's flag, a daily-mission slot.
/// "ScopeUnlocked" + the gun index in decimal: ScopeUnlockedKey(5) is "ScopeUnlocked5".
std::string ScopeUnlockedKey(int gunIndex);
/// The redeemed flag of a promotional code: the code's text + "1".
std::string PromoCodeKey(std::string_view code);
/// "Mission1".."Mission3" for daily-mission slot 0..2; empty for another slot.
std::string_view MissionKey(int slot);

/// The type the game reads and writes under key, for the fixed keys and "ScopeUnlocked<digits>";
/// empty for keys it cannot tell (promotional flags look like any other name).
std::optional<ProfileType> KnownKeyType(std::string_view key);

} // namespace kestrel::profile_keys
