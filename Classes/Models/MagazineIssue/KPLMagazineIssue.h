#pragma once
// KPLMagazineIssue: one issue of the companion magazine as the magazine web service lists it, and
// the two places its PDF lives: a temporary file while it downloads, the file manager's held
// temporary file of <tmp>/KPLMagazine/CODE.pdf (.CODE.pdf.XXXXXX.kpltmp there), so that the
// launch's sweep of abandoned temporaries takes what a killed download left there, nothing of a
// person's and nothing another running program is downloading; and the downloaded file
// (<Caches>/KPLMagazine/CODE.pdf). An issue counts as downloaded exactly when that file exists;
// nothing else records downloads.
//
// The code names files, so only a code that is one plain file name has file locations: an empty
// code, or one holding "/", "\", ".." or a NUL, has none (the list drops such issues when it
// decodes them, and every file operation here refuses them), so no feed value reaches outside the
// magazine folders. Made on the decoding thread, read on the main thread afterwards.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace xml { class Node; }

class KPLMagazineIssue : public ns::Object {
public:
    NS_CLASS_NAME(KPLMagazineIssue)
    static constexpr const char* kFolderName = "KPLMagazine";
    // The longest PDF the program takes for an issue: an issue runs to some tens of megabytes, a
    // thick one full of photographs to two or three hundred; twice that is no issue but a server
    // that does not stop. The download takes no more, whatever the list announces, so a longer file
    // in an issue's place is none the program downloaded: it is damaged, and is never read.
    static constexpr std::int64_t kMaximumFileLength = 512ll * 1024 * 1024;

    // Fills the issue from one "magazine" element; a missing element leaves its field nil (0 for the
    // size). A nil formatter means a new one of `XMLNodeDateFormatter`.
    static std::shared_ptr<KPLMagazineIssue> initWithXMLNode(const xml::Node& node,
                                                             std::shared_ptr<ns::DateFormatter> dateFormatter);
    // "yyyy-MM-dd'T'HHmmssZZ", en_US_POSIX: the feed's dates once their ":" are removed.
    static std::shared_ptr<ns::DateFormatter> XMLNodeDateFormatter();

    // Whether the code can name the issue's files (see above).
    static bool isValidIssueCode(std::string_view code);
    // The folder of the downloads' temporary files, <tmp>/KPLMagazine; nil without a temporary folder.
    static std::optional<ns::URL> temporaryDownloadFolderURL();
    // The two file locations of an issue; nil for a code that cannot name a file. They create
    // nothing. The download's temporary file is the held temporary file of the first.
    static std::optional<ns::URL> temporaryDownloadDestinationFileURLForIssueWithCode(std::string_view code);
    static std::optional<ns::URL> persistentDestinationFileURLForIssueWithCode(std::string_view code);

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    // The feed's "text" element (shown nowhere).
    const std::optional<std::string>& summary() const { return summary_; }
    void setSummary(std::optional<std::string> summary) { summary_ = std::move(summary); }
    // The feed's "summary" element: the details page's text.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }
    // Nil unless the feed's value begins with "http://".
    const std::optional<ns::URL>& downloadURL() const { return downloadURL_; }
    void setDownloadURL(std::optional<ns::URL> url) { downloadURL_ = std::move(url); }
    const std::optional<ns::URL>& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(std::optional<ns::URL> url) { thumbnailURL_ = std::move(url); }
    // The PDF's size as the feed announces it; 0 when absent or not a number.
    std::int64_t remoteFileBytesCount() const { return remoteFileBytesCount_; }
    void setRemoteFileBytesCount(std::int64_t count) { remoteFileBytesCount_ = count; }

    // The persistent location (whether or not the file exists); nil without a valid code.
    std::optional<ns::URL> downloadedFileURL() const;
    // Something is at the persistent location: the issue's file, or whatever took its place (a
    // folder), which only deleting it clears; not an empty file, which no download leaves (a keep
    // cut short by a crash may): the issue downloads again over it.
    bool hasBeenDownloaded() const;
    // Whether `path` is an empty regular file (or a link to one).
    static bool isEmptyFileAtPath(const std::string& path);
    // The downloaded file opens as a PDF document with pages: no folder, nothing unreadable, cut
    // short or damaged, and no longer than kMaximumFileLength (a longer one is not opened). The
    // answer is kept with the issue and the file opened again only when its size or date has
    // changed since: the list asks `checkDownloadedFile` when it decodes its issues (off the main
    // thread) and when a download ends, so drawing a row only reads the answer.
    bool downloadedFileOpens() const;
    // Opens the downloaded file now, keeps the answer and gives it.
    bool checkDownloadedFile() const;
    // Removes the downloaded file, or the link at its place (not what it leads to), as the file
    // manager removes a file the program wrote: a folder, a FIFO or a device in its place is not
    // deleted but moved aside below the home (NAME.folder, NAME.file, said on standard error), and
    // stays where it is elsewhere. NO when there was none or the place could not be cleared.
    bool deleteDownloadedFile() const;

private:
    void fillInstance_(const xml::Node& node, const ns::DateFormatter& dateFormatter);

    std::optional<std::string> code_;
    std::optional<std::string> title_;
    std::optional<std::string> summary_;
    std::optional<std::string> text_;
    std::optional<ns::Date> date_;
    std::optional<ns::URL> downloadURL_;
    std::optional<ns::URL> thumbnailURL_;
    std::int64_t remoteFileBytesCount_ = 0;
    // Whether the downloaded file opened, and the file's size and date when it was looked at.
    struct DownloadedFileCheck {
        std::uint64_t size = 0;
        double modified = 0;
        bool opens = false;
    };
    mutable std::optional<DownloadedFileCheck> downloadedFileCheck_;
};
