#pragma once
// Key bindings: the shipped table (data/config/input.json) plus the player's rebinds, kept in a small
// JSON file of their own in the user's data folder. Only rebinds are stored, so a game update that
// changes a default still reaches players who never touched that key.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/InputState.h"

namespace kestrel {

/// Which of a binding's four keys a rebind changes.
enum class BindingSlot { Positive, Negative, AltPositive, AltNegative };

class InputConfig {
public:
    /// Starts from the engine's built-in bindings until LoadDefaults succeeds.
    InputConfig();

    /// Reads the shipped table ({"axes": [{"name", "positive", "negative", "altPositive",
    /// "altNegative", "sensitivity", "gravity", "snap", "deltaScale"}]}). On any error keeps the
    /// current table and returns false with `error` ("file: /axes/2/positive: unknown key \"Foo\"").
    bool LoadDefaults(const std::filesystem::path& file, std::string& error);
    /// Applies the player's rebinds. A missing file is no rebinds; a damaged file or an entry for a
    /// binding that no longer exists is skipped with a warning, never an error the player sees.
    void LoadOverrides(const std::filesystem::path& file);
    /// Writes the rebinds (atomically: a crash mid-save keeps the old file). False with `error`.
    bool SaveOverrides(const std::filesystem::path& file, std::string& error) const;

    /// Binds `key` (KeyCode::None clears the slot). False for an unknown binding name.
    bool Rebind(std::string_view binding, BindingSlot slot, KeyCode key);
    /// Drops every rebind.
    void ResetToDefaults() { overrides_.clear(); }
    bool hasOverrides() const { return !overrides_.empty(); }

    /// The defaults with the rebinds applied.
    std::vector<AxisBinding> bindings() const;
    /// Installs bindings() into an input state.
    void ApplyTo(InputState& input) const { input.SetBindings(bindings()); }

private:
    std::vector<AxisBinding> defaults_;
    /// binding name -> slot -> key
    std::map<std::string, std::map<BindingSlot, KeyCode>, std::less<>> overrides_;
};

/// Where the player's rebinds live inside their data folder.
std::filesystem::path InputOverridesFile(const std::filesystem::path& userDataDir);

} // namespace kestrel
