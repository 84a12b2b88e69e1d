#pragma once
// A button that opens the developer console: a phone has no `~` key, so the pause screen carries
// one. Without a console (a release build run without --console) the button hides itself.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;
class TypeRegistry;

class ConsoleButton final : public Component {
public:
    /// For the button's click.
    void OpenConsole();
    void Start() override;
    static void Reflect(TypeInfo<ConsoleButton>& t);
};

/// The console's component types.
void RegisterConsoleTypes(TypeRegistry& types);

} // namespace kestrel
