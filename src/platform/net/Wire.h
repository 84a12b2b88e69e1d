#pragma once
// Little-endian byte writer and bounds-checked reader for the room protocol. The reader never
// throws and never reads past its span: the first failure latches and every later read yields
// zero values, so a decoder can read a whole message and check `ok()` once at the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace kestrel::net {

class WireWriter {
public:
    WireWriter() = default;
    explicit WireWriter(std::size_t reserve) { bytes_.reserve(reserve); }
    /// Writes into `buffer` from its start, keeping its capacity; `Take` hands it back.
    explicit WireWriter(std::vector<uint8_t>&& buffer) : bytes_(std::move(buffer)) { bytes_.clear(); }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    /// A text of at most 65535 bytes with a 16-bit length; longer texts are cut (callers check limits first).
    void Text(std::string_view s);
    /// A blob of at most 65535 bytes with a 16-bit length.
    void Blob(std::span<const uint8_t> b);
    void Vector(const Vec3& v);
    void Rotation(const Quat& q);
    /// Kind byte followed by the payload.
    void Val(const Value& v);
    void Raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    /// Rejects NaN and infinities: no peer has a reason to send them and they poison physics.
    float F32();
    /// Only 0 and 1 are booleans.
    bool Bool();
    /// A text into `out`, its capacity reused. Fails when the declared length exceeds `maxBytes` or
    /// the remaining input; `out` is cleared on failure.
    void TextInto(std::string& out, std::size_t maxBytes);
    /// A blob into `out`, the same way.
    void BlobInto(std::vector<uint8_t>& out, std::size_t maxBytes);
    Vec3 Vector();
    Quat Rotation();
    /// A kind byte and the value into `out`; a text read over a text reuses its capacity. Fails on an
    /// unknown kind; `allowNone` lets "remove this property" through.
    void ValInto(Value& out, bool allowNone, std::size_t maxTextBytes);

    /// Marks the input malformed with a reason (first reason wins).
    void Fail(std::string reason);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t remaining() const { return ok() ? bytes_.size() - pos_ : 0; }
    bool AtEnd() const { return ok() && pos_ == bytes_.size(); }

private:
    bool Need(std::size_t n);
    /// A 16-bit length and that many bytes, which stay in the input; empty on failure.
    std::span<const uint8_t> Prefixed(std::size_t maxBytes, const char* what);

    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

} // namespace kestrel::net
