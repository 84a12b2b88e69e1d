#pragma once
// A headless world for tests: register types, build or load a scene, step fixed frames, inject input,
// record events and log warnings, and hash the state.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/TempDir.h"

namespace kestrel::test {

/// Collects log messages of at least `level` while it lives.
class LogCapture {
public:
    explicit LogCapture(log::Level level = log::Level::Warning);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& messages() const { return messages_; }
    /// Messages containing `needle`.
    int Count(std::string_view needle) const;

private:
    int id_ = 0;
    log::Level level_;
    std::vector<std::string> messages_;
};

/// The repository's data folder (KESTREL_DATA_DIR, set by CTest), or "" when unknown.
std::filesystem::path RepoDataDir();

class TestWorld {
public:
    struct Options {
        uint64_t seed = 1;
        /// Use the repository's data folder (scenes, prefabs, layers); otherwise a private empty one.
        bool repoData = false;
    };
    TestWorld() : TestWorld(Options{}) {}
    explicit TestWorld(Options options);

    template <class T> TestWorld& Register() {
        types_->Register<T>();
        return *this;
    }
    TypeRegistry& types() { return *types_; }
    World& world() { return *world_; }
    World* operator->() { return world_.get(); }
    InputState& input() { return world_->input(); }
    /// Data folder of this world (the private temp one unless repoData).
    const std::filesystem::path& dataDir() const { return dataDir_; }

    /// Writes `json` as a data file under the private data folder ("resources/Props/Crate.json");
    /// a failure on a world that uses the repository's data.
    void WriteData(const std::string& relativePath, const nlohmann::json& json);
    /// Loads a scene given as JSON, without writing it anywhere.
    LoadResult<Scene> LoadScene(const nlohmann::json& scene, const std::string& name = "Test",
                                LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads a scene of the data folder by name.
    LoadResult<Scene> LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

    /// Runs `frames` frames of one fixed step each (0.02 s).
    void Step(int frames = 1);
    /// Runs frames of an arbitrary length.
    void Frames(int frames, float deltaTime);
    /// Runs until `seconds` of frame time have passed, in fixed-step frames.
    void RunFor(float seconds);

    /// Test components record what happened here, in order.
    std::vector<std::string>& events() { return events_; }
    void Record(std::string e) { events_.push_back(std::move(e)); }
    uint64_t Hash() const { return world_->StateHash(); }

private:
    std::unique_ptr<TempDir> temp_;
    std::filesystem::path dataDir_;
    std::unique_ptr<TypeRegistry> types_;
    std::unique_ptr<World> world_;
    std::vector<std::string> events_;
};

} // namespace kestrel::test
