#pragma once
// The developer console's game half: the commands that know the local operator, the mission and the
// profile (tp, kit, god, noclip, map, profile), and which objects this peer may change online.
namespace kestrel {

class Console;

/// Adds the game's commands to `console` and tells it, online, which objects this peer acts for: a
/// networked object its view's owner, everything else (scene objects, the mission) the host alone.
void AddGameConsoleCommands(Console& console);

} // namespace kestrel
