#include "platform/graphics/PDFDocument.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/foundation/FileManager.h"

namespace cg {

struct PDFDocument::Impl {
    ns::Data data;  // poppler reads from it for the document's whole life
    std::unique_ptr<poppler::document> document;
};

namespace {

ns::Error pdfError(std::int64_t code, std::string description) {
    return ns::Error::withDescription(kPDFErrorDomain, code, std::move(description));
}

void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

bool contains(const ns::Data& data, std::size_t from, std::size_t to, std::string_view needle) {
    auto first = data.begin() + static_cast<std::ptrdiff_t>(from);
    auto last = data.begin() + static_cast<std::ptrdiff_t>(to);
    return std::search(first, last, needle.begin(), needle.end()) != last;
}

}  // namespace

PDFDocument::PDFDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PDFDocument::~PDFDocument() = default;

ns::Result<std::shared_ptr<PDFDocument>> PDFDocument::openData(ns::Data data) {
    quietPoppler();
    // The header may follow some junk, but within the first kilobyte; the last "%%EOF" marker ends
    // the file, give or take trailing line ends, so its absence means the file was cut short.
    constexpr std::size_t kWindow = 1024;
    if (data.size() < 8 || !contains(data, 0, std::min(data.size(), kWindow), "%PDF-")) {
        return pdfError(kPDFErrorNotAPDF, "The data is not a PDF document.");
    }
    if (!contains(data, data.size() - std::min(data.size(), kWindow), data.size(), "%%EOF")) {
        return pdfError(kPDFErrorTruncated, "The PDF document is incomplete.");
    }
    if (data.size() > static_cast<std::size_t>(INT_MAX)) return pdfError(kPDFErrorDamaged, "The PDF document is too large.");
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    impl->document.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(impl->data.data()),
                                                               static_cast<int>(impl->data.size())));
    if (!impl->document) return pdfError(kPDFErrorDamaged, "The PDF document cannot be opened.");
    return std::make_shared<PDFDocument>(std::move(impl));
}

ns::Result<std::shared_ptr<PDFDocument>> PDFDocument::openFile(const std::string& path) {
    auto data = ns::FileManager::defaultManager()->contentsAtPath(path);
    if (!data) return pdfError(kPDFErrorFile, "Cannot read " + path + ".");
    return openData(std::move(*data));
}

int PDFDocument::pageCount() const { return impl_->document->pages(); }

bool PDFDocument::isLocked() const { return impl_->document->is_locked(); }

std::string PDFDocument::pageText(int index) const {
    if (index < 0 || index >= pageCount()) return "";
    std::unique_ptr<poppler::page> page(impl_->document->create_page(index));
    if (!page) return "";
    auto utf8 = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace cg
