/*
 * Keeps two layers of key bindings: a table of defaults and a sparse map of rebinds over it. The
 * rebinds from file and from the player both pass through Rebind, which checks the name against
 * the defaults, so the defaults have to be loaded before the overrides. bindings() merges the
 * layers anew on each call, and SaveOverrides writes the sparse layer alone.
 */
#include "platform/input/InputConfig.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace kestrel {
namespace {

// The one list of slot names, used for parsing both files and for writing the rebinds, so what is
// saved can be read back.
constexpr std::pair<BindingSlot, const char*> kSlots[] = {{BindingSlot::Positive, "positive"},
                                                          {BindingSlot::Negative, "negative"},
                                                          {BindingSlot::AltPositive, "altPositive"},
                                                          {BindingSlot::AltNegative, "altNegative"}};

// Returns a reference so that parsing, comparing and overriding share one mapping from slot to
// field.
KeyCode& SlotOf(AxisBinding& b, BindingSlot slot) {
    switch (slot) {
    case BindingSlot::Negative: return b.negative;
    case BindingSlot::AltPositive: return b.altPositive;
    case BindingSlot::AltNegative: return b.altNegative;
    case BindingSlot::Positive: break;
    }
    return b.positive;
}

const char* SlotName(BindingSlot slot) {
    for (const auto& [s, n] : kSlots)
        if (s == slot) return n;
    return "positive";
}

bool SlotFromName(std::string_view name, BindingSlot& out) {
    for (const auto& [s, n] : kSlots)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

/// A key by name; "" and "None" are no key.
bool ReadKey(const nlohmann::json& j, KeyCode& out) {
    if (!j.is_string()) return false;
    std::string name = j.get<std::string>();
    if (name.empty() || name == "None") {
        out = KeyCode::None;
        return true;
    }
    out = KeyFromName(name.c_str());
    // None is a failure here, because the spellings that mean "no key" have already returned
    // above.
    return out != KeyCode::None;
}

// Fills `b` field by field; an absent field keeps the value AxisBinding starts with. On failure
// `b` may be half filled, so the caller must drop it. `ptr` is the entry's place in the file:
// "/axes/2" with a bad "positive" reports "/axes/2/positive".
bool ReadAxis(const nlohmann::json& j, AxisBinding& b, std::string& error, const std::string& ptr) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        error = ptr + ": a binding needs a \"name\"";
        return false;
    }
    b.name = j["name"].get<std::string>();
    for (const auto& [slot, key] : kSlots) {
        if (!j.contains(key)) continue;
        if (!ReadKey(j[key], SlotOf(b, slot))) {
            error = ptr + "/" + key + ": unknown key " + j[key].dump();
            return false;
        }
    }
    for (auto [key, field] : {std::pair{"sensitivity", &b.sensitivity}, std::pair{"gravity", &b.gravity},
                              std::pair{"deltaScale", &b.deltaScale}}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_number()) {
            error = ptr + "/" + key + ": expected a number";
            return false;
        }
        *field = j[key].get<float>();
    }
    if (j.contains("snap")) {
        if (!j["snap"].is_boolean()) {
            error = ptr + "/snap: expected true or false";
            return false;
        }
        b.snap = j["snap"].get<bool>();
    }
    return true;
}

} // namespace

InputConfig::InputConfig() : defaults_(InputState::DefaultBindings()) {}

bool InputConfig::LoadDefaults(const std::filesystem::path& file, std::string& error) {
    auto j = ReadJsonFile(file, error);
    if (!j) return false;
    if (!j->is_object() || !j->contains("axes") || !(*j)["axes"].is_array()) {
        error = file.string() + ": /axes: expected a list of bindings";
        return false;
    }
    // Built aside and moved into defaults_ after the last entry passes, so a fault in entry 5 does
    // not leave the first five installed.
    std::vector<AxisBinding> table;
    const auto& axes = (*j)["axes"];
    for (size_t i = 0; i < axes.size(); ++i) {
        AxisBinding b;
        std::string ptr = "/axes/" + std::to_string(i);
        if (!ReadAxis(axes[i], b, error, ptr)) {
            error = file.string() + ": " + error;
            return false;
        }
        // Names must be unique because Rebind stops at the first match, while bindings() would
        // apply the rebind to both entries.
        for (const auto& other : table)
            if (other.name == b.name) {
                error = file.string() + ": " + ptr + ": \"" + b.name + "\" is bound twice";
                return false;
            }
        table.push_back(std::move(b));
    }
    defaults_ = std::move(table);
    return true;
}

void InputConfig::LoadOverrides(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined is treated like a missing
    // file.
    if (!std::filesystem::exists(file, ec)) return;
    std::string error;
    auto j = ReadJsonFile(file, error);
    if (!j || !j->is_object() || !j->contains("keys") || !(*j)["keys"].is_object()) {
        log::Warning("Input: ignoring damaged key bindings: {}", error.empty() ? file.string() + ": no \"keys\"" : error);
        return;
    }
    // Each entry stands alone, so a bad one costs a warning and the rest still load. Going through
    // Rebind means that entries equal to the current default are not stored, and that names absent
    // from the defaults are refused.
    for (const auto& [name, slots] : (*j)["keys"].items()) {
        if (!slots.is_object()) continue;
        for (const auto& [slotName, keyJson] : slots.items()) {
            BindingSlot slot;
            KeyCode key;
            // The order matters: `||` stops at the first failure, so Rebind is not reached with a
            // slot or key that was never set.
            if (!SlotFromName(slotName, slot) || !ReadKey(keyJson, key) || !Rebind(name, slot, key))
                log::Warning("Input: ignoring key binding {}/{} in {}", name, slotName, file.string());
        }
    }
}

bool InputConfig::SaveOverrides(const std::filesystem::path& file, std::string& error) const {
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& [name, slots] : overrides_)
        for (const auto& [slot, key] : slots) keys[name][SlotName(slot)] = KeyName(key);
    nlohmann::json doc = {{"version", 1}, {"keys", keys}};
    std::error_code ec;
    // A failure here is not reported by itself; the temporary file then cannot be opened, and the
    // flush check below returns the error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    auto tmp = file;
    tmp += ".tmp";
    {
        // The inner scope closes the stream before the rename. A failed open, write or flush all
        // show up in the one check on flush(), and the old file is still untouched then.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << '\n';
        if (!out.flush()) {
            error = tmp.string() + ": cannot write";
            return false;
        }
    }
    // The temporary file sits in the same folder as the target, so the rename swaps in a fully
    // written file.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool InputConfig::Rebind(std::string_view binding, BindingSlot slot, KeyCode key) {
    for (const auto& b : defaults_) {
        if (b.name != binding) continue;
        // The copy exists because SlotOf needs a binding it can modify, and the defaults must stay
        // as they are.
        AxisBinding copy = b;
        auto& slots = overrides_[b.name];
        // Setting a key back to its default is no rebind; store nothing for it.
        if (SlotOf(copy, slot) == key) slots.erase(slot);
        else slots[slot] = key;
        // operator[] above may have just created an empty map, and an erase may have emptied one.
        // Removing it keeps hasOverrides() true only while a rebind exists: one rebind stores a
        // slot, and setting the default key again removes the slot and then the name.
        if (slots.empty()) overrides_.erase(b.name);
        return true;
    }
    return false;
}

std::vector<AxisBinding> InputConfig::bindings() const {
    std::vector<AxisBinding> out = defaults_;
    // The defaults drive the loop, so a rebind whose name has left the table has no effect here,
    // though it stays stored. A rebind to None clears the slot.
    for (auto& b : out)
        if (auto it = overrides_.find(b.name); it != overrides_.end())
            for (const auto& [slot, key] : it->second) SlotOf(b, slot) = key;
    return out;
}

std::filesystem::path InputOverridesFile(const std::filesystem::path& userDataDir) {
    return userDataDir / "input.json";
}

} // namespace kestrel
