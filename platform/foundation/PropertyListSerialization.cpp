/*
 * Turns property-list bytes into a `Value` and back. Reading looks at the signature: a binary list
 * goes to `readBinary()`, anything else is streamed through libxml2 by `XMLListReader`, which
 * builds the value recursively and charges it to one budget. Writing first builds a tree of
 * libplist nodes with `nodeFromValue()`, then measures what the tree would take when decoded, and
 * only then serializes it. Both directions apply the same depth and size limits, and problems with
 * the content come back as Cocoa-domain errors.
 */
#include "platform/foundation/PropertyListSerialization.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <openssl/evp.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListInternal.h"

namespace ns {
namespace plist_internal {

std::optional<Data> writeBinary(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    if (!bytes) return std::nullopt;
    // libplist allocated the buffer, so it is copied into a `Data` and then freed here.
    Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
    std::free(bytes);
    return data;
}

namespace {

// Adds the size of a subtree to `total` and gives up as soon as the limit is passed. A result
// above `limit` is therefore only a lower bound, good for the comparison and not as a size.
void addDecodedSize(plist_t node, std::uint64_t& total, std::uint64_t limit) {
    if (total > limit || !node) return;
    std::uint64_t length = 0;
    switch (plist_get_node_type(node)) {
        case PLIST_STRING:
        case PLIST_KEY:
            (void)plist_get_string_ptr(node, &length);
            // A string of 15 bytes costs just `kValue`; one of 16 costs `kValue` + 17, its bytes
            // and the terminator.
            total += DecodedSize::string(length);
            return;
        case PLIST_DATA:
            (void)plist_get_data_ptr(node, &length);
            total += DecodedSize::data(length);
            return;
        // A UID reads back as a dictionary with the single key "CF$UID": one value for the
        // dictionary, one entry with a key of 6 bytes, and one value for the number.
        case PLIST_UID: total += DecodedSize::kValue + DecodedSize::entry(6) + DecodedSize::kValue; return;
        case PLIST_ARRAY: {
            total += DecodedSize::kValue;
            plist_array_iter iterator = nullptr;
            plist_array_new_iter(node, &iterator);
            for (plist_t item = nullptr;; ) {
                plist_array_next_item(node, iterator, &item);
                // libplist leaves `item` null at the end of the array. The loop is left with a
                // break, not a return, so that the iterator is freed below.
                if (!item || total > limit) break;
                addDecodedSize(item, total, limit);
            }
            std::free(iterator);
            return;
        }
        case PLIST_DICT: {
            total += DecodedSize::kValue;
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, &key, &item);
                if (!item) {
                    // The key is a copy that libplist makes for the caller, so it is freed on both
                    // paths; at the end of the dictionary it is null, which `free` accepts.
                    std::free(key);
                    break;
                }
                // Only the node and the key are counted here; the recursive call below adds the
                // entry's value.
                total += DecodedSize::entry(key ? std::strlen(key) : 0);
                std::free(key);
                addDecodedSize(item, total, limit);
                if (total > limit) break;
            }
            std::free(iterator);
            return;
        }
        default: total += DecodedSize::kValue; return;
    }
}

}  // namespace

std::uint64_t decodedSizeOfNode(plist_t node, std::uint64_t limit) {
    std::uint64_t total = 0;
    addDecodedSize(node, total, limit);
    return total;
}

// Decodes each sequence to its code point and judges that number, which catches what a check of
// the byte pattern alone would let through. Empty text is valid.
bool isValidUTF8(std::string_view text, bool forXML) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // The writer hands strings to libplist as C strings, where a NUL would cut off the
            // rest.
            if (c == 0) return false;
            if (forXML && c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The lead byte gives the length and the top bits of the code. A continuation byte
        // (10xxxxxx) standing where a lead byte belongs matches none of the patterns and is
        // refused.
        if ((c & 0xE0) == 0xC0) { length = 2; code = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { length = 3; code = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { length = 4; code = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the text is refused before the loop below could read
        // past it.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and
            // then 0x20AC.
            code = (code << 6) | (cc & 0x3F);
        }
        // The smallest code that needs a sequence of this length, indexed by the length. C0 80
        // decodes to 0, below 0x80, so this overlong form is refused, as are surrogates and codes
        // past 0x10FFFF.
        static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (forXML && (code == 0xFFFE || code == 0xFFFF)) return false;
        i += length;
    }
    return true;
}

// Splits the seconds toward zero, so both parts have the same sign: -1.25 becomes -1 second and
// -250000 microseconds. The caller owns the node; NaN and infinity give nullptr.
plist_t newDate(double seconds) {
    if (!std::isfinite(seconds)) return nullptr;
    double whole = std::trunc(seconds);
    double micro = std::round((seconds - whole) * 1e6);
    // Rounding can fill up a whole second: 1.9999999 leaves 999999.9 microseconds, which rounds to
    // 1000000 and is carried, giving 2 and 0.
    if (std::fabs(micro) >= 1e6) {
        whole += micro > 0 ? 1 : -1;
        micro = 0;
    }
    static_assert(PropertyListSerialization::kLatestDate == INT32_MAX);
    // Checked after the carry, which may have pushed the seconds over the edge, and before the
    // casts, which are undefined for a double outside the range of the integer.
    if (whole < INT32_MIN || whole > INT32_MAX) return nullptr;
    // libplist stores sec + usec / 1e6; both carry the sign so negative fractions stay exact.
    return plist_new_date(static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro));
}

}  // namespace plist_internal

namespace {

using plist_internal::kMaxDepth;
using plist_internal::NodePtr;
using plist_internal::isValidUTF8;

Error corrupt(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kPropertyListReadCorruptError,
                                  "The data couldn't be read because it isn't in the correct format. (" +
                                      std::move(detail) + ")");
}

Error invalidForWriting(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kPropertyListWriteInvalidError,
                                  "The property list is invalid for the format. (" + std::move(detail) + ")");
}

// ---- XML list to value (libxml2)

std::once_flag gXMLInit;

// Only the four white-space characters of XML count. Empty text is blank too.
bool isBlank(std::string_view text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.substr(0, 1))) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.substr(text.size() - 1))) text.remove_suffix(1);
    // The result is a view into the caller's buffer, so it must not outlive it. Text that is all
    // blank comes back empty.
    return text;
}

// Reads exactly `count` digits starting at `at`; text that is too short, a sign or a space gives
// nil. Callers ask for at most 4 digits, so the `int` cannot overflow.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Counts the days from 1970-01-01 in the Gregorian calendar. Years are taken to start in March,
// which puts the leap day at the end of a year, and are grouped in eras of 400 years, which all
// have 146097 days.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February belong to the year before: 1970-01-01 is worked out with the year 1969.
    y -= m <= 2;
    // Integer division rounds toward zero, so a negative year is shifted by 399 first to round
    // down: -1 falls in era -1 as its year 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March. `m` is unsigned, so adding -3 wraps around and still
    // comes out right: March gives 0. January gives 10, and (153 * 10 + 2) / 5 is 306 for its
    // first day.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last number moves day 0 from 0000-03-01 to 1970-01-01. For that date era 4 gives 584388
    // and the day in the era is 135080; together they make 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ", with an optional fraction of a second (dropped, as XML lists keep seconds).
std::optional<double> parseDate(std::string_view text) {
    text = trimmed(text);
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The digits of the seconds were found at 17 and 18, so the text has at least 19 characters
    // and these indexes are in range.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
    std::size_t end = 19;
    if (end < text.size() && text[end] == '.') {
        ++end;
        const std::size_t first = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // A point must be followed by at least one digit: "12:00:00.Z" is refused.
        if (end == first) return std::nullopt;
    }
    // Exactly one character may be left, the Z. Other zone offsets are refused.
    if (end + 1 != text.size() || text[end] != 'Z') return std::nullopt;
    // February has 29 here; the leap-year test below takes that day back where it does not exist.
    // 2000-02-29 passes, 2100-02-29 does not.
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1 || *day > kDaysInMonth[*month - 1]) return std::nullopt;
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*month == 2 && *day == 29 && !leap) return std::nullopt;
    // A leap second written as 60 is refused too.
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    const std::int64_t days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    const double unixSeconds = static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second);
    // `Date` counts from 2001, not from 1970.
    return unixSeconds - Date::kTimeIntervalSince1970;
}

std::optional<Value> parseInteger(std::string_view text) {
    text = trimmed(text);
    // `std::from_chars` does not take a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12a" and "0x10" stop early and end as nil.
    if (error == std::errc() && end == text.data() + text.size()) return Value(static_cast<long long>(value));
    // Property lists may hold unsigned 64-bit integers; above the signed range they read as reals.
    std::uint64_t unsignedValue = 0;
    auto [uend, uerror] = std::from_chars(text.data(), text.data() + text.size(), unsignedValue);
    // 9223372036854775808 does not fit the signed type and comes back as a real, which may lose
    // the lowest digits. 18446744073709551616 fits neither type and gives nil, as does a negative
    // number below the signed range.
    if (uerror == std::errc() && uend == text.data() + text.size()) return Value(static_cast<double>(unsignedValue));
    return std::nullopt;
}

std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    // Does not depend on the locale, so the decimal separator is a point everywhere. A number too
    // large for a double, such as 1e999, is an error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Data> parseBase64(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        // Encoded data is usually wrapped and indented, while the decoder below needs unbroken
        // groups of four characters.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact.push_back(c);
    }
    if (compact.size() % 4 != 0) return std::nullopt;
    if (compact.empty()) return Data{};
    // Four characters make three bytes: 8 characters need room for 6.
    Data data(compact.size() / 4 * 3);
    const int length = EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                       static_cast<int>(compact.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    if (compact.back() == '=') ++padding;
    // At least four characters are present, so the index is in range. "QQ==" decodes to 3 bytes,
    // of which 2 are padding, and leaves the single byte 0x41.
    if (compact[compact.size() - 2] == '=') ++padding;
    data.resize(static_cast<std::size_t>(length) - padding);
    return data;
}

// The scalar of an element named `name` from its text.
Result<Value> scalarOf(const std::string& name, std::string text) {
    // The text of a string is kept as it stands, white space included; the other scalars ignore
    // blanks around their content.
    if (name == "string") return Value(std::move(text));
    if (name == "integer") {
        if (auto value = parseInteger(text)) return *value;
        return corrupt("malformed integer");
    }
    if (name == "real") {
        if (auto value = parseReal(text)) return Value(*value);
        return corrupt("malformed real");
    }
    if (name == "date") {
        if (auto seconds = parseDate(text)) return Value(Date(*seconds));
        return corrupt("malformed date");
    }
    if (name == "data") {
        if (auto data = parseBase64(text)) return Value(std::move(*data));
        return corrupt("malformed data");
    }
    // `element()` passes on whatever is neither a container nor a boolean, so an unexpected name,
    // such as a `key` where a value belongs, ends here.
    return corrupt("unknown element " + name);
}

struct TextReaderDeleter {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// Reads an XML list as libxml2's reader streams it, node by node, so that only the value made
// grows: a document tree would take a few hundred bytes for each element of the file. The values
// are counted against plist_internal::kMaximumDecodedSize as the binary reader counts them.
class XMLListReader {
public:
    // The reader is borrowed: `readXML()` owns it and keeps it until `read()` has returned.
    explicit XMLListReader(xmlTextReader* reader) : reader_(reader) {}

    Result<Value> read() {
        if (!nextNode()) return corrupt("not a property list");
        // Before the root: the declaration's neighbours, a document type, comments.
        while (type() != XML_READER_TYPE_ELEMENT) {
            if (!skippable() && type() != XML_READER_TYPE_DOCUMENT_TYPE) return corrupt("not a property list");
            if (!nextNode()) return corrupt("not a property list");
        }
        Result<Value> root = Value();
        // A document may also have the value itself as its root, without the `plist` element
        // around it.
        if (name() != "plist") {
            root = element(1);
        } else if (xmlTextReaderIsEmptyElement(reader_)) {
            return corrupt("plist must hold one value");
        } else {
            std::optional<Value> value;
            for (;;) {
                if (!nextNode()) return corrupt("not a property list");
                // `element()` leaves the reader on the end of the child it read, so an end tag
                // seen here can only be that of `plist`.
                if (type() == XML_READER_TYPE_END_ELEMENT) break;
                if (type() == XML_READER_TYPE_ELEMENT) {
                    if (value) return corrupt("plist must hold one value");
                    auto item = element(1);
                    if (!item) return item;
                    value = std::move(item).value();
                } else if (!skippable()) {
                    return corrupt("plist must hold one value");
                }
            }
            if (!value) return corrupt("plist must hold one value");
            root = std::move(*value);
        }
        if (!root) return root;
        // What follows the root may only be comments, but it must be well-formed.
        for (;;) {
            // 1 means another node, 0 the end of the input and a negative number a parse error.
            // Without reading on, damage behind the root would go unnoticed.
            const int status = xmlTextReaderRead(reader_);
            if (status == 0) break;
            if (status < 0) return corrupt("not a property list");
        }
        return root;
    }

private:
    // False at the end of the input as well as on a parse error. Inside an element both mean a
    // damaged list, so callers do not tell them apart.
    bool nextNode() { return xmlTextReaderRead(reader_) == 1; }
    int type() const { return xmlTextReaderNodeType(reader_); }
    std::string name() const {
        const xmlChar* text = xmlTextReaderConstName(reader_);
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    // A view into the reader's own memory, good only until the next node is read; it must be used
    // or copied before `nextNode()`.
    std::string_view value() const {
        const xmlChar* text = xmlTextReaderConstValue(reader_);
        return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
    }
    bool isText() const {
        const int t = type();
        return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA || t == XML_READER_TYPE_WHITESPACE ||
               t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
    }
    // Nodes that may stand between elements: comments, processing instructions, blank text.
    bool skippable() const {
        const int t = type();
        if (t == XML_READER_TYPE_COMMENT || t == XML_READER_TYPE_PROCESSING_INSTRUCTION) return true;
        return isText() && isBlank(value());
    }
    static Error expandsTooFar() { return corrupt(plist_internal::kValuesTooLarge); }

    // The text of the element the reader stands on, up to its end; nil when it holds an element.
    std::optional<std::string> text() {
        // The text may come in pieces, split by comments or CDATA sections: "ab", a comment and
        // "cd" collect to "abcd".
        std::string collected;
        // libxml2 reports no end node for `<string/>`. Reading on would consume nodes that belong
        // to the parent.
        if (xmlTextReaderIsEmptyElement(reader_)) return collected;
        for (;;) {
            if (!nextNode()) return std::nullopt;
            const int t = type();
            if (t == XML_READER_TYPE_END_ELEMENT) return collected;
            if (isText()) {
                collected += value();
            } else if (t != XML_READER_TYPE_COMMENT && t != XML_READER_TYPE_PROCESSING_INSTRUCTION) {
                return std::nullopt;
            }
        }
    }

    // The value of the element the reader stands on; the reader ends on its end.
    Result<Value> element(int depth) {
        // The top value has depth 1, so 512 levels are read and the 513th is refused. This also
        // bounds the recursion through `container()`.
        if (depth > kMaxDepth) return corrupt("nested too deeply");
        const std::string tag = name();
        // The base cost is taken before the content is read, so even a flood of `<true/>` elements
        // runs out of budget. Strings and data later pay only what they take beyond it.
        if (!budget_.charge(plist_internal::DecodedSize::kValue)) return expandsTooFar();
        if (tag == "dict" || tag == "array") return container(tag == "dict", depth);
        if (tag == "true" || tag == "false") {
            // `<true></true>` is accepted like `<true/>`. Its end tag has to be consumed here, or
            // the parent would take it for its own.
            if (!xmlTextReaderIsEmptyElement(reader_)) {
                for (;;) {
                    if (!nextNode()) return corrupt("malformed " + tag);
                    if (type() == XML_READER_TYPE_END_ELEMENT) break;
                    if (!skippable()) return corrupt("malformed " + tag);
                }
            }
            return Value(tag == "true");
        }
        auto content = text();
        if (!content) return corrupt("malformed " + tag);
        // A string of 20 bytes pays another 21 here; one of up to 15 bytes pays nothing more.
        if (tag == "string" && !budget_.charge(plist_internal::DecodedSize::string(content->size()) - plist_internal::DecodedSize::kValue)) {
            return expandsTooFar();
        }
        auto scalar = scalarOf(tag, std::move(*content));
        // The size of data is known only once it is decoded, so it is charged afterwards.
        if (scalar && scalar->isData() &&
            !budget_.charge(plist_internal::DecodedSize::data(scalar->data()->size()) - plist_internal::DecodedSize::kValue)) {
            return expandsTooFar();
        }
        return scalar;
    }

    // In a dictionary, `key` tells what comes next: while it is unset a `key` element is expected,
    // and while it is set the element is that key's value. Arrays leave it unset throughout.
    Result<Value> container(bool isDictionary, int depth) {
        const char* malformed = isDictionary ? "malformed dict" : "malformed array";
        Value::Array items;
        Value::Dictionary entries;
        std::optional<std::string> key;
        // An empty container has no end node to wait for, so the loop is skipped.
        if (!xmlTextReaderIsEmptyElement(reader_)) {
            for (;;) {
                if (!nextNode()) return corrupt(malformed);
                if (type() == XML_READER_TYPE_END_ELEMENT) break;
                if (type() != XML_READER_TYPE_ELEMENT) {
                    if (!skippable()) return corrupt(malformed);
                    continue;
                }
                if (isDictionary && !key) {
                    if (name() != "key") return corrupt("dict entry without key");
                    key = text();
                    if (!key) return corrupt("malformed key");
                    // Charged for each key read, even one that repeats an earlier key and adds no
                    // entry of its own.
                    if (!budget_.charge(plist_internal::DecodedSize::entry(key->size()))) return expandsTooFar();
                    continue;
                }
                auto item = element(depth + 1);
                if (!item) return item;
                if (isDictionary) {
                    // When a key appears twice, the later value replaces the earlier one.
                    entries.insert_or_assign(std::move(*key), std::move(item).value());
                    // Moving the string out leaves the optional set, so it must be cleared for the
                    // next element to be read as a key.
                    key.reset();
                } else {
                    items.push_back(std::move(item).value());
                }
            }
        }
        // The dictionary ended after a key that had no value.
        if (key) return corrupt(malformed);
        return isDictionary ? Value(std::move(entries)) : Value(std::move(items));
    }

    xmlTextReader* reader_;
    // One budget serves the whole document, across all levels of nesting, so an `XMLListReader`
    // reads a single list.
    plist_internal::DecodedSizeBudget budget_;
};

Result<Value> readXML(const Data& data) {
    // libxml2 takes the length as an `int`; a larger size would be cut by the cast below.
    if (data.size() > static_cast<std::size_t>(INT_MAX)) return corrupt("too large");
    // Parsers may run on several threads, so the library's global state is set up once, before the
    // first of them is made.
    std::call_once(gXMLInit, [] { xmlInitParser(); });
    // The options keep libxml2 from loading anything over the network and from printing its own
    // messages; a problem shows only in the status of a read.
    std::unique_ptr<xmlTextReader, TextReaderDeleter> reader(
        xmlReaderForMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader) return corrupt("not a property list");
    return XMLListReader(reader.get()).read();
}

// ---- value to libplist nodes

Result<NodePtr> nodeFromValue(const Value& value, bool forXML, int depth) {
    // The depth is counted as the XML reader counts it, with the top value at 1. The first value
    // that cannot be stored ends the conversion, and the `NodePtr`s on the way out free what was
    // built.
    if (depth > kMaxDepth) return invalidForWriting("nested too deeply");
    switch (value.type()) {
        case Value::Type::Null: return invalidForWriting("null value");
        case Value::Type::Object: return invalidForWriting("object value");
        case Value::Type::Bool: return NodePtr(plist_new_bool(*value.boolValue() ? 1 : 0));
        case Value::Type::Integer:
            return NodePtr(plist_new_uint(static_cast<std::uint64_t>(*value.integerValue())));
        case Value::Type::Real: return NodePtr(plist_new_real(*value.doubleValue()));
        case Value::Type::String:
            // Checked before libplist sees it, as it receives only a pointer to a terminated
            // string. For XML the check also refuses control characters.
            if (!isValidUTF8(*value.string(), forXML)) return invalidForWriting("string not representable");
            return NodePtr(plist_new_string(value.string()->c_str()));
        case Value::Type::Data: {
            const Data& data = *value.data();
            return NodePtr(plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
        }
        case Value::Type::Date: {
            plist_t node = plist_internal::newDate(value.date()->timeIntervalSinceReferenceDate());
            if (!node) return invalidForWriting("date out of range");
            return NodePtr(node);
        }
        case Value::Type::Array: {
            NodePtr array(plist_new_array());
            for (const Value& item : *value.array()) {
                auto node = nodeFromValue(item, forXML, depth + 1);
                if (!node) return node;
                // The array takes over the node and frees it with itself. Without `release()` it
                // would be freed twice.
                plist_array_append_item(array.get(), node->release());
            }
            return array;
        }
        case Value::Type::Dictionary: {
            NodePtr dictionary(plist_new_dict());
            for (const auto& [key, item] : *value.dictionary()) {
                if (!isValidUTF8(key, forXML)) return invalidForWriting("key not representable");
                auto node = nodeFromValue(item, forXML, depth + 1);
                if (!node) return node;
                // As with arrays, the dictionary becomes the owner of the node.
                plist_dict_set_item(dictionary.get(), key.c_str(), node->release());
            }
            return dictionary;
        }
    }
    return invalidForWriting("unknown value");
}

}  // namespace

// `format` may be null and is written only on success; after an error it keeps what the caller had
// put there.
Result<Value> PropertyListSerialization::propertyListWithData(const Data& data, PropertyListFormat* format) {
    if (data.empty()) return corrupt("no data");
    if (plist_internal::isBinary(data)) {
        auto value = plist_internal::readBinary(data);
        if (value && format) *format = PropertyListFormat::Binary;
        return value;
    }
    // There is no check that the data looks like XML: whatever lacks the binary signature is
    // tried, and the parser's refusal becomes the error.
    auto value = readXML(data);
    if (value && format) *format = PropertyListFormat::XML;
    return value;
}

namespace {

Result<Value> propertyListOfFile(std::string_view path, std::optional<std::uint64_t> maximumLength, PropertyListFormat* format) {
    auto data = contentsOfFileToDecode(path, maximumLength);
    // A failure to get the file's contents is passed on unchanged, not turned into an error about
    // the format.
    if (!data) return data.error();
    return PropertyListSerialization::propertyListWithData(*data, format);
}

}  // namespace

Result<Value> PropertyListSerialization::propertyListWithContentsOfFile(std::string_view path,
                                                                       PropertyListFormat* format) {
    return propertyListOfFile(path, std::nullopt, format);
}

Result<Value> PropertyListSerialization::propertyListWithContentsOfFile(std::string_view path, std::uint64_t maximumLength,
                                                                       PropertyListFormat* format) {
    return propertyListOfFile(path, maximumLength, format);
}

Result<Data> PropertyListSerialization::dataWithPropertyList(const Value& plist, PropertyListFormat format) {
    // Only the XML format asks for the stricter string check, so a list that holds a control
    // character can be written as binary and refused as XML.
    auto node = nodeFromValue(plist, format == PropertyListFormat::XML, 1);
    if (!node) return node.error();
    // Nothing is written that a reader would refuse.
    if (plist_internal::decodedSizeOfNode(node->get()) > plist_internal::kMaximumDecodedSize) {
        return invalidForWriting("the values take more memory than a property list may");
    }
    if (format == PropertyListFormat::Binary) {
        auto data = plist_internal::writeBinary(node->get());
        if (!data) return invalidForWriting("libplist wrote nothing");
        return std::move(*data);
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node->get(), &xml, &length);
    if (!xml) return invalidForWriting("libplist wrote nothing");
    // As in `writeBinary()`, the buffer belongs to the caller and is freed once copied.
    Data data(reinterpret_cast<std::uint8_t*>(xml), reinterpret_cast<std::uint8_t*>(xml) + length);
    std::free(xml);
    return data;
}

// Tries the conversion under the rules for binary lists and drops the nodes. The decoded size and
// the extra limits of XML are not looked at, so `dataWithPropertyList()` may still refuse a list
// that passes here.
bool PropertyListSerialization::propertyListIsValid(const Value& plist) {
    return nodeFromValue(plist, false, 1).ok();
}

}  // namespace ns
