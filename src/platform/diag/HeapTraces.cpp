#include "platform/diag/HeapTraces.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kestrel::diag::HeapTraces {
namespace {

constexpr int kDepth = 16;
constexpr int kSamples = 1 << 16;
struct Trace {
    void* frames[kDepth];
    int depth;
};
Trace gTraces[kSamples];
int gCount = 0;

bool IsThisExecutable(const std::string& binary) {
    std::error_code ec;
    static const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
    return !self.empty() && std::filesystem::canonical(binary, ec) == self;
}

/// A frame of this executable that backtrace_symbols could not name (a local or inlined function):
/// "binary(+0x12) [0x...]". addr2line names it from the symbol tables, once per address. Frames in
/// shared libraries stay raw: without their debug symbols addr2line would name the nearest export.
std::string NameByAddr2line(const std::string& s, std::map<std::string, std::string>& cache) {
    auto open = s.find("(+"), close = s.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return s;
    std::string binary = s.substr(0, open), offset = s.substr(open + 2, close - open - 2);
    if (!IsThisExecutable(binary)) return s;
    auto [it, fresh] = cache.try_emplace(binary + offset, s);
    if (!fresh) return it->second;
    if (binary.find_first_of("'\"$`\\") != std::string::npos || offset.find_first_not_of("0123456789abcdefx") != std::string::npos)
        return s;
    std::string command = "addr2line -Cf -e '" + binary + "' " + offset + " 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        if (std::fgets(line, sizeof line, pipe) && line[0] != '?') {
            std::string name = line;
            name.erase(name.find_last_not_of('\n') + 1);
            it->second = name + " [local]";
        }
        ::pclose(pipe);
    }
    return it->second;
}

/// "binary(mangled+0x12) [0x...]" -> the demangled name.
std::string Demangle(const char* symbol, std::map<std::string, std::string>& cache) {
    std::string s = symbol;
    auto open = s.find('('), plus = s.find('+', open);
    if (open != std::string::npos && plus == open + 1) return NameByAddr2line(s, cache);
    if (open == std::string::npos || plus == std::string::npos) return s;
    std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    std::free(d);
    return out;
}

bool IsAllocatorFrame(const std::string& name) {
    // Judged by the function's own name, not its template arguments (std::allocator is everywhere).
    std::string fn = name.substr(0, name.find('('));
    return fn.rfind("operator new", 0) == 0 || fn.find("allocat") != std::string::npos ||
           fn.find("malloc") != std::string::npos || fn.find("Alloc") != std::string::npos ||
           fn.find("kestrel::diag::") != std::string::npos;
}

} // namespace

void Record() {
    if (gCount >= kSamples) return;
    Trace& t = gTraces[gCount++];
    t.depth = backtrace(t.frames, kDepth);
}

void Print(std::FILE* out) {
    std::map<std::string, std::string> names;
    std::map<std::string, int> sites;
    for (int i = 0; i < gCount; ++i) {
        const Trace& t = gTraces[i];
        char** symbols = backtrace_symbols(t.frames, t.depth);
        std::string key;
        // Skip the counting frames and the allocators; keep the first few game and engine frames.
        int kept = 0;
        for (int f = 1; f < t.depth && kept < 7; ++f) {
            std::string n = Demangle(symbols[f], names);
            if (IsAllocatorFrame(n)) continue;
            key += (kept ? "\n      <- " : "") + n.substr(0, 160);
            ++kept;
        }
        // Nothing but allocator frames: show the raw frames so the site can still be found.
        for (int f = 1; key.empty() && f < t.depth; ++f) key += (f > 1 ? "\n      <- " : "") + Demangle(symbols[f], names).substr(0, 160);
        std::free(symbols);
        ++sites[key];
    }
    std::vector<std::pair<int, std::string>> sorted;
    for (auto& [k, n] : sites) sorted.push_back({n, k});
    std::sort(sorted.rbegin(), sorted.rend());
    std::fprintf(out, "allocation sites (%d traced):\n", gCount);
    for (const auto& [n, key] : sorted) std::fprintf(out, "  %5d  %s\n", n, key.c_str());
}

} // namespace kestrel::diag::HeapTraces
