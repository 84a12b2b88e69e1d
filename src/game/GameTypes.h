#pragma once
// Every component and record type the game's data may name: the engine's, every game folder's and the
// sample scenes'. The app, the tests and the benchmarks all register through this one list, so a type
// that loads in the game also loads in a test.
namespace kestrel {

class TypeRegistry;

void RegisterGameTypes(TypeRegistry& types);

} // namespace kestrel
