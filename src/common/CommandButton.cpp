/*
 * Passes a button press to the local operator, looked up through the mission hub at each press.
 */
#include "common/CommandButton.h"

#include "common/MissionHub.h"
#include "common/MissionOperator.h"
#include "common/ReflectedCalls.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void CommandButton::Reflect(TypeInfo<CommandButton>& t) {
    t.field("index", &CommandButton::index).doc("0 move .. 5 stop; -1 opens or closes the buttons");
    t.invokable("Press", &CommandButton::Press);
}

void CommandButton::Press() {
    MissionHub* hub = world().FindObjectOfType<MissionHub>();
    MissionOperator* op = hub ? hub->player.get() : nullptr;
    // Without a hub or a registered operator the press does nothing.
    if (!op) return;
    // Every negative index takes this path; 3 calls Command with 3.
    if (index < 0) CallIfDeclared(*op, "OpenCommandBox");
    else CallIfDeclared(*op, "Command", {Value(index)});
}

} // namespace kestrel
