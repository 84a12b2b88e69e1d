/*
 * Names baked meshes by a hash of what went into them and keeps each in its own file. Key computes
 * the hash, Store writes a 32-byte header followed by the payload, and Load checks that header
 * field by field before returning the payload alone. The two must agree on the layout: magic at 0,
 * version at 4, key at 8, payload size at 16, checksum at 24. Failures come back as return values
 * with an optional reason.
 */
#include "platform/nav/NavMeshCache.h"

#include <DetourNavMesh.h>

#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <system_error>

namespace kestrel {

namespace {

constexpr char kMagic[4] = {'K', 'N', 'A', 'V'};
// Bump when the payload layout or the bake pipeline changes, so old files miss instead of loading.
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8 + 8;

// 64-bit FNV-1a, used both for keys and for payload checksums. It detects accidental damage and is
// not a cryptographic hash.
class Fnv1a {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    // Hashes the object's raw bytes, so pass types without padding, or equal values could give
    // different digests. 0.0f and -0.0f differ here, which costs an extra bake at worst.
    template <class T> void Value(const T& v) { Bytes(&v, sizeof(T)); }
    uint64_t Digest() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t Checksum(const uint8_t* data, size_t size) {
    Fnv1a h;
    h.Bytes(data, size);
    return h.Digest();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Lowest byte first, whatever the machine's byte order: 0x0102 is written as 02 01 and six zeros.
void Append64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t Read64(const uint8_t* p) {
    uint64_t v = 0;
    // The cast comes before the shift because a plain byte promotes to int, where shifting by 32
    // or more is undefined.
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

// Everything the bake result depends on has to be hashed here. A new setting left out would let a
// mesh baked with its old value load as if it matched.
uint64_t NavMeshCache::Key(const NavGeometry& g, const NavBakeSettings& s) {
    Fnv1a h;
    h.Value(kFormatVersion);
    h.Value(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    // Each list's length goes in ahead of its contents, so values cannot move from one list to the
    // next and produce the same byte stream.
    h.Value(static_cast<uint64_t>(g.vertices.size()));
    for (const Vec3& v : g.vertices) {
        h.Value(v.x);
        h.Value(v.y);
        h.Value(v.z);
    }
    h.Value(static_cast<uint64_t>(g.indices.size()));
    if (!g.indices.empty()) h.Bytes(g.indices.data(), g.indices.size() * sizeof(uint32_t));
    // Missing areas mean walkable, so hash what the bake will see rather than what was stored.
    for (size_t t = 0; t < g.TriangleCount(); ++t) h.Value(t < g.areas.size() ? g.areas[t] : kNavWalkable);
    h.Value(static_cast<uint64_t>(g.links.size()));
    for (const NavOffMeshLink& l : g.links) {
        for (const Vec3& v : {l.start, l.end}) {
            h.Value(v.x);
            h.Value(v.y);
            h.Value(v.z);
        }
        h.Value(l.radius);
        h.Value(static_cast<uint8_t>(l.bidirectional));
        h.Value(l.area);
    }
    h.Value(s.agentRadius);
    h.Value(s.agentHeight);
    h.Value(s.maxClimb);
    h.Value(s.maxSlope);
    h.Value(s.cellSize);
    h.Value(s.cellHeight);
    h.Value(s.tileSize);
    h.Value(s.minRegionArea);
    h.Value(s.maxEdgeLength);
    h.Value(s.maxEdgeError);
    return h.Digest();
}

// Pads to 16 hex digits: key 0x2a gives 000000000000002a.navmesh.
std::filesystem::path NavMeshCache::FileFor(uint64_t key) const {
    return directory_ / fmt::format("{:016x}.navmesh", key);
}

// Returns the payload without its header. On a plain miss whyNot is left untouched, which is how
// the caller tells a miss from a rejected file.
std::optional<std::vector<uint8_t>> NavMeshCache::Load(uint64_t key, std::string* whyNot) const {
    auto reject = [&](std::string why) -> std::optional<std::vector<uint8_t>> {
        if (whyNot) *whyNot = std::move(why);
        return std::nullopt;
    };
    std::filesystem::path path = FileFor(key);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt; // a plain miss, nothing to report
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return reject(fmt::format("cannot open {}", path.string()));
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error, so the error flag has to be
    // asked for separately.
    if (std::ferror(f.get())) return reject(fmt::format("cannot read {}", path.string()));

    // The size test comes first: the reads at fixed offsets and the subtraction of kHeaderSize
    // below rely on a full header being present.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return reject(fmt::format("{} is not a navigation cache file", path.string()));
    uint32_t version = 0;
    std::memcpy(&version, bytes.data() + 4, 4);
    if (version != kFormatVersion) return reject(fmt::format("{} has format {}", path.string(), version));
    // Catches a file that was renamed or copied to another key's name.
    if (Read64(bytes.data() + 8) != key) return reject(fmt::format("{} holds another key", path.string()));
    uint64_t size = Read64(bytes.data() + 16);
    // Checked before the checksum, and for equality, so surplus bytes at the end are rejected as
    // well as missing ones.
    if (size != bytes.size() - kHeaderSize) return reject(fmt::format("{} is truncated", path.string()));
    if (Read64(bytes.data() + 24) != Checksum(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize))
        return reject(fmt::format("{} fails its checksum", path.string()));
    bytes.erase(bytes.begin(), bytes.begin() + kHeaderSize);
    return bytes;
}

// Writes to a temporary name and renames at the end, so an interrupted write does not leave a
// partial file under the name Load looks for.
bool NavMeshCache::Store(uint64_t key, const std::vector<uint8_t>& payload, std::string* whyNot) const {
    auto fail = [&](std::string why) {
        if (whyNot) *whyNot = std::move(why);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) return fail(fmt::format("cannot create {}: {}", directory_.string(), ec.message()));

    std::vector<uint8_t> header(kMagic, kMagic + 4);
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(kFormatVersion >> (8 * i)));
    Append64(header, key);
    Append64(header, payload.size());
    Append64(header, Checksum(payload.data(), payload.size()));

    std::filesystem::path path = FileFor(key);
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        File f(std::fopen(temp.c_str(), "wb"));
        if (!f) return fail(fmt::format("cannot write {}", temp.string()));
        bool ok = std::fwrite(header.data(), 1, header.size(), f.get()) == header.size() &&
                  std::fwrite(payload.data(), 1, payload.size(), f.get()) == payload.size();
        // fwrite may only have filled the buffer, so flushing here brings out errors such as a
        // full disk. fflush stands first so that it runs even after a short write.
        ok = std::fflush(f.get()) == 0 && ok;
        if (!ok) {
            // The file is closed before removal, and the enclosing block closes it before the
            // rename, because Windows can refuse both on an open file.
            f.reset();
            std::filesystem::remove(temp, ec);
            return fail(fmt::format("cannot write {}", temp.string()));
        }
    }
    // Replaces an existing file of that name, which is how a rejected cache file gets overwritten
    // by the new bake.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail(fmt::format("cannot rename into {}", path.string()));
    }
    return true;
}

} // namespace kestrel
