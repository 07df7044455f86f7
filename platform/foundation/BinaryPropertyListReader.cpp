// The strict reader of binary property lists. libplist's own reader aborts on some damaged input
// (an assertion on keys holding a NUL byte), recurses without bound on deep nesting, and hands
// dates out as 32-bit seconds plus an unsigned microsecond count; reading the format directly
// avoids all three.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/PropertyListInternal.h"

namespace ns::plist_internal {
namespace {

// The array also holds a terminating NUL, which is why its size is used as `sizeof kMagic - 1`,
// that is 8.
constexpr char kMagic[] = "bplist00";
constexpr std::size_t kTrailerSize = 32;

Error corrupt(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kPropertyListReadCorruptError,
                                  "The data couldn't be read because it isn't in the correct format. (" +
                                      std::move(detail) + ")");
}

// Reads an unsigned number, most significant byte first: the bytes 01 02 give 0x0102, or 258.
// `width` must not exceed 8, or the leading bytes are shifted out, and the caller must have
// checked that the bytes exist.
std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Picks the shortest form for the code: U+00E9 needs two bytes, 0xC0 | 3 and 0x80 | 0x29, giving
// C3 A9. It does not check for surrogates; `utf16String` combines or refuses them before calling.
void appendUTF8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Decodes one document by recursion from the top object. `read` validates the trailer and sets the
// sizes that later bounds checks rely on; `object` looks an index up in the offset table and
// dispatches on the marker; `container` checks references and calls back into `object` for each
// element. Errors pass straight up, so no partial value is returned. The bytes are borrowed, so
// the data must outlive the reader.
class Reader {
public:
    explicit Reader(const Data& data) : bytes_(data.data()), size_(data.size()) {}

    Result<Value> read() {
        // The smallest accepted input is 8 bytes of header, 1 byte and 32 bytes of trailer, 41 in
        // all. This also keeps the trailer pointer below inside the buffer.
        if (size_ < sizeof kMagic - 1 + kTrailerSize + 1) return corrupt("too short");
        const std::uint8_t* trailer = bytes_ + size_ - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        count_ = bigEndian(trailer + 8, 8);
        const std::uint64_t top = bigEndian(trailer + 16, 8);
        tableOffset_ = bigEndian(trailer + 24, 8);
        const std::uint64_t tableLimit = size_ - kTrailerSize;
        // Both sizes are used as widths for `bigEndian`, which holds 8 bytes at most; zero would
        // also make the divisions by them invalid.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return corrupt("bad trailer");
        if (count_ == 0 || top >= count_ || tableOffset_ < 8 || tableOffset_ > tableLimit) {
            return corrupt("bad trailer");
        }
        // Dividing instead of multiplying avoids overflow with a huge count. Once this holds,
        // every index below `count_` has a complete entry before the trailer: with 100 bytes left
        // and 2-byte offsets, up to 50 objects pass.
        if (count_ > (tableLimit - tableOffset_) / offsetSize_) return corrupt("bad offset table");
        // Allocated only after the count has been bounded by the file size, so a forged count
        // cannot ask for a huge vector.
        onPath_.assign(static_cast<std::size_t>(count_), false);
        // Every reference to an object makes a value of its own: a file of a few megabytes that
        // refers to one object millions of times would take hundreds.
        budget_ = DecodedSizeBudget{};
        return object(top, 1);
    }

private:
    // `index` must be below `count_`, since the table is read without another check: `read` tests
    // the top index and `container` tests the references. Depth starts at 1 for the top object.
    Result<Value> object(std::uint64_t index, int depth) {
        if (depth > kMaxDepth) return corrupt("nested too deeply");
        const std::uint64_t offset = bigEndian(bytes_ + tableOffset_ + index * offsetSize_, offsetSize_);
        // Objects must lie between the 8-byte header and the offset table, which makes the marker
        // byte readable and keeps `position_` from passing `tableOffset_`.
        if (offset < 8 || offset >= tableOffset_) return corrupt("bad object offset");
        // One cursor serves the whole recursion, and each object sets it afresh. That is why the
        // fixed-width readers need not advance it, and why a container must save its own place
        // before reading elements.
        position_ = offset;
        const std::uint8_t marker = bytes_[position_++];
        const std::uint8_t low = marker & 0x0F;
        // Data, strings and UIDs count below with what they hold; any other value counts here.
        if ((marker >> 4) != 0x4 && (marker >> 4) != 0x5 && (marker >> 4) != 0x6 && (marker >> 4) != 0x8 &&
            !budget_.charge(DecodedSize::kValue)) {
            return expandsTooFar();
        }
        switch (marker >> 4) {
            case 0x0:
                if (marker == 0x08) return Value(false);
                if (marker == 0x09) return Value(true);
                if (marker == 0x00) return Value();
                return corrupt("unknown marker");
            case 0x1: return integer(low);
            case 0x2: return real(low);
            case 0x3: {
                // A date is the marker 0x33 followed by an 8-byte floating-point number, so
                // `real(3)` reads it. Infinity and NaN are refused before a `Date` is built.
                if (marker != 0x33) return corrupt("bad date");
                auto seconds = real(3);
                if (!seconds) return seconds;
                if (!std::isfinite(*seconds->doubleValue())) return corrupt("bad date");
                return Value(Date(*seconds->doubleValue()));
            }
            case 0x4: {
                auto length = count(low);
                if (!length || !available(*length)) return corrupt("bad data length");
                if (!budget_.charge(DecodedSize::data(*length))) return expandsTooFar();
                const std::uint8_t* start = bytes_ + position_;
                return Value(Data(start, start + *length));
            }
            case 0x5: {
                auto length = count(low);
                if (!length || !available(*length)) return corrupt("bad string length");
                std::string text;
                text.reserve(static_cast<std::size_t>(*length));
                // Written for ASCII; anything above is taken as Latin-1 rather than passed on as
                // bytes that are no UTF-8.
                for (std::uint64_t i = 0; i < *length; ++i) appendUTF8(text, bytes_[position_ + i]);
                // Charged after decoding because the size can grow: each byte from 0x80 up becomes
                // two bytes of UTF-8.
                if (!budget_.charge(DecodedSize::string(text.size()))) return expandsTooFar();
                return Value(std::move(text));
            }
            case 0x6: return utf16String(low);
            case 0x8: {
                // The low nibble holds the width less one, so marker 0x81 is followed by a 2-byte
                // number.
                const std::size_t width = low + 1u;
                if (width > 8 || !available(width)) return corrupt("bad UID");
                const auto uid = bigEndian(bytes_ + position_, width);
                if (uid > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return corrupt("bad UID");
                // Pays for the dictionary, its one entry with the six-character key, and the
                // number inside it, since none of these go through `object`.
                if (!budget_.charge(DecodedSize::kValue + DecodedSize::entry(6) + DecodedSize::kValue)) return expandsTooFar();
                return Value(Value::Dictionary{{"CF$UID", Value(static_cast<long long>(uid))}});
            }
            case 0xA:
            case 0xC: return container(index, low, false, depth);
            case 0xD: return container(index, low, true, depth);
            default: return corrupt("unknown marker");
        }
    }

    // Whether `length` more bytes fit before the offset table. The subtraction cannot wrap,
    // because `position_` advances only over bytes already checked.
    bool available(std::uint64_t length) const { return length <= tableOffset_ - position_; }

    // The element count after a marker: its low nibble, or an integer object after it.
    std::optional<std::uint64_t> count(std::uint8_t low) {
        // Nibbles 0 to 14 are the count itself; 15 means an integer follows. For the bytes 5F 10
        // 14, the nibble is 15, 0x10 announces a 1-byte integer and 0x14 gives a length of 20. The
        // cursor ends on the first byte of the content.
        if (low != 0x0F) return low;
        if (!available(1)) return std::nullopt;
        const std::uint8_t marker = bytes_[position_++];
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) return std::nullopt;
        const std::size_t width = std::size_t{1} << (marker & 0x0F);
        if (!available(width)) return std::nullopt;
        const std::uint64_t value = bigEndian(bytes_ + position_, width);
        position_ += width;
        return value;
    }

    // The nibble is a power of two: marker 0x12 means 2^2, or 4 bytes. Widths up to 16 bytes are
    // accepted.
    Result<Value> integer(std::uint8_t exponent) {
        if (exponent > 4) return corrupt("bad integer");
        const std::size_t width = std::size_t{1} << exponent;
        if (!available(width)) return corrupt("bad integer");
        if (width == 16) {
            // 128-bit integers hold unsigned values above the signed range in their low half.
            const std::uint64_t low = bigEndian(bytes_ + position_ + 8, 8);
            if (low <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
                return Value(static_cast<long long>(low));
            }
            // Above the signed range the value becomes a double, which keeps its magnitude but may
            // round the low digits.
            return Value(static_cast<double>(low));
        }
        // Integers of 1 to 4 bytes are unsigned, 8-byte ones signed: both fit the signed 64 bits.
        const std::uint64_t raw = bigEndian(bytes_ + position_, width);
        // `bigEndian` does not extend the sign, so a single byte FF gives 255, while eight bytes
        // of FF give -1.
        return Value(static_cast<long long>(static_cast<std::int64_t>(raw)));
    }

    Result<Value> real(std::uint8_t exponent) {
        if (exponent == 2) {
            if (!available(4)) return corrupt("bad real");
            const auto bits = static_cast<std::uint32_t>(bigEndian(bytes_ + position_, 4));
            float value = 0;
            // Copies the bit pattern rather than casting the pointer, which would break the
            // aliasing rules.
            std::memcpy(&value, &bits, sizeof value);
            return Value(static_cast<double>(value));
        }
        if (exponent == 3) {
            if (!available(8)) return corrupt("bad real");
            const std::uint64_t bits = bigEndian(bytes_ + position_, 8);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return Value(value);
        }
        return corrupt("bad real");
    }

    Result<Value> utf16String(std::uint8_t low) {
        auto units = count(low);
        // The count is in 16-bit units. It is compared with half the maximum first, because
        // doubling a larger count would wrap and could pass the bounds check.
        if (!units || *units > std::numeric_limits<std::uint64_t>::max() / 2 || !available(*units * 2)) {
            return corrupt("bad string length");
        }
        std::string text;
        text.reserve(static_cast<std::size_t>(*units));
        for (std::uint64_t i = 0; i < *units; ++i) {
            std::uint32_t code = static_cast<std::uint32_t>(bigEndian(bytes_ + position_ + 2 * i, 2));
            if (code >= 0xD800 && code <= 0xDBFF) {
                // A high surrogate needs a partner inside this string; without this test the next
                // read would take bytes that follow it.
                if (i + 1 == *units) return corrupt("bad string");
                const auto next = static_cast<std::uint32_t>(bigEndian(bytes_ + position_ + 2 * (i + 1), 2));
                if (next < 0xDC00 || next > 0xDFFF) return corrupt("bad string");
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The extra increment below skips the second unit.
                code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return corrupt("bad string");
            }
            appendUTF8(text, code);
        }
        if (!budget_.charge(DecodedSize::string(text.size()))) return expandsTooFar();
        return Value(std::move(text));
    }

    Result<Value> container(std::uint64_t index, std::uint8_t low, bool isDictionary, int depth) {
        auto entries = count(low);
        const std::uint64_t perEntry = isDictionary ? 2 : 1;
        // Divides so that a huge count cannot overflow. A dictionary stores two references per
        // entry: with 1-byte references, 3 entries need 6 bytes before the offset table.
        if (!entries || *entries > (tableOffset_ - position_) / refSize_ / perEntry) return corrupt("bad container");
        // The references are read where they stand: a copy would take eight bytes for each one-byte
        // reference.
        const std::uint64_t refs = position_;
        const std::uint64_t refCount = *entries * perEntry;
        // Checks every reference before any element is read, so `object` can index the offset
        // table and `onPath_` directly.
        for (std::uint64_t i = 0; i < refCount; ++i) {
            if (reference(refs, i) >= count_) return corrupt("bad reference");
        }
        // Each element takes a value at least: an array too long for what is left is refused before
        // its storage is taken.
        if (*entries > budget_.left() / DecodedSize::kValue) return expandsTooFar();
        // Marks only the containers now being read, from the top down to this one. Meeting one
        // again is a cycle, while an object shared by two siblings is fine because its mark is
        // cleared in between.
        if (onPath_[index]) return corrupt("reference cycle");
        onPath_[index] = true;
        Result<Value> result = isDictionary ? dictionary(refs, *entries, depth) : array(refs, *entries, depth);
        // Reached on failure too, since errors come back as a `Result`.
        onPath_[index] = false;
        return result;
    }

    std::uint64_t reference(std::uint64_t at, std::uint64_t i) const {
        return bigEndian(bytes_ + at + i * refSize_, refSize_);
    }

    Result<Value> array(std::uint64_t refs, std::uint64_t entries, int depth) {
        Value::Array items;
        // The reservation is bounded by the budget test in `container`.
        items.reserve(static_cast<std::size_t>(entries));
        for (std::uint64_t i = 0; i < entries; ++i) {
            auto item = object(reference(refs, i), depth + 1);
            if (!item) return item;
            items.push_back(std::move(item).value());
        }
        return Value(std::move(items));
    }

    Result<Value> dictionary(std::uint64_t refs, std::uint64_t entries, int depth) {
        Value::Dictionary values;
        for (std::uint64_t i = 0; i < entries; ++i) {
            // The entry's node; its key and value count as they are read.
            if (!budget_.charge(DecodedSize::kEntry)) return expandsTooFar();
            auto key = object(reference(refs, i), depth + 1);
            if (!key) return key;
            if (!key->isString()) return corrupt("dictionary key is no string");
            // All key references come first, then all value references: with 3 entries, entry 1
            // has its key at reference 1 and its value at reference 4.
            auto value = object(reference(refs, entries + i), depth + 1);
            if (!value) return value;
            // When a key occurs twice, the later entry replaces the earlier one.
            values.insert_or_assign(*key->string(), std::move(value).value());
        }
        return Value(std::move(values));
    }

    static Error expandsTooFar() { return corrupt(plist_internal::kValuesTooLarge); }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t position_ = 0;
    plist_internal::DecodedSizeBudget budget_;
    // One flag per object, indexed like the offset table.
    std::vector<bool> onPath_;
};

}  // namespace

bool isBinary(const Data& data) { return data.size() >= 8 && std::memcmp(data.data(), kMagic, 8) == 0; }

// Uses a new `Reader` for each call, so the cursor, budget and path marks are never shared between
// documents or threads.
Result<Value> readBinary(const Data& data) {
    if (!isBinary(data)) return corrupt("not a binary property list");
    return Reader(data).read();
}

}  // namespace ns::plist_internal
