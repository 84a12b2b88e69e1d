#pragma once
// `kestrel play --report FILE`: the mission report as one JSON object (MissionReportText), written when
// the report screen opens. An autoplay run keeps the report instead, for its own report to carry at
// its end, and writes that text here: the bytes it prints.
#include <filesystem>
#include <optional>
#include <string>

#include "mission/MissionReport.h"

namespace kestrel {

class World;

class MissionReportFile {
public:
    /// Listens for the report in `world` (adds its MissionReportService). With `writeAtOnce` the file
    /// is written as soon as the report comes; otherwise only by Write. An empty `file` only keeps it.
    MissionReportFile(World& world, std::filesystem::path file, bool writeAtOnce);

    /// The first report the mission published; none before its screen opened.
    const std::optional<MissionReport>& report() const { return report_; }
    /// The file has been written.
    bool written() const { return written_; }
    /// Writing failed (the message is printed once).
    bool failed() const { return failed_; }

    /// Writes `text` as the whole file; false when it cannot be written.
    bool Write(const std::string& text);

private:
    std::filesystem::path file_;
    bool writeAtOnce_;
    std::optional<MissionReport> report_;
    bool written_ = false;
    bool failed_ = false;
};

} // namespace kestrel
