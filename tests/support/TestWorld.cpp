/*
 * Builds the world a test drives, on either a private temp data folder or the repository's, and
 * captures log messages through an observer. The constructor settles the folder first, since the
 * world is given its path; loading and stepping then pass through to that world. RunFor goes
 * through Step, so both advance by the world's fixed time step.
 */
#include "support/TestWorld.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace kestrel::test {

LogCapture::LogCapture(log::Level level) : level_(level) {
    // The observer holds this object's address, so the destructor has to unregister it before the
    // messages go.
    id_ = log::AddObserver([this](log::Level l, std::string_view m) {
        if (static_cast<int>(l) >= static_cast<int>(level_)) messages_.emplace_back(m);
    });
}

LogCapture::~LogCapture() { log::RemoveObserver(id_); }

int LogCapture::Count(std::string_view needle) const {
    int n = 0;
    for (const auto& m : messages_)
        if (m.find(needle) != std::string::npos) ++n;
    return n;
}

std::filesystem::path RepoDataDir() {
    if (const char* d = std::getenv("KESTREL_DATA_DIR")) return d;
    return {};
}

TestWorld::TestWorld(Options options) : types_(std::make_unique<TypeRegistry>()) {
    if (options.repoData) {
        dataDir_ = RepoDataDir();
    } else {
        // Set in this branch alone, temp_ later tells WriteData that the folder is private and may
        // be written.
        temp_ = std::make_unique<TempDir>("kestrel-world");
        dataDir_ = temp_->path();
        std::filesystem::create_directories(dataDir_ / "scenes");
    }
    world_ = std::make_unique<World>(*types_, WorldOptions{options.seed, dataDir_});
}

void TestWorld::WriteData(const std::string& relativePath, const nlohmann::json& json) {
    if (!temp_) {
        // Tests run in parallel against the one repository folder: writing there would race and
        // leave files behind in the checkout.
        ADD_FAILURE() << "WriteData(\"" << relativePath << "\") on a world using the repository's data";
        return;
    }
    auto file = dataDir_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json.dump(2);
    // Drops resources already read, so a file rewritten mid-test is not served from the cache.
    world_->resources().ClearCache();
}

LoadResult<Scene> TestWorld::LoadScene(const nlohmann::json& scene, const std::string& name, LoadSceneMode mode) {
    return world_->LoadSceneJson(scene, name, mode);
}

LoadResult<Scene> TestWorld::LoadScene(const std::string& name, LoadSceneMode mode) {
    return world_->LoadSceneNow(name, mode);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Frame(world_->time().fixedDeltaTime());
}

void TestWorld::Frames(int frames, float deltaTime) {
    for (int i = 0; i < frames; ++i) world_->Frame(deltaTime);
}

void TestWorld::RunFor(float seconds) {
    // The added half rounds to the nearest frame: 0.5 s at 0.02 s a frame is 25 frames even if the
    // division gives 24.999.
    int frames = static_cast<int>(seconds / world_->time().fixedDeltaTime() + 0.5f);
    Step(frames);
}

} // namespace kestrel::test
