/*
 * Builds a fixed table of named material descriptions and answers lookups in it. Make fills in the
 * common fields, Table builds the entries on first use and keeps them until the program ends, and
 * both public functions read that one table, so the spans and pointers they hand out stay valid.
 */
#include "platform/render/GreyboxMaterials.h"

#include <array>

namespace kestrel {
namespace {

MaterialDesc Make(Color c, float smooth, float grid = 0.0f, Color gridColor = {0, 0, 0, 0.25f}) {
    MaterialDesc m;
    m.color = c;
    m.smoothness = smooth;
    m.gridSpacing = grid;
    m.gridColor = gridColor;
    return m;
}

const std::array<NamedMaterial, 16>& Table() {
    static const std::array<NamedMaterial, 16> table = [] {
        // Glass, lamp and screen need fields that Make has no parameter for, so they are finished
        // here and copied into the list below.
        MaterialDesc glass = Make({0.55f, 0.8f, 0.95f, 0.28f}, 0.9f);
        glass.blend = BlendMode::Transparent;
        glass.doubleSided = true;
        MaterialDesc lamp = Make({1.0f, 0.95f, 0.8f, 1}, 0.0f);
        lamp.emission = {1.0f, 0.9f, 0.7f, 1};
        lamp.unlit = true;
        MaterialDesc screen = Make({0.1f, 0.12f, 0.15f, 1}, 0.6f);
        screen.emission = {0.05f, 0.25f, 0.35f, 1};
        // The array size must match the number of entries: a larger one would leave trailing
        // entries with empty names, a smaller one would not compile.
        return std::array<NamedMaterial, 16>{{
            {"floor", Make({0.46f, 0.45f, 0.43f, 1}, 0.15f, 1.0f, {0.18f, 0.18f, 0.17f, 0.45f})},
            {"wall", Make({0.80f, 0.80f, 0.78f, 1}, 0.1f, 1.0f, {0.45f, 0.45f, 0.44f, 0.30f})},
            {"ceiling", Make({0.62f, 0.63f, 0.66f, 1}, 0.05f)},
            {"door", Make({0.74f, 0.43f, 0.18f, 1}, 0.3f)},
            {"frame", Make({0.22f, 0.23f, 0.25f, 1}, 0.3f)},
            {"glass", glass},
            {"crate", Make({0.42f, 0.55f, 0.30f, 1}, 0.15f)},
            {"barrel", Make({0.70f, 0.18f, 0.14f, 1}, 0.35f)},
            {"metal", Make({0.55f, 0.58f, 0.62f, 1}, 0.7f)},
            {"counter", Make({0.30f, 0.42f, 0.60f, 1}, 0.4f)},
            {"hostile", Make({0.85f, 0.12f, 0.12f, 1}, 0.3f)},
            {"ally", Make({0.15f, 0.45f, 0.90f, 1}, 0.3f)},
            {"lamp", lamp},
            {"ground", Make({0.36f, 0.40f, 0.33f, 1}, 0.05f, 2.0f, {0.2f, 0.24f, 0.18f, 0.35f})},
            {"screen", screen},
            {"hazard", Make({0.95f, 0.75f, 0.10f, 1}, 0.3f)},
        }};
    }();
    return table;
}

} // namespace

std::span<const NamedMaterial> GreyboxMaterials() { return Table(); }

// Compares names exactly, case included, in a linear scan.
const MaterialDesc* FindGreyboxMaterial(std::string_view name) {
    for (const NamedMaterial& m : Table())
        if (m.name == name) return &m.desc;
    return nullptr;
}

} // namespace kestrel
