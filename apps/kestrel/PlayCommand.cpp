#include "PlayCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MapWatch.h"
#include "ConsoleOverlay.h"
#include "common/WallClock.h"
#include "platform/ads/AdsService.h"
#include "platform/ads/LocalAdvertising.h"
#include "EventLogFile.h"
#include "common/MissionHub.h"
#include "GameSession.h"
#include "InputRecording.h"
#include "RoomRunWatch.h"
#include "demo/autoplay/AutoplayOperator.h"
#include "demo/autoplay/AutoplayService.h"
#include "platform/console/Console.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "MissionReportFile.h"
#include "mission/MissionMaps.h"
#include "frontend/ManagerMenu.h"
#include "platform/input/WebBrowser.h"
#include "frontend/RoomLaunch.h"
#include "platform/store/ProfileStore.h"
#include "platform/net/RoomService.h"
#include "common/ProfileKeys.h"
#include "platform/render/WindowedRun.h"
#include "PerfOverlay.h"
#include "UiOverlay.h"

namespace kestrel {

// Declared here too because the autoplay helpers take a pointer to it even in builds that do not
// include its header.
class MissionReportFile;

namespace {
/// Holds a headless run to the wall clock while it is online. Offline a run steps as fast as it can;
/// online its peers, the room server and its timeouts live in real time, so a frame of simulation
/// waits for its time. A run that goes online from the menu starts keeping time there.
class Pace {
public:
    explicit Pace(World& world) {
        if (auto* rooms = world.GetService<net::RoomService>()) client_ = &rooms->client();
    }
    void AfterFrame(const World& world) {
        const bool online =
            client_ && !client_->OfflineMode() && client_->State() != net::ClientState::Disconnected;
        if (!online) {
            pacing_ = false;
            return;
        }
        const double t = world.time().unscaledTime();
        if (!pacing_) {
            pacing_ = true;
            start_ = std::chrono::steady_clock::now();
            startTime_ = t;
            return;
        }
        std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(t - startTime_)));
    }

private:
    const net::RoomClient* client_ = nullptr;
    bool pacing_ = false;
    std::chrono::steady_clock::time_point start_;
    double startTime_ = 0.0;
};

/// Steps `seconds` of simulation, or until `stop` says so; with a replay, its input for as many frames
/// as it recorded.
int RunHeadless(World& world, const std::string& sceneName, float seconds, int frameLimit,
                const std::function<bool()>& stop, InputReplay* replay) {
    const float dt = world.time().fixedDeltaTime();
    int64_t frames = frameLimit > 0 ? frameLimit : static_cast<int64_t>(seconds / dt + 0.5f);
    if (replay && replay->frames() >= 0) frames = replay->frames();
    // A file written by hand has no end line: it runs for --seconds, and at least to its last line.
    else if (replay) frames = std::max(frames, replay->lastFrame() + 1);
    auto start = std::chrono::steady_clock::now();
    Pace pace(world);
    for (int64_t i = 0; i < frames && !world.quitRequested(); ++i) {
        if (replay) world.Frame(replay->Apply(world.time().frameCount(), world, dt));
        else if (stop && stop()) break;
        else world.Frame(dt);
        pace.AfterFrame(world);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t objects = 0;
    world.VisitObjects([&](GameObject&) { ++objects; });
    fmt::print("{}: {} frames, {} fixed steps, {:.2f} s simulated in {:.3f} s, {} objects, state {:016x}\n", sceneName,
               world.time().frameCount(), world.time().fixedStepCount(), world.time().time(), wall, objects,
               world.StateHash());
    // A script that could not work the screen it meant to has not tested what it meant to.
    return replay && replay->failures() > 0 ? 1 : 0;
}

ads::LocalAdvertising* LocalAdverts(World& world) {
    auto* service = world.GetService<ads::AdsService>();
    return service ? service->local() : nullptr;
}

AutoplayOptions AutoplayOptionsOf(const PlayOptions& options) {
    AutoplayOptions a;
    a.seed = options.seed;
    using K = AutoplayLobby::Kind;
    if (options.lobby == "quick") a.lobby.kind = K::QuickPlay;
    else if (options.lobby == "create") a.lobby.kind = K::CreateRoom;
    else if (options.lobby.rfind("join:", 0) == 0) a.lobby = {K::JoinRoom, options.lobby.substr(5), 0};
    if (const int32_t region = RoomLaunch::RegionIndex(options.region); region >= 0) a.lobby.region = region;
    a.waitForPlayers = options.players;
    a.timeLimit = options.timeLimit;
    // Progress is for the person watching; standard output carries only the report.
    a.progress = [](const std::string& line) { fmt::print(stderr, "{}\n", line); };
    return a;
}

/// Prints the report with the mission's when it came, writes the same text where asked, and turns it
/// into the exit code. A run stopped from outside (the room lost, the window closed) says so, as the
/// operator says why when it ends a run itself.
int FinishAutoplay(const AutoplayOperator& op, const PlayOptions& options, MissionReportFile& missionReport,
                   RoomRunWatch* roomWatch) {
    AutoplayReport report = op.Report();
    report.mission = missionReport.report();
    // A run whose room failed it (refused, unreachable, shut down, lost) played no mission to its end:
    // it says what the operator last saw and why, writes no report file, and exits 1.
    const bool roomFailed = !report.extracted && roomWatch && roomWatch->Finish();
    if (roomFailed) {
        report.mission.reset();
        report.failure = roomWatch->reason();
    }
    if (!op.finished() && !report.failure.empty()) fmt::print(stderr, "kestrel: autoplay failed: {}\n", report.failure);
    const std::string text = report.ToJson();
    fmt::print("{}", text);
    std::fflush(stdout);
    if (roomFailed) return 1;
    if (!options.report.empty() && !missionReport.Write(text)) return 1;
    return report.extracted ? 0 : 3;
}

int RunAutoplayHeadless(World& world, const PlayOptions& options, MissionReportFile& missionReport,
                        RoomRunWatch* roomWatch) {
    AutoplayOperator op(world, AutoplayOptionsOf(options));
    const float dt = world.time().fixedDeltaTime();
    Pace pace(world);
    while (!op.finished() && !world.quitRequested()) {
        op.BeforeFrame();
        world.Frame(dt);
        op.AfterFrame();
        pace.AfterFrame(world);
    }
    return FinishAutoplay(op, options, missionReport, roomWatch);
}
} // namespace

std::unique_ptr<GameSession> CreatePlaySession(const PlayOptions& options) {
    RoomServerOptions rooms;
    if (!options.room.empty() || options.quickPlay || !options.lobby.empty())
        rooms = {options.region, options.server, options.port};
    auto session = GameSession::Create(
        {options.dataDir, options.seed, options.headless, options.profileDir, options.recordAudio}, rooms);
    if (!session) return nullptr;
    World& world = session->world();
    if (auto* clock = world.GetService<WallClock>())
        clock->Advance(std::chrono::seconds(std::llround(options.clockOffsetHours * 3600.0)));
    if (ads::LocalAdvertising* local = LocalAdverts(world)) {
        // The advert card wants a window to be seen in; a replayed input file runs headless.
        local->SetWindow(!options.headless && options.input.empty());
        ads::LocalAdsMode mode{};
        if (!options.ads.empty()) {
            if (!ads::ParseLocalAdsMode(options.ads, mode)) {
                fmt::print(stderr, "kestrel: there is no advert mode \"{}\" (ok, fail, never-loads, closed-early)\n",
                           options.ads);
                return nullptr;
            }
            local->ForceMode(mode);
        }
    }
    return session;
}

std::string PrepareScene(GameSession& session, const PlayOptions& options, int& exitCode) {
    World& world = session.world();
    exitCode = 0;
    if (options.quickPlay) {
        if (world.sceneList().size() <= size_t(ManagerMenu::kGameScene) || !session.profile()) {
            fmt::print(stderr, "kestrel: quick play needs the game scene (build index {}) and a profile\n",
                       ManagerMenu::kGameScene);
            exitCode = 1;
            return {};
        }
        const int32_t server = RoomLaunch::RegionIndex(options.region);
        if (server < 0) {
            fmt::print(stderr, "kestrel: there is no region \"{}\" (Asia, US or EU)\n", options.region);
            exitCode = 2;
            return {};
        }
        // The menu's Quick Play: its keys, and the host of the room found draws the map.
        RoomLaunch::WriteQuickPlay(*session.profile(), server);
        session.profile()->SetInt(profile_keys::NightMode, options.night ? 1 : 0);
        fmt::print(stderr, "kestrel: quick play in {} through {}\n", RoomLaunch::RegionLabel(server),
                   session.roomServer());
        return world.sceneList()[size_t(ManagerMenu::kGameScene)];
    }
    if (options.map >= 0 || !options.room.empty()) {
        const bool online = !options.room.empty();
        const bool chooses = !online || options.create;  // a joiner plays the host's map
        const int32_t level = options.map >= 0 ? options.map : 0;
        const MissionMap* map = FindMissionMap(level);
        if (chooses && !map) {
            fmt::print(stderr, "kestrel: level {} has no map\n", level);
            exitCode = 2;
            return {};
        }
        if (world.sceneList().size() <= size_t(ManagerMenu::kGameScene)) {
            fmt::print(stderr, "kestrel: {}/scenes/scenes.json lists no game scene (build index {})\n",
                       options.dataDir.string(), ManagerMenu::kGameScene);
            exitCode = 1;
            return {};
        }
        if (!session.profile()) {
            fmt::print(stderr, "kestrel: no profile store to write the launch keys to\n");
            exitCode = 1;
            return {};
        }
        const char* time = options.night ? "night" : "day";
        if (!online) {
            ManagerMenu::WriteLaunchKeys(*session.profile(), level, options.night ? 1 : 0);
            fmt::print(stderr, "kestrel: {} ({}) offline\n", map->scene, time);
        } else {
            const int32_t server = RoomLaunch::RegionIndex(options.region);
            if (server < 0) {
                fmt::print(stderr, "kestrel: there is no region \"{}\" (Asia, US or EU)\n", options.region);
                exitCode = 2;
                return {};
            }
            RoomLaunch{options.room, server, options.create}.Write(*session.profile(), level, options.night ? 1 : 0);
            if (options.create)
                fmt::print(stderr, "kestrel: {} ({}) in new room {} in {}, through {}\n", map->scene, time, options.room,
                           RoomLaunch::RegionLabel(server), session.roomServer());
            else
                fmt::print(stderr, "kestrel: joining room {} in {} through {}; its host chooses the map{}\n", options.room,
                           RoomLaunch::RegionLabel(server), session.roomServer(),
                           options.map >= 0 ? " (--map is ignored)" : "");
        }
        return world.sceneList()[size_t(ManagerMenu::kGameScene)];
    }
    if (!options.scene.empty()) {
        if (std::filesystem::is_regular_file(options.dataDir / "scenes" / (options.scene + ".json"))) return options.scene;
        // A mistyped name: say so and list what there is, rather than a file that cannot be opened.
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(options.dataDir / "scenes", error))
            if (entry.path().extension() == ".json" && entry.path().stem() != "scenes")
                names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        fmt::print(stderr, "kestrel: there is no scene \"{}\"; the scenes are: {}\n", options.scene,
                   fmt::join(names, ", "));
        exitCode = 2;
        return {};
    }
    if (world.sceneList().empty()) {
        fmt::print(stderr, "kestrel: {}/scenes/scenes.json lists no scenes\n", options.dataDir.string());
        exitCode = 1;
        return {};
    }
    return world.sceneList().front();
}

int RunPlay(const PlayOptions& options) {
    if (options.headless && !options.screenshot.empty()) {
        fmt::print(stderr, "kestrel: --screenshot needs a window, so it does not go with --headless (without a "
                           "display the window is drawn offscreen)\n");
        return 2;
    }
    if (options.dataDir.empty()) {
        fmt::print(stderr, "kestrel: no data folder found (use --data DIR or set KESTREL_DATA_DIR)\n");
        return 1;
    }
    auto session = CreatePlaySession(options);
    if (!session) return 1;
    World& world = session->world();
    if (!options.recordInput.empty() && !InputRecorder::Attach(world, options.recordInput)) return 1;
    std::unique_ptr<InputReplay> replay;
    if (!options.input.empty()) {
        replay = InputReplay::Load(options.input, world.time().fixedDeltaTime());
        if (!replay) return 1;
    }
    const bool windowed = !options.headless && !replay;
    std::optional<ConsoleOverlay> console;
    if (KESTREL_CONSOLE_BY_DEFAULT || options.console || !options.exec.empty()) console.emplace(world, windowed);
    if (replay && replay->hasConsoleLines()) {
        if (!console) {
            fmt::print(stderr, "kestrel: {} holds console lines; a release build runs them only with --console\n",
                       options.input.string());
            return 2;
        }
        Console* c = &console->console();
        replay->onConsole = [c](const std::string& line) { c->Execute(line, ConsoleFrom::Input); };
    }
    // Before anything loads, so the log starts with the first scene; it goes before the session does.
    std::unique_ptr<EventLogFile> eventLog;
    if (!options.events.empty()) {
        eventLog = EventLogFile::Open(world, session->profile(), options.events, options.eventsLog);
        if (!eventLog) return 1;
    }
    if (options.kit) {
        // Switched on in every mission controller as its scene arrives, before the operator asks it for
        // the kit at the operator's start.
        world.AddSceneLoadedListener([&world](Scene&) {
            std::vector<MissionHub*> hubs;
            world.FindObjectsOfType(hubs, true);
            for (MissionHub* hub : hubs) hub->TestingAbilities = true;
        });
    }
    int prepared = 0;
    const std::string scene = PrepareScene(*session, options, prepared);
    if (scene.empty()) return prepared;
    // Online (from the command line or the menu), a failed join or a lost server ends a run nobody
    // watches, and tells a window's player; it goes before the session does.
    auto roomWatch = std::make_unique<RoomRunWatch>(*session, !windowed || options.autoplay);
    auto onlineFailed = [&] { return roomWatch->Finish(); };
    // The autoplay operator's run keeps the mission's report, with or without --report, to print it
    // with its own keys at its end and write that text; any other run writes the mission's report the
    // moment its screen opens.
    std::optional<MissionReportFile> missionReport;
    if (options.autoplay || !options.report.empty()) missionReport.emplace(world, options.report, !options.autoplay);
    MissionReportFile* reportFile = missionReport ? &*missionReport : nullptr;
    // Without a report the run has failed its purpose: exit 1.
    auto reportWritten = [reportFile] { return reportFile && reportFile->written(); };
    auto reportCode = [&](int rc) {
        if (onlineFailed() && !reportWritten()) return 1;
        if (rc != 0 || !reportFile) return rc;
        if (!reportFile->written()) {
            if (!reportFile->failed()) fmt::print(stderr, "kestrel: the run ended without a mission report\n");
            return 1;
        }
        return 0;
    };
    std::function<bool()> stopHeadless = [reportFile] { return reportFile && reportFile->written(); };
    auto loaded = world.LoadSceneNow(scene);
    if (!loaded.ok()) {
        for (const auto& e : loaded.errors) fmt::print(stderr, "{}\n", e.ToString());
        return 1;
    }
    MapWatch* watch = nullptr;
    if (options.watch && options.map >= 0)
        if (const MissionMap* map = FindMissionMap(options.map))
            watch = &world.AddService<MapWatch>(world, options.dataDir / "scenes" / (std::string(map->scene) + ".json"));
    // In a window the script runs once the view exists, so it may open the console for a picture.
    auto exec = [&] { return !console || options.exec.empty() || console->Exec(options.exec); };
    if (!windowed && !exec()) return 2;
    if (windowed) {
        WindowedOptions w;
        w.headlessSeconds = options.seconds;
        w.loop.screenshotPath = options.screenshot;
        w.window.width = options.width;
        w.window.height = options.height;
        w.loop.frames = options.frames;
        // Screenshots and frame-limited runs step by exactly one frame each, so they repeat.
        w.loop.fixedFrameTime = !options.screenshot.empty() || options.frames > 0;
        // A window has a player at it, whose browser the menu's links open.
        if (!world.GetService<WebBrowser>()) world.AddService<WebBrowser>();
        UiOverlay overlay(world, options.touch);
        overlay.Install(w);
        PerfOverlay perf(world);
        overlay.AddUnderPanel([&perf] { perf.Draw(); });
        if (watch) overlay.AddPanel([watch] { watch->DrawErrors(); });
        // Over the F3 panel: it is what is being typed into.
        if (console) console->Install(overlay, w);
        if (!exec()) return 2;
        if (options.autoplay) {
            AutoplayOperator op(world, AutoplayOptionsOf(options));
            world.AddService<AutoplayService>(op);
            int rc = RunWindowed(world, w);
            if (rc == 0) rc = FinishAutoplay(op, options, *reportFile, roomWatch.get());
            if (onlineFailed() && !reportWritten()) rc = 1;
            world.Shutdown();
            return rc;
        }
        int rc = reportCode(RunWindowed(world, w));
        world.Shutdown();
        return rc;
    }
    if (options.autoplay) {
        int rc = RunAutoplayHeadless(world, options, *reportFile, roomWatch.get());
        if (onlineFailed() && !reportWritten()) rc = 1;
        world.Shutdown();
        return rc;
    }
    int rc = reportCode(
        RunHeadless(world, scene, options.seconds, options.frames, stopHeadless, replay.get()));
    world.Shutdown();
    return rc;
}

} // namespace kestrel
