/*
 * Lets a button's click, which finds OpenConsole by name through reflection, leave an open request
 * on the world's Console service for the console's view to take.
 */
#include "platform/console/ConsoleButton.h"

#include "platform/console/Console.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"

namespace kestrel {

void ConsoleButton::Reflect(TypeInfo<ConsoleButton>& t) { t.invokable("OpenConsole", &ConsoleButton::OpenConsole); }

void ConsoleButton::Start() {
    if (!world().GetService<Console>()) gameObject().SetActive(false);
}

void ConsoleButton::OpenConsole() {
    // Without a console the click does nothing.
    if (Console* console = world().GetService<Console>()) console->RequestOpen();
}

void RegisterConsoleTypes(TypeRegistry& types) { types.Register<ConsoleButton>(); }

} // namespace kestrel
