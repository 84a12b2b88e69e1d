/*
 * Reflects no fields or invokables, so the type carries no settings.
 */
#include "common/TestMobile.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void TestMobile::Reflect(TypeInfo<TestMobile>& t) {
    (void)t;
}

} // namespace kestrel
