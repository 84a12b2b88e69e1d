#include "MissionReportFile.h"

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace kestrel {

MissionReportFile::MissionReportFile(World& world, std::filesystem::path file, bool writeAtOnce)
    : file_(std::move(file)), writeAtOnce_(writeAtOnce) {
    world.AddService<MissionReportService>([this](const MissionReport& r) {
        // A restarted mission reports again; the file keeps the first, which ended the run.
        if (report_) return;
        report_ = r;
        if (writeAtOnce_) Write(MissionReportText(r));
    });
}

bool MissionReportFile::WriteMerged(const std::string& extraJson) {
    nlohmann::ordered_json j = report_ ? MissionReportJson(*report_) : nlohmann::ordered_json::object();
    auto extra = nlohmann::ordered_json::parse(extraJson, nullptr, false);
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            if (!j.contains(it.key())) j[it.key()] = it.value();
    return Write(j.dump(2) + "\n");
}

bool MissionReportFile::Write(const std::string& text) {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    if (out) out << text;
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
