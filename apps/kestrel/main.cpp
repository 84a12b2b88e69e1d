// kestrel: the game, its headless runner and its developer commands.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstring>
#include <fstream>
#include <fmt/format.h>

#include "AppPaths.h"
#include "game/LevelObjectCheck.h"
#include "game/GameTypes.h"
#include "game/MapCheck.h"
#include "MapViewCommand.h"
#include "PlayCommand.h"
#include "ProfileCommand.h"
#include "platform/core/DataCheck.h"
#include "platform/core/Log.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/ui/IconSet.h"
#include "platform/render/MaterialCheck.h"
#include "platform/render/Image.h"
#include "platform/ui/IconAtlas.h"

using namespace kestrel;

namespace {
constexpr const char* kVersion = "0.1.0";

// A given PATH wins over --data. CheckData covers the target first; further checks then depend on
// whether it is a folder or a single JSON file. All of them append to the same report, so one run
// lists every problem found, and any error makes the exit code 1.
int RunCheck(const std::string& path, const std::string& dataFlag, const char* argv0) {
    std::filesystem::path target = path.empty() ? FindDataDir(dataFlag, argv0) : std::filesystem::path(path);
    if (target.empty()) {
        fmt::print(stderr, "kestrel check: no data folder found (give a PATH)\n");
        return 1;
    }
    TypeRegistry types;
    RegisterGameTypes(types);
    DataCheckReport report = CheckData(target, types);
    // Clips, controllers, icons and material names have formats of their own; check them whenever a whole folder is checked.
    std::error_code ec;
    // The error_code overload returns false for a path that cannot be examined instead of
    // throwing, so such a target goes on to the single-file branch.
    if (std::filesystem::is_directory(target, ec)) {
        // The extra checks take the data root found from the target, not the target itself, so
        // checking a subfolder also runs them over the whole root. When no root is found they are
        // skipped.
        auto root = FindDataRootOf(target);
        if (!root.empty())
            for (auto& e : CheckAnimData(root)) report.errors.push_back(std::move(e));
        if (!root.empty())
            for (auto& e : CheckIconData(root)) report.errors.push_back(std::move(e));
        if (!root.empty())
            for (auto& e : CheckMaterialNames(root)) report.errors.push_back(std::move(e));
        // Maps are built and walked as well: a map can read well and still not play.
        if (!root.empty())
            for (auto& e : CheckMapsPlayable(root, types)) report.errors.push_back(std::move(e));
        if (!root.empty())
            for (auto& e : CheckLevelObjects(root)) report.errors.push_back(std::move(e));
    } else if (report.errors.empty() && target.extension() == ".json") {
        auto root = FindDataRootOf(target);
        // With exceptions turned off, text that is not JSON yields a discarded value. The test
        // below must therefore look at is_discarded and is_object before IsMapScene sees the
        // value. JSON files that are not map scenes get no further check.
        nlohmann::json scene = nlohmann::json::parse(std::ifstream(target), nullptr, false);
        if (!root.empty() && !scene.is_discarded() && scene.is_object() && IsMapScene(scene))
            for (auto& e : CheckMapPlayable(scene, target.string(), root, types)) report.errors.push_back(std::move(e));
    }
    for (const auto& e : report.errors) fmt::print(stderr, "{}\n", e.ToString());
    // The summary goes to standard output on failure too, while the errors themselves go to
    // stderr.
    fmt::print("checked {} file(s) under {}: {} error(s)\n", report.files, target.string(), report.errors.size());
    return report.errors.empty() ? 0 : 1;
}

/// Writes the icon atlas as the game builds it, so whoever draws an icon can look at it.
int RunIcons(const std::string& out, int cell, const std::string& dataFlag, const char* argv0) {
    std::filesystem::path root = FindDataDir(dataFlag, argv0);
    std::vector<DataError> errors;
    auto icons = LoadIconFile(IconFileOf(root), errors);
    // Errors alone do not stop the command. When the loader still returns icons, they are printed,
    // the atlas is written and the exit code is 0; only a null result ends it here.
    for (const auto& e : errors) fmt::print(stderr, "{}\n", e.ToString());
    if (!icons) return 1;
    IconAtlas atlas(*icons, cell);
    Image image{atlas.width(), atlas.height(), atlas.pixels()};
    std::string error;
    if (!WritePng(out, image, &error)) {
        fmt::print(stderr, "kestrel icons: {}\n", error);
        return 1;
    }
    fmt::print("{} icon(s) in {} x {} pixels written to {}\n", icons->size(), atlas.width(), atlas.height(), out);
    return 0;
}

/// Range checks that read as people write them ("must be above 0"); CLI11 puts the option's name first.
CLI::Validator AboveZero() {
    // A CLI11 validator returns an empty string to accept the value and an error text to refuse
    // it. Text that does not convert to a number gets the same message as a number that is too
    // small, and NaN is refused because its comparison with 0 is false.
    return CLI::Validator(
        [](std::string& text) {
            double v = 0.0;
            return CLI::detail::lexical_cast(text, v) && v > 0.0 ? std::string() : std::string("must be above 0");
        },
        "NUMBER > 0");
}
CLI::Validator WholeNumberFrom(long long low, long long high) {
    // Both ends are included: with 1 and 65535, the value 0 is refused and 65535 is accepted. The
    // bounds are captured by value because the validator is used during the parse, long after this
    // function has returned.
    return CLI::Validator(
        [low, high](std::string& text) {
            long long v = 0;
            if (CLI::detail::lexical_cast(text, v) && v >= low && v <= high) return std::string();
            return fmt::format("must be a whole number from {} to {}", low, high);
        },
        fmt::format("{}..{}", low, high));
}
/// Seeds take the whole unsigned 64-bit range, which a signed check cannot state.
CLI::Validator SeedNumber() {
    return CLI::Validator(
        [](std::string& text) {
            uint64_t v = 0;
            // from_chars stops at the first character it cannot use, so success alone is not
            // enough and the end must be the end of the text: "12x" reads as 12 but is refused. An
            // unsigned target takes no minus sign, so "-1" fails, and 18446744073709551616 fails
            // as out of range.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return std::string();
            return std::string("must be a whole number from 0 to 18446744073709551615");
        },
        "SEED");
}

// The registry is filled by the same call as in RunCheck, so this lists the types that data files
// are checked against.
int RunTypes() {
    TypeRegistry types;
    RegisterGameTypes(types);
    for (const TypeInfoBase* t : types.All()) fmt::print("{}\n", t->Describe());
    return 0;
}
} // namespace

// Declares the options of all commands, parses once, and then hands over to the command that was
// named. Options write straight into local variables and option structs, so these must stay in
// scope until the parse is done. Wrong usage returns 2, whether CLI11 finds it or the checks after
// the parse do; otherwise the exit code is the command's own.
int main(int argc, char** argv) {
    // The profile command parses its own arguments (it is shared with tests).
    if (argc >= 2 && std::strcmp(argv[1], "profile") == 0) return RunProfileCommand(argc - 1, argv + 1);

    // The log is for people and the log file; standard output carries each command's answer only, so
    // `kestrel play --autoplay ... | jq` reads the report.
    log::WriteToStderr();
    CLI::App app{"Kestrel: a co-op tactical shooter"};
    app.set_version_flag("--version", fmt::format("kestrel {}", kVersion));
    // Running without a subcommand is allowed by the parser; the end of main answers it with the
    // help text.
    app.require_subcommand(0, 1);
    std::string dataFlag;
    std::string logLevel = "info";
    app.add_option("--data", dataFlag, "data folder (default: the repository's data/)");
    app.add_option("--log-level", logLevel, "debug, info, warning or error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));

    // Fields whose option is not given keep the defaults from PlayOptions, so a default such as
    // map = -1 can tell the command that nothing was asked for.
    PlayOptions play;
    auto* playCmd = app.add_subcommand("play", "play a scene (in a window, or headless)");
    playCmd->add_flag("--headless", play.headless, "no window: run at the fixed step as fast as possible");
    auto* sceneOpt = playCmd->add_option("--scene", play.scene, "scene name (default: build index 0, the menu)");
    // The check applies to typed values only, so the default -1 still means no map, yet nobody can
    // type it. A map and a scene both name what to open, hence the exclusion.
    auto* mapOpt = playCmd->add_option("--map", play.map, "play this map offline (level index; 0 is Food Court)")
        ->check(WholeNumberFrom(0, 999))
        ->excludes(sceneOpt);
    // With needs, the parser refuses --night without --map instead of letting the flag pass
    // without effect.
    playCmd->add_flag("--night", play.night, "with --map: a night mission")->needs(mapOpt);
    playCmd->add_flag("--watch", play.watch, "with --map: play the map's file again from the start room whenever it changes on disk; "
                      "a file with errors leaves the last good map playing and shows the errors (file and JSON pointer)")
        ->needs(mapOpt);
    playCmd->add_option("--seconds", play.seconds, "simulated seconds to run headless")->check(AboveZero());
    playCmd->add_option("--seed", play.seed, "seed of the world's random source")->check(SeedNumber());
    playCmd->add_option("--profile-dir", play.profileDir, "profile folder (default: the user's data folder)");
    playCmd->add_option("--record-audio", play.recordAudio, "write the mixed sound of the run to a WAV file");
    playCmd->add_option("--screenshot", play.screenshot, "write the last frame to this PNG file and exit: after --frames frames, else after --seconds of frames, or when the run ends first (needs a window)");
    // 0 is also the field's default, so --frames 0 equals leaving the option out.
    playCmd->add_option("--frames", play.frames, "stop after this many frames (headless: this many fixed steps, in place of --seconds)")->check(WholeNumberFrom(0, 1000000000));
    playCmd->add_flag("--kit", play.kit, "the developer kit: every gadget 100, on keys 1-9, 0, T and N, on any map");
    playCmd->add_option("--width", play.width, "window width in pixels (default 1280)")->check(WholeNumberFrom(64, 8192));
    playCmd->add_option("--height", play.height, "window height in pixels (default 720); 2340 by 1080 is a phone held sideways")
        ->check(WholeNumberFrom(64, 8192));
    playCmd->add_flag("--touch", play.touch, "touch emulation in every scene: the mouse is a finger, marked where it touches, and the touch controls show where there is play (F2 edits)");
    auto* autoplayFlag = playCmd->add_flag("--autoplay", play.autoplay, "the autoplay operator plays the mission through the game's input");
    playCmd->add_option("--time-limit", play.timeLimit, "autoplay: simulated seconds before it gives up (default 600)")
        ->check(AboveZero());
    playCmd->add_option("--report", play.report, "write the mission report (JSON) to this file when its screen opens, and end a headless run there "
                    "(exit 1 when the run ends without one); autoplay adds its own keys");

    auto* eventsOpt = playCmd->add_option("--events", play.events,
                        "write one JSON line per event (scene loads, remote calls, banners, profile writes, "
                        "mission stages, console lines and their answers, network spawns and destroys with their "
                        "resource path) to this file as it happens");
    playCmd->add_flag("--events-log", play.eventsLog, "with --events: the engine log's lines too (kind \"log\")")
        ->needs(eventsOpt);
    playCmd->add_flag("--console", play.console, "the developer console (~ in a window); on in every build but release");
    playCmd->add_option("--exec", play.exec, "run this file's console lines, one a line, once the first scene has loaded")
        ->check(CLI::ExistingFile);

    auto* recordOpt = playCmd->add_option("--record-input", play.recordInput,
                                          "record the input of the run (keys, buttons, axes, pointer) as JSON lines");
    // A recording stands in for the devices, so it cannot run together with the autoplay operator,
    // which does the same, nor be recorded again. CLI11 applies an exclusion in both directions,
    // so it needs declaring on one side only.
    playCmd->add_option("--input", play.input, "play back a recorded input file (headless, to its end)")
        ->excludes(recordOpt)
        ->excludes(autoplayFlag);

    auto* roomOpt = playCmd->add_option("--room", play.room, "play online in the room with this code, through kestrel-rooms (joins it; --create makes it)")
        ->check(CLI::Validator(
            [](std::string& code) {
                // Accepts "1234"; refuses an empty code, "12a4" and anything of ten digits or
                // more. The code stays a string, so leading zeros are kept.
                const bool digits = !code.empty() && code.size() <= 9 &&
                                    code.find_first_not_of("0123456789") == std::string::npos;
                return digits ? std::string() : "a room code is 1 to 9 digits, not \"" + code + "\"";
            },
            "DIGITS"));
    // transform replaces the typed text with the matching entry of the list, so "eu" arrives as
    // "EU" and later code can rely on the exact spelling.
    auto* regionOpt = playCmd->add_option("--region", play.region, "with --room or --quick-play: Asia, US or EU")
        ->transform(CLI::IsMember({"Asia", "US", "EU"}, CLI::ignore_case));
    // A room needs its region, but --map is not excluded, because a host that makes the room
    // chooses the map with it.
    roomOpt->needs(regionOpt)->excludes(sceneOpt);
    // Unlike --room, this rules out --map as well, since quick play picks the map at random.
    auto* quickOpt = playCmd->add_flag("--quick-play", play.quickPlay,
                                       "play online with whoever else is looking for a mission in the region, on a random map")
                         ->needs(regionOpt)
                         ->excludes(roomOpt)
                         ->excludes(sceneOpt)
                         ->excludes(mapOpt);
    playCmd->add_flag("--create", play.create, "with --room: make the room instead of joining it")->needs(roomOpt);
    auto* lobbyOpt = playCmd->add_option("--lobby", play.lobby,
                                         "with --autoplay from the menu: through its lobby, by quick play (quick), making a "
                                         "room (create: its code is said on stderr) or joining one (join:CODE), in --region")
                         ->check(CLI::Validator(
                             [](std::string& how) {
                                 if (how == "quick" || how == "create") return std::string();
                                 // rfind with position 0 is a plain prefix test. The prefix is
                                 // five characters long, so the size must exceed 5 to leave a
                                 // code, and the digit search starts at index 5: "join:1234"
                                 // passes, "join:" and "join:12a" do not.
                                 const bool join = how.rfind("join:", 0) == 0 && how.size() > 5 &&
                                                   how.find_first_not_of("0123456789", 5) == std::string::npos;
                                 return join ? std::string() : "the lobby is quick, create or join:CODE, not \"" + how + "\"";
                             },
                             "HOW"))
                         ->needs(autoplayFlag)
                         ->excludes(roomOpt)
                         ->excludes(quickOpt)
                         ->excludes(mapOpt)
                         ->excludes(sceneOpt);
    // The default 0 lies outside the accepted range, so it can only mean that no number of players
    // was asked for.
    playCmd->add_option("--players", play.players,
                        "with --autoplay online: players the room must hold before the operator steps into the start room")
        ->check(WholeNumberFrom(1, 4))
        ->needs(autoplayFlag);
    auto* serverOpt = playCmd->add_option("--server", play.server,
                                          "with --room or --quick-play: the room server's host (default: the region's in config/rooms.json)");
    // Port 0 cannot be typed, which keeps it free to mean the region's port from the
    // configuration.
    auto* portOpt = playCmd->add_option("--port", play.port,
                                        "with --room or --quick-play: the room server's port (default: the region's in config/rooms.json)")
                        ->check(WholeNumberFrom(1, 65535));
    playCmd->add_option("--ads", play.ads, "how the local adverts behave: ok (watched to the end), fail (every show fails), "
                        "never-loads, closed-early (closed before the reward); default: config/ads.json")
        ->check(CLI::IsMember({"ok", "fail", "never-loads", "closed-early"}));
    // The limit is 24 * 365 * 100 = 876000 hours, a hundred years of 365 days in either direction.
    // Fractions are accepted because the field is a double.
    playCmd->add_option("--clock-offset", play.clockOffsetHours,
                        "hours the game's wall clock stands ahead of the machine's (negative: behind), as if that "
                        "much time had passed between runs: the advert cool-down and the daily missions count it")
        ->check(CLI::Range(-24.0 * 365 * 100, 24.0 * 365 * 100));

    // Left empty when PATH is not given, which makes RunCheck look for the data folder itself.
    std::string checkPath;
    auto* checkCmd = app.add_subcommand("check", "validate data files and list every error");
    checkCmd->add_option("PATH", checkPath, "data folder or file (default: the data folder)");

    std::string iconsOut;
    int iconCell = 64;
    auto* iconsCmd = app.add_subcommand("icons", "draw data/ui/icons.json into a PNG, as the game's icon atlas");
    iconsCmd->add_option("PNG", iconsOut, "file to write")->required();
    iconsCmd->add_option("--cell", iconCell, "pixels per icon")->check(WholeNumberFrom(8, 512));
    MapViewOptions mapView;
    auto* mapViewCmd = app.add_subcommand("map-view", "draw a map's plan from above (walls, doors, spawns, hostiles, bags, traps, patrol routes, the start room) into a PNG");
    mapViewCmd->add_option("N", mapView.level, "level index, as play --map")->required()->check(WholeNumberFrom(0, 999));
    mapViewCmd->add_option("--out", mapView.out, "PNG file to write")->required();
    auto* typesCmd = app.add_subcommand("types", "list every reflected type with its fields and methods");
    // Only here so that the help lists it. A command line that starts with "profile" was already
    // handled at the top of main, with a parser of its own.
    app.add_subcommand("profile", "look at or edit the player's profile (see: kestrel profile --help)");

    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must come before the general one. app.exit prints the answer and returns 0 for them.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // What was wrong, then the usage of the command it was given to.
        const CLI::App* command = &app;
        // At most one subcommand can be given, so the loop ends on that one, or leaves the main
        // app when the mistake came before any command.
        for (const CLI::App* sub : app.get_subcommands()) command = sub;
        fmt::print(stderr, "kestrel: {}\n\n{}", e.what(), command->help());
        return 2;
    }
    log::SetLevel(logLevel);
    // A mistyped --data folder is refused here, for every command, before any search for the data
    // folder begins. An empty value means that the option was not given.
    if (!dataFlag.empty() && !std::filesystem::is_directory(dataFlag)) {
        fmt::print(stderr, "kestrel: --data {}: there is no such folder\n", dataFlag);
        return 2;
    }

    // An App converts to true when it was named on the command line, so at most one of these
    // branches runs.
    if (*playCmd) {
        // What goes online needs a room or quick play: CLI11 says "needs" of one option only.
        for (const CLI::Option* opt : {regionOpt, serverOpt, portOpt})
            if (opt->count() > 0 && roomOpt->count() == 0 && quickOpt->count() == 0 && lobbyOpt->count() == 0) {
                // `play --map 3 --port 5000` ends here, because none of the three ways online was
                // asked for; `play --autoplay --lobby quick --region EU` passes.
                fmt::print(stderr, "kestrel: {} goes with --room, --quick-play or --lobby\n\n{}", opt->get_name(), playCmd->help());
                return 2;
            }
        // The folder is looked up after the parse because the search takes the --data value and
        // the program's own path.
        play.dataDir = FindDataDir(dataFlag, argv[0]);
        return RunPlay(play);
    }
    if (*checkCmd) return RunCheck(checkPath, dataFlag, argv[0]);
    if (*typesCmd) return RunTypes();
    if (*mapViewCmd) {
        mapView.dataDir = FindDataDir(dataFlag, argv[0]);
        return RunMapView(mapView);
    }
    if (*iconsCmd) return RunIcons(iconsOut, iconCell, dataFlag, argv[0]);
    // Reached when no command took over, as in a bare `kestrel`. The help goes to standard output,
    // but the code is 2, so a script does not take it for success.
    fmt::print("{}", app.help());
    return 2;
}
