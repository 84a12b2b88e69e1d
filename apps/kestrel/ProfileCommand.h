#pragma once
// `kestrel profile`: look at and edit the player's profile from a terminal.
#include <cstdio>

namespace kestrel {

/// Where the command reads and writes; tests swap in memory streams.
struct ProfileCommandStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::FILE* in = stdin;
};

/// Runs `profile dump | get KEY | set KEY VALUE [--int|--float|--text] | delete KEY | wipe [--yes]`,
/// each taking --profile-dir DIR. argv holds the arguments from the word "profile" on (argv[0] is
/// "profile"). Returns the exit code: 0 done, 1 a bad type or value or a failed operation, 2 bad usage.
int RunProfileCommand(int argc, char** argv);
int RunProfileCommand(int argc, char** argv, const ProfileCommandStreams& streams);

} // namespace kestrel
