/*
 * Picks the application identifier that belongs to a room code and checks that the configured
 * identifiers have the right shape. The check looks at form alone, so an identifier that passes
 * may still be unknown to the room service.
 */
#include "frontend/ApplicationIds.h"

#include <array>

#include "platform/core/Reflect.h"

namespace kestrel {

void ApplicationIds::Reflect(TypeInfo<ApplicationIds>& t) {
    t.field("quickPlay", &ApplicationIds::quickPlay).doc("rooms found by quick play");
    t.field("code1", &ApplicationIds::code1).doc("room codes starting with 1");
    t.field("code2", &ApplicationIds::code2);
    t.field("code3", &ApplicationIds::code3);
    t.field("code4", &ApplicationIds::code4);
}

// Later characters play no part: "2917" gives code2. The result points at a member, so it must not
// outlive this object.
const std::string* ApplicationIds::For(std::string_view code) const {
    if (code.empty()) return nullptr;
    switch (code.front()) {
    case '0': return &quickPlay;
    case '1': return &code1;
    case '2': return &code2;
    case '3': return &code3;
    case '4': return &code4;
    default: return nullptr;
    }
}

std::string ApplicationIds::FirstMalformed() const {
    const std::array<std::pair<const char*, const std::string*>, 5> fields{
        {{"quickPlay", &quickPlay}, {"code1", &code1}, {"code2", &code2}, {"code3", &code3}, {"code4", &code4}}};
    for (const auto& [name, id] : fields)
        if (!IsWellFormed(*id)) return name;
    return {};
}

bool ApplicationIds::IsWellFormed(std::string_view id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        // Groups of 8, 4, 4 and 4 put the dashes at 8, 13, 18 and 23, leaving 24 to 35 for the
        // last twelve digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

} // namespace kestrel
