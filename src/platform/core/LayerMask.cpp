/*
 * Maps layer names to indices 0 to 31 and combines named layers into bit masks. The constructor
 * supplies built-in names, and a successful LoadFile replaces the entire table.
 */
#include "platform/core/LayerMask.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace kestrel {

LayerNames::LayerNames() {
    // Built-in names that exist even without a project file.
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int LayerNames::IndexOf(std::string_view name) const {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& LayerNames::NameOf(int layer) const {
    // A static string gives the returned reference something lasting to point to when the index is
    // out of range.
    static const std::string empty;
    return layer >= 0 && layer < 32 ? names_[layer] : empty;
}

void LayerNames::Set(int layer, std::string name) {
    if (layer >= 0 && layer < 32) names_[layer] = std::move(name);
}

LayerMask LayerNames::GetMask(const std::vector<std::string>& names, std::vector<std::string>* unknown) const {
    LayerMask m;
    for (const auto& n : names) {
        int i = IndexOf(n);
        // Names at layers 0 and 5 give 1 | 32 = 33; a repeated name changes nothing.
        if (i >= 0) m.value |= 1u << i;
        else if (unknown) unknown->push_back(n);
    }
    return m;
}

std::string LayerNames::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return path + ": cannot open";
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return path + ": malformed JSON";
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array())
        return path + ": /layers: expected an array of 32 layer names";
    const auto& arr = j["layers"];
    if (arr.size() > 32) return path + ": /layers: more than 32 layers";
    // Filled separately so that an error midway leaves names_ untouched. Null and absent entries
    // end up unnamed, even where a built-in name stood.
    std::array<std::string, 32> next{};
    for (size_t i = 0; i < arr.size(); ++i) {
        if (arr[i].is_null()) continue;
        if (!arr[i].is_string()) return path + ": /layers/" + std::to_string(i) + ": expected a text";
        next[i] = arr[i].get<std::string>();
    }
    names_ = next;
    return "";
}

} // namespace kestrel
