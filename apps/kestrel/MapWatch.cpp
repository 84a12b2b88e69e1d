#include "MapWatch.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "frontend/ManagerMenu.h"
#include "platform/core/DataCheck.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UiImGui.h"

namespace kestrel {
namespace {

// Often enough that a saved file is in play by the time the author looks back at the window.
constexpr auto kPollEvery = std::chrono::milliseconds(500);
// Lines of errors shown over the game; the rest are on standard error.
constexpr size_t kShownErrors = 6;

/// FNV-1a of the file's bytes; 0 when it cannot be read (a save in progress).
uint64_t HashFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    uint64_t h = 1469598103934665603ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) h = (h ^ uint8_t(*it)) * 1099511628211ull;
    return h;
}

} // namespace

MapWatch::MapWatch(World& world, std::filesystem::path sceneFile)
    : world_(world), file_(std::move(sceneFile)), lastHash_(HashFile(file_)), nextPoll_(std::chrono::steady_clock::now() + kPollEvery) {}

void MapWatch::OnFrameEnd(World&) {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextPoll_) return;
    nextPoll_ = now + kPollEvery;
    Poll();
}

void MapWatch::Poll() {
    const uint64_t hash = HashFile(file_);
    if (hash == 0 || hash == lastHash_) return;
    lastHash_ = hash;
    DataCheckReport report = CheckData(file_, world_.types());
    if (!report.errors.empty()) {
        errors_.clear();
        for (const DataError& e : report.errors) errors_.push_back(e.ToString());
        fmt::print(stderr, "kestrel: {} changed but has {} error(s); still playing the last good map\n", file_.string(),
                   errors_.size());
        for (const std::string& e : errors_) fmt::print(stderr, "{}\n", e);
        return;
    }
    if (!errors_.empty()) fmt::print(stderr, "kestrel: {} is mended\n", file_.string());
    errors_.clear();
    ++reloads_;
    log::Info("watch: {} changed; playing it again from the start room", file_.string());
    // The file is read afresh, not from what the last load kept.
    world_.resources().ClearCache();
    world_.LoadScene(ManagerMenu::kGameScene);
}

void MapWatch::DrawErrors() const {
    if (errors_.empty()) return;
    std::vector<std::string> lines{fmt::format("{} has errors; the last good map plays on:", file_.filename().string())};
    for (size_t i = 0; i < errors_.size() && i < kShownErrors; ++i) lines.push_back(errors_[i]);
    if (errors_.size() > kShownErrors) lines.push_back(fmt::format("... and {} more (see standard error)", errors_.size() - kShownErrors));
    std::vector<const char*> text;
    for (const std::string& l : lines) text.push_back(l.c_str());
    DrawTextPanel(text);
}

} // namespace kestrel
