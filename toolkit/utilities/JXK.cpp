#include "toolkit/utilities/JXK.h"

#include <openssl/evp.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// Length of the valid UTF-8 sequence that starts at `i`, or 1 for a byte that starts none
// (a stray continuation byte, a truncated or overlong sequence, a surrogate, above U+10FFFF).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char min2 = 0x80, max2 = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) min2 = 0xA0;       // no overlong forms
        else if (lead == 0xED) max2 = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) min2 = 0x90;
        else if (lead == 0xF4) max2 = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (i + length > s.size()) return 1;
    if (byte(i + 1) < min2 || byte(i + 1) > max2) return 1;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// Characters escaped on top of those outside the URL-legal set, so that a value can sit in a query.
constexpr std::string_view kQueryDelimiters = "?=&+";

std::string capitalizedFirstLetter(std::string_view s) {
    if (s.empty()) return std::string(s);
    if (static_cast<unsigned char>(s[0]) < 0x80) {
        std::string result(s);
        if (result[0] >= 'a' && result[0] <= 'z') result[0] = static_cast<char>(result[0] - 'a' + 'A');
        return result;
    }
    const std::size_t length = utf8SequenceLength(s, 0);
    const std::string_view first = s.substr(0, length);
    // A leading byte that is no UTF-8 has no case; leave the text as it is.
    if (!ns::isValidUTF8(first)) return std::string(s);
    return ns::uppercase(first) + std::string(s.substr(length));
}

std::string reversed(std::string_view s) {
    std::string result(s.size(), '\0');
    std::size_t out = s.size();
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = utf8SequenceLength(s, i);
        out -= length;
        s.copy(result.data() + out, length, i);
        i += length;
    }
    return result;
}

ns::Data sha1(const std::uint8_t* bytes, std::size_t count) {
    ns::Data digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes, count, digest.data(), &length, EVP_sha1(), nullptr) != 1) {
        // The digest of a memory buffer cannot fail short of a broken library; never answer a
        // wrong name for a cache file.
        std::abort();
    }
    digest.resize(length);
    return digest;
}

}  // namespace

// --- Run loop -----------------------------------------------------------------------------------

bool JXK::waitForCompletion(const std::atomic<bool>& completion, double timeout, ns::RunLoop* runLoop) {
    ns::RunLoop& loop = runLoop ? *runLoop : ns::RunLoop::main();
    const ns::Date deadline = timeout > 0 ? ns::Date::withTimeIntervalSinceNow(timeout) : ns::Date::distantFuture();
    for (;;) {
        loop.runOnce(deadline);
        // The flag is read before the deadline: work that finished in the pass that used up the
        // time still counts as finished.
        if (completion.load()) return true;
        // Reaching the deadline ends the wait: a manual clock stops exactly on it.
        if (deadline.timeIntervalSinceNow() <= 0) return false;
    }
}

// --- Strings ------------------------------------------------------------------------------------

std::optional<std::string> JXK::string(std::optional<std::string_view> string, JXKStringTransform transform) {
    if (!string) return std::nullopt;
    const std::string_view s = *string;
    switch (transform) {
    case JXKStringTransformReverse:
        return reversed(s);
    case JXKStringTransformURLEscape:
        return ns::addingPercentEscapes(s, kQueryDelimiters);
    case JXKStringTransformURLUnescape:
        return ns::removingPercentEscapes(s);
    case JXKStringTransformCapitalizeFirstLetter:
        return capitalizedFirstLetter(s);
    case JXKStringTransformFoldForSearch:
        return ns::foldForSearch(s);
    case JXKStringTransformSHA1Hex: {
        const ns::Data digest = sha1(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        return stringHexadecimalRepresentationOfData(digest);
    }
    default:
        return std::string(s);
    }
}

void JXK::string(std::optional<std::string_view> string, JXKStringEnumerationOptions options,
                 const CharacterBlock& block) {
    if (!string || string->empty() || !block) return;
    const std::u16string units = ns::toUTF16(*string);
    const std::size_t count = units.size();
    bool stop = false;
    if (bitmask(options, JXKStringEnumerationReverse)) {
        for (std::size_t i = count; i-- > 0 && !stop;) {
            block(units[i], i, stop);
        }
    } else {
        for (std::size_t i = 0; i < count && !stop; ++i) {
            block(units[i], i, stop);
        }
    }
}

std::string JXK::stringHexadecimalRepresentationOfData(const ns::Data& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (const std::uint8_t byte : data) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::string JXK::stringRepresentationOfTimeInterval(double seconds) {
    if (!std::isfinite(seconds)) return "--:--";
    const double magnitude = std::fabs(seconds);
    const double hours = std::trunc(magnitude / 3600);
    if (hours > std::numeric_limits<int>::max()) return "--:--";
    // Whole seconds fit comfortably in 64 bits once the hours fit an int.
    const auto whole = static_cast<std::int64_t>(std::trunc(magnitude));
    const int minutes = static_cast<int>((whole / 60) % 60);
    const int secs = static_cast<int>(whole % 60);
    char buffer[48];
    std::string text = seconds < -0.00001 ? "-" : "";
    if (hours >= 1) {
        std::snprintf(buffer, sizeof buffer, "%02d:", static_cast<int>(hours));
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, secs);
    return text + buffer;
}

// --- Dates --------------------------------------------------------------------------------------

bool JXK::dateIsLaterThanDate(std::optional<ns::Date> date, std::optional<ns::Date> other) {
    return date && other && date->compare(*other) == ns::ComparisonResult::Descending;
}

bool JXK::dateIsEarlierThanDate(std::optional<ns::Date> date, std::optional<ns::Date> other) {
    return date && other && date->compare(*other) == ns::ComparisonResult::Ascending;
}

namespace {

ns::Calendar calendarOrCurrent(const std::optional<ns::Calendar>& calendar) {
    return calendar ? *calendar : ns::Calendar::currentCalendar();
}

}  // namespace

std::optional<ns::Date> JXK::date(std::optional<ns::Date> date, const std::optional<ns::Calendar>& calendar,
                                  std::uint32_t units, const ComponentsBlock& block) {
    if (!date) return std::nullopt;
    const ns::Calendar cal = calendarOrCurrent(calendar);
    ns::DateComponents components = cal.components(units, *date);
    if (block) {
        if (std::optional<ns::DateComponents> changed = block(components)) components = std::move(*changed);
    }
    return cal.dateFromComponents(components);
}

std::optional<ns::Date> JXK::date(std::optional<ns::Date> date, const std::optional<ns::Calendar>& calendar,
                                  std::uint32_t units) {
    return JXK::date(date, calendar, units, ComponentsBlock{});
}

bool JXK::dateIsInTheSameDayOfDate(std::optional<ns::Date> date, std::optional<ns::Date> other,
                                   const std::optional<ns::Calendar>& calendar) {
    if (!date || !other) return false;
    const ns::Calendar cal = calendarOrCurrent(calendar);
    const std::uint32_t units = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth |
                                ns::kCalendarUnitDay | ns::kCalendarUnitCalendar | ns::kCalendarUnitTimeZone;
    const ns::DateComponents a = cal.components(units, *date);
    const ns::DateComponents b = cal.components(units, *other);
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// --- Folders ------------------------------------------------------------------------------------

namespace {

// The folder as a file URL, or nil when it is not there (the file manager could not make it).
std::optional<ns::URL> directoryURL(const std::string& path) {
    bool isDirectory = false;
    if (path.empty() || !ns::FileManager::defaultManager()->fileExistsAtPath(path, isDirectory) || !isDirectory) {
        return std::nullopt;
    }
    return ns::URL::fileURLWithPath(path, true);
}

}  // namespace

std::optional<ns::URL> JXK::URLForDocumentsDirectory() {
    return directoryURL(ns::FileManager::defaultManager()->documentsDirectory());
}

std::optional<ns::URL> JXK::URLForCachesDirectory() {
    return directoryURL(ns::FileManager::defaultManager()->cachesDirectory());
}

std::optional<ns::URL> JXK::URLForTemporaryDirectory() {
    const std::string path = ns::FileManager::defaultManager()->temporaryDirectory();
    if (path.empty()) return std::nullopt;
    return ns::URL::fileURLWithPath(path, true);
}

// --- Data ---------------------------------------------------------------------------------------

ns::Data JXK::data(const ns::Data& data, JXKDataTransform transform) {
    if (transform != JXKDataTransformSHA1) return data;
    return sha1(data.data(), data.size());
}

void JXK::data(const ns::Data& data, const ByteBlock& block) {
    if (!block) return;
    bool stop = false;
    for (std::size_t i = 0; i < data.size() && !stop; ++i) block(data[i], i, stop);
}

// --- Geometry -----------------------------------------------------------------------------------

float JXK::geometricRoundingOfValue(float value) {
    if (std::isnan(value)) return 0;
    return std::round(value);
}

cg::Point JXK::point(cg::Point point, JXKGeometricDimension dimensions) {
    if (bitmask(dimensions, JXKGeometricDimensionX)) point.x = geometricRoundingOfValue(point.x);
    if (bitmask(dimensions, JXKGeometricDimensionY)) point.y = geometricRoundingOfValue(point.y);
    return point;
}

cg::Size JXK::size(cg::Size size, JXKGeometricDimension dimensions) {
    if (bitmask(dimensions, JXKGeometricDimensionWidth)) size.width = geometricRoundingOfValue(size.width);
    if (bitmask(dimensions, JXKGeometricDimensionHeight)) size.height = geometricRoundingOfValue(size.height);
    return size;
}

cg::Rect JXK::rect(cg::Rect rect, JXKGeometricDimension dimensions) {
    return cg::Rect(point(rect.origin, dimensions), size(rect.size, dimensions));
}

cg::Rect JXK::rect(cg::Rect rect, JXKGeometricTransform transform, cg::Rect container) {
    const float cx = container.origin.x, cy = container.origin.y;
    const float cw = container.size.width, ch = container.size.height;
    float w = rect.size.width, h = rect.size.height;
    // Centring multiplies in double precision and stores the result as a float.
    const auto centredX = [&] { return static_cast<float>(cx + static_cast<double>(cw - w) * 0.5); };
    const auto centredY = [&] { return static_cast<float>(cy + static_cast<double>(ch - h) * 0.5); };

    switch (transform) {
    case JXKGeometricTransformFill:
        return container;
    case JXKGeometricTransformAspectFit:
    case JXKGeometricTransformAspectFill: {
        const float aspect = w / h;
        const float containerAspect = cw / ch;
        if (std::isnan(aspect) || std::isnan(containerAspect)) {
            // An empty own or container size has no aspect: keep the own size, centred.
            return JXK::rect(rect, JXKGeometricTransformCenter, container);
        }
        const bool wider = aspect > containerAspect;
        if (wider == (transform == JXKGeometricTransformAspectFit)) {
            w = cw;
            h = static_cast<float>(cw * (1.0 / aspect));
        } else {
            h = ch;
            w = ch * aspect;
        }
        return cg::Rect(centredX(), centredY(), w, h);
    }
    case JXKGeometricTransformCenter:
        return cg::Rect(centredX(), centredY(), w, h);
    case JXKGeometricTransformTop:
        return cg::Rect(centredX(), cy, w, h);
    case JXKGeometricTransformBottom:
        return cg::Rect(centredX(), cy + ch - h, w, h);
    case JXKGeometricTransformLeft:
        return cg::Rect(cx, centredY(), w, h);
    case JXKGeometricTransformRight:
        return cg::Rect(cx + cw - w, centredY(), w, h);
    case JXKGeometricTransformTopLeft:
        return cg::Rect(cx, cy, w, h);
    case JXKGeometricTransformTopRight:
        return cg::Rect(cx + cw - w, cy, w, h);
    case JXKGeometricTransformBottomLeft:
        return cg::Rect(cx, cy + ch - h, w, h);
    case JXKGeometricTransformBottomRight:
        return cg::Rect(cx + cw - w, cy + ch - h, w, h);
    }
    return rect;
}

// --- Images -------------------------------------------------------------------------------------

std::optional<ns::URL> JXK::URLForImageFileWithName(std::string_view name, std::optional<std::string_view> extension,
                                                    const std::shared_ptr<ns::Bundle>& bundle, bool highResolution) {
    const std::shared_ptr<ns::Bundle> in = bundle ? bundle : ns::Bundle::mainBundle();
    std::string base(name);
    std::string type;
    if (extension) {
        type = *extension;
    } else {
        const std::string fromName = std::filesystem::path(base).extension().string();  // ".jpg" or ""
        if (fromName.size() > 1) {
            type = fromName.substr(1);
            base.resize(base.size() - fromName.size());
        } else {
            type = "png";
        }
    }
    if (base.empty()) return std::nullopt;
    if (highResolution) {
        if (std::optional<ns::URL> url = in->URLForResource(base + "@2x", type)) return url;
    }
    return in->URLForResource(base, type);
}

std::optional<ns::URL> JXK::URLForImageFileNamed(std::string_view name, const std::shared_ptr<ns::Bundle>& bundle) {
    return URLForImageFileWithName(name, std::nullopt, bundle, ui::Screen::mainScreen().scale() > 1.1);
}

// --- Nibs ---------------------------------------------------------------------------------------

std::shared_ptr<ns::Object> JXK::objectOfClass(std::nullptr_t, const std::optional<std::string>& nibName,
                                               const std::shared_ptr<ns::Bundle>& bundle,
                                               const std::shared_ptr<ns::Object>& owner, const ns::Value& options,
                                               const NibObjectTest& test) {
    if (!nibName) return nullptr;
    return objectOfType(nullptr, *nibName, bundle, owner, options, test);
}

std::shared_ptr<ns::Object> JXK::objectOfType(const std::type_info* type, const std::string& nibName,
                                              const std::shared_ptr<ns::Bundle>& bundle,
                                              const std::shared_ptr<ns::Object>& owner, const ns::Value& options,
                                              const NibObjectTest& test) {
    // Nibs are registered under the main bundle ("") or a resource bundle's folder name.
    std::string bundleName;
    if (bundle && bundle->bundlePath() != ns::Bundle::mainBundle()->bundlePath()) {
        std::string folder = bundle->bundlePath();
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        bundleName = std::filesystem::path(folder).stem().string();
    }
    const std::shared_ptr<ui::Nib> nib = ui::Nib::nibWithName(nibName, bundleName);
    if (!nib) return nullptr;
    const std::vector<std::shared_ptr<ns::Object>> objects = nib->instantiateWithOwner(owner, options);
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const std::shared_ptr<ns::Object>& object = objects[index];
        if (!object) continue;
        const ns::Object& made = *object;
        if (type && typeid(made) != *type) continue;
        if (test && !test(object, index)) continue;
        return object;
    }
    return nullptr;
}

// --- Colours ------------------------------------------------------------------------------------

cg::Color JXK::colorWith8BitRGBAComponents(std::uint32_t red, std::uint32_t green, std::uint32_t blue, double alpha) {
    return cg::Color::rgba(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                           static_cast<float>(blue) / 255.0f, static_cast<float>(alpha));
}
