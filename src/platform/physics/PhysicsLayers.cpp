/*
 * Keeps 32 layer names beside a 32 by 32 collision table stored as one row of bits per layer, and
 * fills both from JSON. Names are looked up while loading and when a mask is built; the table
 * itself is addressed by index. LoadFile hands its text to LoadText, which builds a fresh object,
 * clears the ignored pairs in it through SetCollides, and replaces the current one only after the
 * whole document has passed.
 */
#include "platform/physics/PhysicsLayers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kestrel::physics {

PhysicsLayers::PhysicsLayers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    matrix_.fill(0xffffffffu);
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this an empty name would match the first of
    // them, slot 3 in the built-in set.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& PhysicsLayers::LayerToName(int layer) const {
    static const std::string empty;
    return layer >= 0 && layer < kCount ? names_[layer] : empty;
}

void PhysicsLayers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) names_[layer] = std::move(name);
}

uint32_t PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int i = NameToLayer(n);
        // Default (0) and Water (4) give 1 | 16 = 17.
        if (i >= 0) mask |= 1u << i;
    }
    return mask;
}

bool PhysicsLayers::Collides(int a, int b) const {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
    return (matrix_[a] >> b) & 1u;
}

void PhysicsLayers::SetCollides(int a, int b, bool collide) {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
    // Kept symmetric: the broadphase tests both directions.
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        // Ignoring layers 2 and 5 clears bit 5 of row 2 and bit 2 of row 5.
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
}

std::string PhysicsLayers::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return path + ": cannot open";
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path);
}

std::string PhysicsLayers::LoadText(std::string_view json, const std::string& src) {
    // The false argument makes a parse failure come back as a discarded value instead of an
    // exception.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) return src + ": malformed JSON";
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array())
        return src + ": /layers: expected an array of up to 32 layer names";
    const auto& arr = j["layers"];
    if (arr.size() > kCount) return src + ": /layers: more than 32 layers";
    PhysicsLayers next;
    // Only the built-in names go; the matrix stays all ones, so pairs the file does not list keep
    // colliding.
    next.names_ = {};
    for (size_t i = 0; i < arr.size(); ++i) {
        // A null leaves its slot unnamed but still uses up the index: ["Default", null, "Water"]
        // puts Water at 2.
        if (arr[i].is_null()) continue;
        if (!arr[i].is_string()) return src + ": /layers/" + std::to_string(i) + ": expected a text";
        std::string name = arr[i].get<std::string>();
        if (!name.empty() && next.NameToLayer(name) >= 0)
            return src + ": /layers/" + std::to_string(i) + ": duplicate layer name \"" + name + "\"";
        next.names_[i] = std::move(name);
    }
    if (j.contains("ignoreCollisions")) {
        const auto& ign = j["ignoreCollisions"];
        if (!ign.is_array()) return src + ": /ignoreCollisions: expected an array of name pairs";
        for (size_t i = 0; i < ign.size(); ++i) {
            std::string where = src + ": /ignoreCollisions/" + std::to_string(i);
            const auto& pair = ign[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return where + ": expected two layer names";
            std::string a = pair[0].get<std::string>(), b = pair[1].get<std::string>();
            int la = next.NameToLayer(a);
            if (la < 0) return where + "/0: unknown layer \"" + a + "\"";
            // The star also covers the layer itself and the unnamed slots.
            if (b == "*") {
                for (int k = 0; k < kCount; ++k) next.SetCollides(la, k, false);
                continue;
            }
            int lb = next.NameToLayer(b);
            if (lb < 0) return where + "/1: unknown layer \"" + b + "\"";
            next.SetCollides(la, lb, false);
        }
    }
    *this = std::move(next);
    return "";
}

} // namespace kestrel::physics
