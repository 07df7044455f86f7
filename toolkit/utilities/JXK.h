#pragma once
// JXK: the toolkit's utility class: class operations only, no state. A bit-mask test, numbered
// transforms of strings, arrays and data, date comparison and normalisation, the standard folder
// URLs, image files of a bundle with the high-resolution variant, rounding and placement of
// rectangles, the lookup of an object in a nib, a colour from 8-bit components, a clock text for a
// time interval and a wait on a run loop.
//
// Threads: every operation may be called from any thread, except `URLForImageFileNamed` (reads the
// main screen's scale) and `objectOfClass` (instantiates a nib), which belong to the main thread.
// Strings are UTF-8; a string, date or data that may be missing is std::optional (nil).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "toolkit/utilities/JXKEnumerations.h"

namespace ns {
class Bundle;
class RunLoop;
}  // namespace ns

// The kind an array lookup answers: a pointer or a dynamic value is its own nil; anything else is
// wrapped in std::optional.
template <class T>
struct JXKNullable {
    using type = std::optional<T>;
};
template <class T>
struct JXKNullable<std::shared_ptr<T>> {
    using type = std::shared_ptr<T>;
};
template <>
struct JXKNullable<ns::Value> {
    using type = ns::Value;
};

class JXK final {
public:
    JXK() = delete;

    // --- Bits -----------------------------------------------------------------------------------

    // True when every bit of `flag` is set in `mask`; a flag of 0 is always contained.
    static bool bitmask(std::uint32_t mask, std::uint32_t flag) { return (mask & flag) == flag; }

    // --- Run loop -------------------------------------------------------------------------------

    // Runs the run loop (nil: the main run loop, the only one there is) a pass at a time until
    // `completion` is true or the deadline (now + `timeout` on ns::Clock; no deadline when `timeout`
    // is 0 or less) is reached. Runs at least once, even when the flag is already set. True when the
    // flag was found set, also when the work finished in the very pass that reached the deadline.
    // Main thread only; `completion` may be set from any thread.
    static bool waitForCompletion(const std::atomic<bool>& completion, double timeout, ns::RunLoop* runLoop = nullptr);

    // --- Strings --------------------------------------------------------------------------------

    // The string transformed; nil for a nil string, and nil when unescaping meets a malformed
    // escape or escapes that do not make UTF-8. A transform outside JXKStringTransform gives the
    // string unchanged. Reversing keeps every character whole (a multi-byte UTF-8 sequence, and so
    // a character outside the basic plane, is moved as one); bytes that are no valid UTF-8 are
    // moved one by one.
    static std::optional<std::string> string(std::optional<std::string_view> string, JXKStringTransform transform);

    // Calls `block` once per UTF-16 unit of the string with its index, from the first unit up, or
    // from the last down with JXKStringEnumerationReverse; the block ends the walk by setting `stop`.
    // Nothing happens for a nil or empty string or an empty block.
    using CharacterBlock = std::function<void(char16_t unit, std::size_t index, bool& stop)>;
    static void string(std::optional<std::string_view> string, JXKStringEnumerationOptions options,
                       const CharacterBlock& block);

    // Two lower-case hexadecimal digits per byte, in byte order ("" for empty data).
    static std::string stringHexadecimalRepresentationOfData(const ns::Data& data);

    // A clock text: "-" for an interval below -0.00001 s, the hours ("%02d:") when there is at least
    // one, then minutes and seconds ("%02d:%02d"); 75 gives "01:15", 3725 "01:02:05". An interval
    // that is not finite, or whose hours do not fit an int, gives "--:--".
    static std::string stringRepresentationOfTimeInterval(double seconds);

    // --- Dates ----------------------------------------------------------------------------------

    // True only when `date` is strictly later / strictly earlier than `other`; equal dates and a
    // nil date on either side give false.
    static bool dateIsLaterThanDate(std::optional<ns::Date> date, std::optional<ns::Date> other);
    static bool dateIsEarlierThanDate(std::optional<ns::Date> date, std::optional<ns::Date> other);

    // Splits the date into the components of `units` in the calendar (the current calendar when
    // nil), lets `block` change them and builds a date again from what it answers (an empty block
    // or a nil answer keeps the components). Nil for a nil date or components that make no date.
    using ComponentsBlock = std::function<std::optional<ns::DateComponents>(const ns::DateComponents&)>;
    static std::optional<ns::Date> date(std::optional<ns::Date> date, const std::optional<ns::Calendar>& calendar,
                                        std::uint32_t units, const ComponentsBlock& block);
    // The date rebuilt from the components of `units` only: with year, month and day, the start of
    // its day in the calendar's time zone.
    static std::optional<ns::Date> date(std::optional<ns::Date> date, const std::optional<ns::Calendar>& calendar,
                                        std::uint32_t units);
    // True when both dates fall on the same year, month and day in the calendar (the current
    // calendar when nil); false when either is nil.
    static bool dateIsInTheSameDayOfDate(std::optional<ns::Date> date, std::optional<ns::Date> other,
                                         const std::optional<ns::Calendar>& calendar);

    // --- Folders --------------------------------------------------------------------------------

    // File URLs of the user's Documents and Caches folders (ns::FileManager's home folders), made
    // when missing; nil when the folder cannot be made.
    static std::optional<ns::URL> URLForDocumentsDirectory();
    static std::optional<ns::URL> URLForCachesDirectory();
    // The file URL of the process's temporary folder; nil when there is none.
    static std::optional<ns::URL> URLForTemporaryDirectory();

    // --- Images ---------------------------------------------------------------------------------

    // The URL of an image file of the bundle (the main bundle when nil). A nil extension is taken
    // from the name (and removed from it), "png" when the name has none. With `highResolution`
    // the file "<name>@2x" is looked up first and the plain name only when that one is missing.
    // Nil when no file exists.
    static std::optional<ns::URL> URLForImageFileWithName(std::string_view name,
                                                          std::optional<std::string_view> extension,
                                                          const std::shared_ptr<ns::Bundle>& bundle, bool highResolution);
    // The same with the extension from the name, high resolution when the main screen's scale is
    // above 1.1. Main thread only.
    static std::optional<ns::URL> URLForImageFileNamed(std::string_view name, const std::shared_ptr<ns::Bundle>& bundle);

    // --- Arrays ---------------------------------------------------------------------------------

    // The element at `index`; nil for a negative index or one at or past the count.
    template <class T>
    static typename JXKNullable<T>::type array(const std::vector<T>& array, std::int64_t index) {
        if (index < 0 || static_cast<std::uint64_t>(index) >= array.size()) return {};
        return array[static_cast<std::size_t>(index)];
    }

    // JXKArrayTransformReverse gives the elements in reverse order; any other value the array as is.
    template <class T>
    static std::vector<T> array(const std::vector<T>& array, JXKArrayTransform transform) {
        if (transform != JXKArrayTransformReverse) return array;
        return std::vector<T>(array.rbegin(), array.rend());
    }

    // Maps the elements in order: `block(element, index, skip, stop)` answers the new element
    // (a nil answer is kept as the nil of its type, so positions stay); an element whose block set
    // `skip` adds nothing; `stop` ends the walk without adding that element's answer. An empty array
    // or an empty block (a std::function holding nothing) gives the array itself.
    template <class T, class Block,
              class = std::enable_if_t<std::is_invocable_v<Block&, const T&, std::size_t, bool&, bool&>>>
    static auto array(const std::vector<T>& array, Block&& block)
        -> std::vector<std::invoke_result_t<Block&, const T&, std::size_t, bool&, bool&>> {
        using R = std::invoke_result_t<Block&, const T&, std::size_t, bool&, bool&>;
        if constexpr (std::is_constructible_v<bool, Block&>) {
            if (!static_cast<bool>(block)) {
                if constexpr (std::is_same_v<R, T>) return array;
                else return {};
            }
        }
        std::vector<R> result;
        result.reserve(array.size());
        for (std::size_t index = 0; index < array.size(); ++index) {
            bool skip = false;
            bool stop = false;
            R mapped = block(array[index], index, skip, stop);
            if (stop) break;
            if (!skip) result.push_back(std::move(mapped));
        }
        return result;
    }

    // --- Data -----------------------------------------------------------------------------------

    // JXKDataTransformSHA1 gives the 20-byte SHA-1 digest; any other value the data as is.
    static ns::Data data(const ns::Data& data, JXKDataTransform transform);

    // Calls `block(byte, index, stop)` once per byte in order until the block sets `stop`.
    using ByteBlock = std::function<void(std::uint8_t byte, std::size_t index, bool& stop)>;
    static void data(const ns::Data& data, const ByteBlock& block);

    // --- Geometry -------------------------------------------------------------------------------

    // Rounded to the nearest whole number, halves away from zero; NaN gives 0.
    static float geometricRoundingOfValue(float value);
    // The parts named by the JXKGeometricDimension flags rounded; the others left unchanged.
    static cg::Point point(cg::Point point, JXKGeometricDimension dimensions);
    static cg::Size size(cg::Size size, JXKGeometricDimension dimensions);
    static cg::Rect rect(cg::Rect rect, JXKGeometricDimension dimensions);
    // A rectangle of `rect`'s size placed in `container` as `transform` says; a transform outside
    // JXKGeometricTransform gives `rect` unchanged, origin included.
    static cg::Rect rect(cg::Rect rect, JXKGeometricTransform transform, cg::Rect container);

    // --- Nibs -----------------------------------------------------------------------------------

    // Instantiates the nib `nibName` (nil: T's class name) of the bundle (nil: the main bundle)
    // with the owner and options, and answers the first top-level object that is exactly a T (not
    // a subclass) and passes `test(object, index among the top-level objects)` (an empty test
    // passes every object). Nil when the nib does not exist or nothing matches. T declares its
    // class name (NS_CLASS_NAME). Main thread only.
    template <class T>
    static std::shared_ptr<T> objectOfClass(const std::optional<std::string>& nibName,
                                            const std::shared_ptr<ns::Bundle>& bundle,
                                            const std::shared_ptr<ns::Object>& owner, const ns::Value& options,
                                            const std::function<bool(const std::shared_ptr<T>&, std::size_t)>& test = {}) {
        NibObjectTest untypedTest;
        if (test) {
            untypedTest = [&test](const std::shared_ptr<ns::Object>& object, std::size_t index) {
                return test(std::static_pointer_cast<T>(object), index);
            };
        }
        return std::static_pointer_cast<T>(objectOfType(&typeid(T), nibName ? *nibName : std::string(T::staticClassName()),
                                                        bundle, owner, options, untypedTest));
    }
    // The same without a class: any top-level object passes the class test; a nil nib name gives nil.
    using NibObjectTest = std::function<bool(const std::shared_ptr<ns::Object>& object, std::size_t index)>;
    static std::shared_ptr<ns::Object> objectOfClass(std::nullptr_t, const std::optional<std::string>& nibName,
                                                     const std::shared_ptr<ns::Bundle>& bundle,
                                                     const std::shared_ptr<ns::Object>& owner, const ns::Value& options,
                                                     const NibObjectTest& test = {});

    // --- Colours --------------------------------------------------------------------------------

    // The colour of red, green and blue in 0..255 (each divided by 255) and alpha in 0..1;
    // (255, 128, 0, 1.0) is an opaque orange. Components beyond their range are clamped.
    static cg::Color colorWith8BitRGBAComponents(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                                 double alpha);

private:
    // `type` nil accepts any class.
    static std::shared_ptr<ns::Object> objectOfType(const std::type_info* type, const std::string& nibName,
                                                    const std::shared_ptr<ns::Bundle>& bundle,
                                                    const std::shared_ptr<ns::Object>& owner, const ns::Value& options,
                                                    const NibObjectTest& test);
};
