#pragma once
// `kestrel play --report FILE`: the mission report as one JSON object, written when the report screen
// opens. An autoplay run keeps one file too: the mission's keys first, then the operator's own.
#include <filesystem>
#include <optional>
#include <string>

#include "mission/MissionReport.h"

namespace kestrel {

class World;

class MissionReportFile {
public:
    /// Listens for the report in `world` (adds its MissionReportService). With `writeAtOnce` the file
    /// is written as soon as the report comes; otherwise only by WriteMerged.
    MissionReportFile(World& world, std::filesystem::path file, bool writeAtOnce);

    const std::optional<MissionReport>& report() const { return report_; }
    /// The file has been written.
    bool written() const { return written_; }
    /// Writing failed (the message is printed once).
    bool failed() const { return failed_; }

    /// Writes the mission keys (when there is a report) followed by the keys of `extraJson`, a JSON
    /// object whose keys the mission's own override.
    bool WriteMerged(const std::string& extraJson);

private:
    bool Write(const std::string& text);

    std::filesystem::path file_;
    bool writeAtOnce_;
    std::optional<MissionReport> report_;
    bool written_ = false;
    bool failed_ = false;
};

} // namespace kestrel
