/*
 * Builds a magazine issue from a feed node and manages its PDF on disk. The issue's code becomes
 * the file name, so each path built from a code goes through isValidIssueCode() first, and an
 * unfit code yields no URL. The questions about the file start from downloadedFileURL() and look
 * at the disk when asked. Whether the PDF opens is costly to find out, so that answer is
 * remembered together with the file's size and modification time.
 */
#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "Classes/operations/KPLFeedNodeReader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/xml/Node.h"
#include "toolkit/utilities/JXK.h"

namespace {

using KPLFeedNodeReader::lastChildText;

// Only plain http addresses are taken, as the magazine service publishes them.
std::optional<ns::URL> HTTPAddress(const std::optional<std::string>& text) {
    if (!text || text->rfind("http://", 0) != 0) return std::nullopt;
    return ns::URL::withString(*text);
}

// The leading digits (after blanks and a sign), as a signed 64-bit number; 0 when there are none
// and the largest value when they overflow.
std::int64_t leadingInteger(const std::optional<std::string>& text) {
    // "12 KB" gives 12, "-5" gives -5, and "KB" or no text gives 0.
    if (!text) return 0;
    std::size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) negative = (*text)[i++] == '-';
    std::int64_t value = 0;
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
        const int digit = (*text)[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // next digit 7 still fits and gives the maximum exactly, while an 8 lowers the limit to
        // 922337203685477579 and ends here. A negative number ends at the minimum instead.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Code "A12" gives "A12.pdf" inside kFolderName under the given folder.
std::optional<ns::URL> fileURLInFolder(const std::optional<ns::URL>& folder, std::string_view code) {
    if (!folder || !KPLMagazineIssue::isValidIssueCode(code)) return std::nullopt;
    return folder->appendingPathComponent(KPLMagazineIssue::kFolderName).appendingPathComponent(std::string(code) + ".pdf");
}

}  // namespace

std::shared_ptr<ns::DateFormatter> KPLMagazineIssue::XMLNodeDateFormatter() {
    auto formatter = std::make_shared<ns::DateFormatter>();
    // The time and zone have no colons because fillInstance_() strips them first. A formatter
    // passed in by a caller has to expect the same form.
    formatter->setDateFormat("yyyy-MM-dd'T'HHmmssZZ");
    formatter->setLocale(ns::Locale("en_US_POSIX"));
    return formatter;
}

std::shared_ptr<KPLMagazineIssue> KPLMagazineIssue::initWithXMLNode(const xml::Node& node,
                                                                   std::shared_ptr<ns::DateFormatter> dateFormatter) {
    if (!dateFormatter) dateFormatter = XMLNodeDateFormatter();
    auto issue = std::make_shared<KPLMagazineIssue>();
    issue->fillInstance_(node, *dateFormatter);
    return issue;
}

void KPLMagazineIssue::fillInstance_(const xml::Node& node, const ns::DateFormatter& dateFormatter) {
    code_ = lastChildText(node, "id");
    title_ = lastChildText(node, "title");
    std::optional<std::string> thumbnail;
    if (auto first = node.firstNodeForXPath("thumbs/thumb3"); first.ok() && *first) thumbnail = (*first)->stringValue();
    thumbnailURL_ = HTTPAddress(thumbnail);
    downloadURL_ = HTTPAddress(lastChildText(node, "pdf"));
    if (auto date = lastChildText(node, "date")) {
        // "T10:30:00+02:00" becomes "T103000+0200", which the pattern reads.
        date->erase(std::remove(date->begin(), date->end(), ':'), date->end());
        date_ = dateFormatter.dateFromString(*date);
    }
    // The service swaps the two: its "summary" is the long text of the details page.
    text_ = lastChildText(node, "summary");
    summary_ = lastChildText(node, "text");
    remoteFileBytesCount_ = leadingInteger(lastChildText(node, "pdf-size"));
}

// Keeps the code a single file name inside its folder. "1.2" passes; "1/2" and "a..b" do not.
bool KPLMagazineIssue::isValidIssueCode(std::string_view code) {
    if (code.empty() || code == ".") return false;
    if (code.find("..") != std::string_view::npos) return false;
    // The length is given because the set contains a NUL, at which a plain literal would end.
    return code.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<ns::URL> KPLMagazineIssue::temporaryDownloadFolderURL() {
    auto temporary = JXK::URLForTemporaryDirectory();
    if (!temporary) return std::nullopt;
    return temporary->appendingPathComponent(kFolderName);
}

std::optional<ns::URL> KPLMagazineIssue::temporaryDownloadDestinationFileURLForIssueWithCode(std::string_view code) {
    return fileURLInFolder(JXK::URLForTemporaryDirectory(), code);
}

std::optional<ns::URL> KPLMagazineIssue::persistentDestinationFileURLForIssueWithCode(std::string_view code) {
    return fileURLInFolder(JXK::URLForCachesDirectory(), code);
}

std::optional<ns::URL> KPLMagazineIssue::downloadedFileURL() const {
    if (!code_) return std::nullopt;
    return persistentDestinationFileURLForIssueWithCode(*code_);
}

// False also when the attributes cannot be read, so a missing file does not count as empty.
bool KPLMagazineIssue::isEmptyFileAtPath(const std::string& path) {
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(path);
    return attributes && attributes->isRegularFile && attributes->size == 0;
}

// A zero-length file counts as not downloaded.
bool KPLMagazineIssue::hasBeenDownloaded() const {
    auto url = downloadedFileURL();
    return url && ns::FileManager::defaultManager()->fileExistsAtPath(url->path()) && !isEmptyFileAtPath(url->path());
}

// Reuses the remembered answer while size and modification time are unchanged; otherwise the file
// is parsed again.
bool KPLMagazineIssue::downloadedFileOpens() const {
    auto url = downloadedFileURL();
    if (!url) return false;
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(url->path());
    if (!attributes || attributes->isDirectory) return false;
    if (downloadedFileCheck_ && downloadedFileCheck_->size == attributes->size &&
        downloadedFileCheck_->modified == attributes->modificationDate.timeIntervalSince1970()) {
        return downloadedFileCheck_->opens;
    }
    return checkDownloadedFile();
}

// Opens the PDF whatever is remembered. The old answer is dropped first, so an early return leaves
// none behind.
bool KPLMagazineIssue::checkDownloadedFile() const {
    downloadedFileCheck_.reset();
    auto url = downloadedFileURL();
    if (!url) return false;
    const std::string path = url->path();
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(path);
    if (!attributes || attributes->isDirectory) return false;
    bool opens = false;
    // A file longer than any download is none of the program's: finding that out by parsing it
    // would hold the list for as long as reading it takes.
    if (attributes->size <= static_cast<std::uint64_t>(kMaximumFileLength)) {
        auto document = cg::PDFDocument::openFile(path);
        opens = document.ok() && (*document)->pageCount() > 0;
    }
    // Stores the attributes read before parsing: if the file changes meanwhile, they no longer
    // match and the next question checks again. A failure is remembered too.
    downloadedFileCheck_ = DownloadedFileCheck{attributes->size, attributes->modificationDate.timeIntervalSince1970(), opens};
    return opens;
}

bool KPLMagazineIssue::deleteDownloadedFile() const {
    if (!hasBeenDownloaded()) return false;
    // The URL exists here, as hasBeenDownloaded() has just required it. The remembered check may
    // stay, because downloadedFileOpens() reads the attributes first and answers false for a
    // missing file.
    return ns::FileManager::defaultManager()->removeFileAtPath(downloadedFileURL()->path()).ok();
}
