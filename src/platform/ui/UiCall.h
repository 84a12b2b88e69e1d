#pragma once
// What a UI event calls: methods picked by name in data, so a scene wires its buttons to game code
// without the UI knowing any game type.
//
//     "onClick": [{"target": "#door", "component": "DoorSwitch", "method": "Toggle"}]
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace kestrel {

template <class T> class TypeInfo;
class GameObject;
class World;

struct UiCall {
    Ref<GameObject> target;
    std::string component; ///< reflected type name on the target
    std::string method;    ///< a method the type declares with `invokable`

    static void Reflect(TypeInfo<UiCall>& t);
};

/// Calls each entry with the event's value (a toggle's bool, a slider's float...). Methods declared
/// without parameters are called without it. Targets that are gone are skipped; a type or method that
/// does not exist logs a warning naming the event.
void InvokeUiCalls(World& world, const std::vector<UiCall>& calls, const ValueList& args, const char* eventName);

} // namespace kestrel
