/*
 * Builds the profile keys that depend on a value and tells which type a key holds. KnownKeyType
 * searches a table of the fixed keys first and then tests for the scope-list pattern, so a fixed
 * key added to the header stays unknown to it until it also gets a row in the table.
 */
#include "common/ProfileKeys.h"

#include <algorithm>
#include <utility>

namespace kestrel::profile_keys {

namespace {
using T = ProfileType;
// The fixed keys with their types, for tools that must know what a key holds.
constexpr std::pair<std::string_view, ProfileType> kTypes[] = {
    {Money, T::Int},          {Gold, T::Int},           {GamesPlayed, T::Int},     {HasLeftReview, T::Int},
    {GunsUnlocked, T::Text},  {ClassUnlocked, T::Text}, {AllyUnlocked, T::Text},   {CurrentGun, T::Int},
    {CurrentSecondaryGun, T::Int}, {CurrentClass, T::Int}, {CurAlly, T::Int},      {CurrentScope, T::Int},
    {CurrentLevelIndex, T::Int}, {NightMode, T::Int},   {QuickPlay, T::Int},       {Offline, T::Int},
    {CreateRoom, T::Int},     {Code, T::Text},          {Server, T::Int},          {Name, T::Text},
    {Height, T::Int},         {Width, T::Int},          {GFXSetting, T::Int},      {RenderDistance, T::Int},
    {Effects, T::Int},        {Shadows, T::Int},        {Transparency, T::Float},  {SensX, T::Float},
    {SensY, T::Float},        {Gyro, T::Int},           {HUDLayout1, T::Text},     {DefaultHUD1, T::Text},
    {WindowMode, T::Int},     {WindowWidth, T::Int},    {WindowHeight, T::Int},    {Vsync, T::Int},
    {FrameCap, T::Int},       {MasterVolume, T::Float}, {MusicVolume, T::Float},   {EffectsVolume, T::Float},
    {VoiceVolume, T::Float},  {FieldOfView, T::Float},  {MouseSensitivity, T::Float},
    {GamepadSensitivity, T::Float}, {GyroSensitivity, T::Float}, {InvertY, T::Int},
    {AdAvailable, T::Int},    {AdTimer, T::Float},      {TimerDailies, T::Float},  {StoredDate, T::Text},
    {Mission1, T::Text},      {Mission2, T::Text},      {Mission3, T::Text},       {UsedRedeem, T::Int},
    {DisableEnemies, T::Int},
    {IntrosSeen, T::Int},
};
} // namespace

std::string ScopeUnlockedKey(int gunIndex) { return std::string(ScopeUnlockedPrefix) + std::to_string(gunIndex); }

// The code "SPRING" gives the key "SPRING1", which matches neither the table nor the scope prefix,
// so KnownKeyType reports no type for it.
std::string PromoCodeKey(std::string_view code) { return std::string(code) + std::string(PromoCodeSuffix); }

// The returned view points at a constant and stays valid for the whole run. Slots such as -1 or 3
// give an empty view, which a caller must check for before using it as a key.
std::string_view MissionKey(int slot) {
    switch (slot) {
    case 0: return Mission1;
    case 1: return Mission2;
    case 2: return Mission3;
    default: return {};
    }
}

std::optional<ProfileType> KnownKeyType(std::string_view key) {
    // Names are compared exactly, case included: "transparency" is found, "Transparency" is not.
    for (const auto& [name, type] : kTypes)
        if (name == key) return type;
    if (key.starts_with(ScopeUnlockedPrefix)) {
        std::string_view digits = key.substr(ScopeUnlockedPrefix.size());
        // The empty test is needed because all_of is true for an empty range, which would let the
        // bare prefix pass. "ScopeUnlocked12" leaves "12" and counts as text; "ScopeUnlocked-1"
        // and "ScopeUnlocked5a" fail on the character that is no digit.
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return ProfileType::Text;
    }
    return std::nullopt;
}

} // namespace kestrel::profile_keys
