/*
 * Turns numbers, texts, vectors and tagged values into bytes and back. Wider types are built on
 * U16 and U32, which alone fix the byte order. Apart from the kind byte of Val nothing in the
 * stream names a field, so reads must follow the order of the writes.
 */
#include "platform/net/Wire.h"

#include <bit>
#include <cmath>
#include <fmt/format.h>

namespace kestrel::net {

// Grown once per field rather than once per byte: the relay writes these for every message it forwards.
void WireWriter::U16(uint16_t v) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + 2);
    // Low byte first: 0x1234 goes out as 34 12.
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
}

void WireWriter::U32(uint32_t v) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + 4);
    for (std::size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void WireWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }

void WireWriter::Text(std::string_view s) { Blob({reinterpret_cast<const uint8_t*>(s.data()), s.size()}); }

void WireWriter::Blob(std::span<const uint8_t> b) {
    // Longer input is cut by bytes: 70000 become a length of 65535 and the first 65535 bytes.
    // Length and content still agree, so the reader finds the next field, but a multi-byte
    // character may be split.
    std::size_t n = b.size() > 0xFFFF ? 0xFFFF : b.size();
    U16(static_cast<uint16_t>(n));
    bytes_.insert(bytes_.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

void WireWriter::Vector(const Vec3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
}

void WireWriter::Rotation(const Quat& q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
}

void WireWriter::Val(const Value& v) {
    // The kind goes first so that ValInto can pick the matching read; an empty value is this byte
    // alone.
    U8(static_cast<uint8_t>(KindOf(v)));
    struct Visit {
        WireWriter& w;
        void operator()(std::monostate) const {}
        void operator()(int32_t i) const { w.I32(i); }
        void operator()(float f) const { w.F32(f); }
        void operator()(bool b) const { w.Bool(b); }
        void operator()(const std::string& s) const { w.Text(s); }
        void operator()(const Vec3& p) const { w.Vector(p); }
        void operator()(const Quat& q) const { w.Rotation(q); }
    };
    std::visit(Visit{*this}, v);
}

bool WireReader::Need(std::size_t n) {
    if (!ok()) return false;
    // pos_ never passes the end, so this difference cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (bytes_.size() - pos_ < n) {
        Fail(fmt::format("truncated: need {} bytes at offset {}, have {}", n, pos_, bytes_.size() - pos_));
        return false;
    }
    return true;
}

void WireReader::Fail(std::string reason) {
    // ok() means an empty error_, so an empty reason is replaced or the failure would go
    // unnoticed.
    if (error_.empty()) error_ = reason.empty() ? "malformed" : std::move(reason);
}

uint8_t WireReader::U8() {
    if (!Need(1)) return 0;
    return bytes_[pos_++];
}

uint16_t WireReader::U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t WireReader::U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    // Widened before the shift: a byte of 128 or more moved up by 24 would not fit an int.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

float WireReader::F32() {
    float f = std::bit_cast<float>(U32());
    if (ok() && !std::isfinite(f)) {
        Fail(fmt::format("non-finite float at offset {}", pos_ - 4));
        return 0.0f;
    }
    return f;
}

bool WireReader::Bool() {
    uint8_t b = U8();
    if (ok() && b > 1) Fail(fmt::format("bad boolean {} at offset {}", b, pos_ - 1));
    return ok() && b == 1;
}

std::span<const uint8_t> WireReader::Prefixed(std::size_t maxBytes, const char* what) {
    uint16_t n = U16();
    if (!ok()) return {};
    // With a length of 3 and 1 byte left, a limit of 2 fails here and a limit of 8 fails in Need
    // below.
    if (n > maxBytes) {
        Fail(fmt::format("{} of {} bytes over the limit of {}", what, n, maxBytes));
        return {};
    }
    if (!Need(n)) return {};
    std::span<const uint8_t> b = bytes_.subspan(pos_, n);
    pos_ += n;
    return b;
}

void WireReader::TextInto(std::string& out, std::size_t maxBytes) {
    std::span<const uint8_t> b = Prefixed(maxBytes, "text");
    // From a pointer, not iterators: a range of bytes into a string would build a temporary string.
    out.assign(reinterpret_cast<const char*>(b.data()), b.size());
}

void WireReader::BlobInto(std::vector<uint8_t>& out, std::size_t maxBytes) {
    std::span<const uint8_t> b = Prefixed(maxBytes, "blob");
    out.assign(b.begin(), b.end());
}

Vec3 WireReader::Vector() {
    Vec3 v;
    v.x = F32();
    v.y = F32();
    v.z = F32();
    // A failure part way drops the components already read, so no half-filled vector gets out.
    return ok() ? v : Vec3{};
}

Quat WireReader::Rotation() {
    Quat q;
    q.x = F32();
    q.y = F32();
    q.z = F32();
    q.w = F32();
    return ok() ? q : Quat{};
}

void WireReader::ValInto(Value& out, bool allowNone, std::size_t maxTextBytes) {
    uint8_t kind = U8();
    // A failed U8 returns 0, which must not be taken for a kind that was sent.
    if (!ok()) {
        out = std::monostate{};
        return;
    }
    switch (static_cast<ValueKind>(kind)) {
    case ValueKind::None:
        if (!allowNone) Fail("empty value where one is required");
        out = std::monostate{};
        return;
    case ValueKind::Int: out = I32(); return;
    case ValueKind::Float: out = F32(); return;
    case ValueKind::Bool: out = Bool(); return;
    case ValueKind::Text: {
        // emplace destroys the old value, so it is used only when out holds no text whose capacity
        // could be kept.
        auto* text = std::get_if<std::string>(&out);
        TextInto(text ? *text : out.emplace<std::string>(), maxTextBytes);
        return;
    }
    case ValueKind::Vector3: out = Vector(); return;
    case ValueKind::Quaternion: out = Rotation(); return;
    }
    // Reached only for a byte that matches no kind, as each case returns.
    Fail(fmt::format("unknown value kind {}", kind));
    out = std::monostate{};
}

} // namespace kestrel::net
