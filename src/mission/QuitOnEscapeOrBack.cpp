/*
 * Asks the world to quit in the update where Escape goes down, not while it is held.
 */
#include "mission/QuitOnEscapeOrBack.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void QuitOnEscapeOrBack::Reflect(TypeInfo<QuitOnEscapeOrBack>&) {}

void QuitOnEscapeOrBack::Update() {
    if (world().input().GetKeyDown(KeyCode::Escape)) world().RequestQuit();
}

} // namespace kestrel
