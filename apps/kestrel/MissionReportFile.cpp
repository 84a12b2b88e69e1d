/*
 * Keeps the first mission report the world publishes and, when asked, writes its text at once;
 * otherwise the caller passes its own text to Write later.
 */
#include "MissionReportFile.h"

#include <fmt/format.h>
#include <fstream>

#include "platform/core/World.h"

namespace kestrel {

MissionReportFile::MissionReportFile(World& world, std::filesystem::path file, bool writeAtOnce)
    : file_(std::move(file)), writeAtOnce_(writeAtOnce) {
    // The callback captures this, so the object must stay at its address for as long as reports
    // can arrive.
    world.AddService<MissionReportService>([this](const MissionReport& r) {
        // A restarted mission reports again; the file keeps the first, which ended the run.
        if (report_) return;
        report_ = r;
        if (writeAtOnce_) Write(MissionReportText(r));
    });
}

bool MissionReportFile::Write(const std::string& text) {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    // Closing flushes the buffer, so a late error such as a full disk still counts as a failed
    // write.
    if (out) out.close();
    if (!out) {
        if (!failed_) fmt::print(stderr, "kestrel: cannot write the report {}\n", file_.string());
        failed_ = true;
        return false;
    }
    written_ = true;
    return true;
}

} // namespace kestrel
