#include "ai/AllyAI.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void AllyAI::Reflect(TypeInfo<AllyAI>& t) {
    using T = AllyAI;
    t.field("head", &T::head);
}

} // namespace kestrel
