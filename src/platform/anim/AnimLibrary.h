#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/LoadContext.h"

namespace kestrel {

/// The clips and controllers under <data>/anim/, each file parsed once and then shared.
class AnimLibrary {
public:
    explicit AnimLibrary(std::filesystem::path dataRoot) : root_(std::move(dataRoot)) {}
    const std::filesystem::path& root() const { return root_; }

    /// anim/clips/<name>.json; null with the error reported into ctx at `pointer` (and the clip file's
    /// own errors, which name that file).
    std::shared_ptr<const AnimationClip> LoadClip(std::string_view name, LoadContext& ctx, const std::string& pointer);
    /// anim/controllers/<name>.json; null with every problem (its own and its clips') in `errors`.
    std::shared_ptr<const AnimatorController> LoadController(std::string_view name, std::vector<DataError>& errors);

private:
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
};

/// Reads every clip and controller under <dataRoot>/anim, in name order, and returns every problem.
std::vector<DataError> CheckAnimData(const std::filesystem::path& dataRoot);

} // namespace kestrel
