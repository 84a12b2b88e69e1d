/*
 * Makes a uniquely named folder for its owner to fill and deletes the whole tree when the owner is
 * destroyed.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace kestrel::test {

TempDir::TempDir(const std::string& prefix) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        // False also for a name already taken, so a collision draws another number instead of
        // sharing a folder.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    std::abort();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace kestrel::test
