#pragma once
// KPLNews: one news item of the articles feed (code, date, title, abstract, thumbnail), with the
// list algorithms of the news lists: grouping by day, merging a new page into the pages shown and
// removing duplicates. Identity is the code: two items are the same news when their codes are equal
// strings. Built on a decoding queue; afterwards used on the main thread, where only the title
// changes (when the article screen has decoded the article's own title). Archivable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Models/News/KPLNewsGroup.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace xml {
class Node;
}

// The platform's not-found index, as `indexInNewsArray` answers it.
inline constexpr std::size_t KPLNewsNotFound = 0x7fffffff;

class KPLNews : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(KPLNews)
    using NewsArray = std::vector<std::shared_ptr<KPLNews>>;

    KPLNews() = default;

    // The item of one "article" element: "id" (code, "-1" when missing or empty), "title" and
    // "abstract" (trimmed of blanks and line ends), "thumb2" (only when it begins with "http"),
    // "date". The last of repeated elements counts. Nil only for a missing element.
    static std::shared_ptr<KPLNews> initWithAPINode(const std::optional<xml::Node>& node);
    // The feed's date: every ":" removed, then read as "yyyy-MM-dd'T'HHmmssZZ" in "en_US_POSIX";
    // nil when the text does not match. Thread-safe.
    static std::optional<ns::Date> kplprivate_dateFromAPINodeContent_(std::string_view text);

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<std::string>& shortDescription() const { return shortDescription_; }
    void setShortDescription(std::optional<std::string> text) { shortDescription_ = std::move(text); }
    const std::optional<ns::URL>& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(std::optional<ns::URL> url) { thumbnailURL_ = std::move(url); }

    // The two codes are equal strings; false when either is nil.
    bool hasSameCodeOfNews(const KPLNews* news) const;
    // Index of the first item with the same code, or KPLNewsNotFound.
    std::size_t indexInNewsArray(const NewsArray& array) const;
    // The integer at the start of the part after the last "-" (the whole code without "-"); 0 when
    // that part does not begin with a number.
    int numericalCode() const;
    // The part before the first "-" (the whole code without "-").
    std::string domainInCode() const;

    // Runs of consecutive news of the same day, in order (a page out of day order gives two groups
    // with the same key).
    static KPLNewsGroups groupByDate(const NewsArray& news);
    // The groups shown followed by the new page's groups; when the last shown day and the first new
    // day are the same, the two are joined (without duplicates). Nil when both are empty.
    static std::optional<KPLNewsGroups> mergeGroupedNewsByDate(const std::optional<KPLNewsGroups>& groups,
                                                               const std::optional<KPLNewsGroups>& anotherGroup);
    // The first item of each code, in order.
    static NewsArray removeDuplicatesFromNewsArray(const NewsArray& news);

    // Keys "code", "date", "title", "shortDescription", "thumbnailURL"; a missing key decodes as nil.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

private:
    std::optional<std::string> code_;
    std::optional<ns::Date> date_;
    std::optional<std::string> title_;
    std::optional<std::string> shortDescription_;
    std::optional<ns::URL> thumbnailURL_;
};
