#include "world/Props.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void Props::Reflect(TypeInfo<Props>& t) {
    (void)t;
}

} // namespace kestrel
