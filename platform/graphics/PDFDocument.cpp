#include "platform/graphics/PDFDocument.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/foundation/RegularFile.h"

namespace cg {

struct PDFDocument::Impl {
    // A file's bytes mapped in place (openDescriptor), unmapped once the document is gone.
    struct Mapping {
        void* address = MAP_FAILED;
        std::size_t length = 0;
        ~Mapping() {
            if (address != MAP_FAILED) ::munmap(address, length);
        }
    };
    ns::Data data;  // of a document opened from bytes: poppler reads from it for the document's whole life
    Mapping mapping;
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

bool contains(std::span<const std::uint8_t> bytes, std::string_view needle) {
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// The header may follow some junk, but within the first kilobyte; the last "%%EOF" marker ends the
// file, give or take trailing line ends, so its absence means the file was cut short. `head` and
// `tail` are the first and last kWindow bytes (or all of them) of `size` bytes.
constexpr std::size_t kWindow = 1024;
std::optional<ns::Error> errorOfEnds(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail, std::uint64_t size) {
    if (size < 8 || !contains(head, "%PDF-")) return pdfError(kPDFErrorNotAPDF, "The data is not a PDF document.");
    if (!contains(tail, "%%EOF")) return pdfError(kPDFErrorTruncated, "The PDF document is incomplete.");
    return std::nullopt;
}

}  // namespace

PDFDocument::PDFDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PDFDocument::~PDFDocument() = default;

ns::Result<std::shared_ptr<PDFDocument>> PDFDocument::openData(ns::Data data) {
    quietPoppler();
    const std::span<const std::uint8_t> bytes(data);
    const std::size_t window = std::min(data.size(), kWindow);
    if (auto error = errorOfEnds(bytes.first(window), bytes.last(window), data.size())) return *error;
    if (data.size() > static_cast<std::size_t>(INT_MAX)) return pdfError(kPDFErrorDamaged, "The PDF document is too large.");
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    impl->document.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(impl->data.data()),
                                                               static_cast<int>(impl->data.size())));
    if (!impl->document) return pdfError(kPDFErrorDamaged, "The PDF document cannot be opened.");
    return std::make_shared<PDFDocument>(std::move(impl));
}

ns::Result<std::shared_ptr<PDFDocument>> PDFDocument::openFile(const std::string& path) {
    quietPoppler();
    // Only the two ends are read here; poppler reads the rest from the file as it needs it, so an
    // issue of a hundred megabytes opens without its bytes in memory. It opens by name, and would
    // wait for good on a FIFO put in the file's place: it is given a name of the file opened here.
    auto file = ns::RegularFile::open(path, O_RDONLY);
    if (!file.isOpen()) {
        const std::string why = file.standingType() != 0 ? file.standing() + " stands in its place" : std::strerror(file.error());
        return pdfError(kPDFErrorFile, "Cannot read " + path + ": " + why + ".");
    }
    const std::uint64_t size = file.size();
    auto head = file.read(0, kWindow);
    auto tail = file.read(size - std::min<std::uint64_t>(size, kWindow), kWindow);
    if (!head || !tail) return pdfError(kPDFErrorFile, "Cannot read " + path + ".");
    if (auto error = errorOfEnds(*head, *tail, size)) return *error;
    const std::string reopening = file.reopeningPath();
    if (reopening.empty()) {
        // A system without such names: the bytes, whole.
        auto data = file.readToEnd();
        if (!data) return pdfError(kPDFErrorFile, "Cannot read " + path + ".");
        return openData(std::move(*data));
    }
    auto impl = std::make_unique<Impl>();
    impl->document.reset(poppler::document::load_from_file(reopening));
    if (!impl->document) return pdfError(kPDFErrorDamaged, "The PDF document cannot be opened.");
    return std::make_shared<PDFDocument>(std::move(impl));
}

ns::Result<std::shared_ptr<PDFDocument>> PDFDocument::openDescriptor(int fd, const std::string& path) {
    quietPoppler();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return pdfError(kPDFErrorFile, "Cannot read " + path + ".");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > static_cast<std::uint64_t>(INT_MAX)) return pdfError(kPDFErrorDamaged, "The PDF document is too large.");
    auto impl = std::make_unique<Impl>();
    if (size > 0) impl->mapping.address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (impl->mapping.address == MAP_FAILED) {
        // A file system that maps nothing (or an empty file): the bytes, read through the same descriptor.
        ns::Data bytes(size);
        for (std::uint64_t done = 0; done < size;) {
            const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return pdfError(kPDFErrorFile, "Cannot read " + path + ".");
            done += static_cast<std::uint64_t>(got);
        }
        return openData(std::move(bytes));
    }
    impl->mapping.length = size;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(impl->mapping.address), size);
    const std::size_t window = std::min<std::size_t>(size, kWindow);
    if (auto error = errorOfEnds(bytes.first(window), bytes.last(window), size)) return *error;
    impl->document.reset(
        poppler::document::load_from_raw_data(static_cast<const char*>(impl->mapping.address), static_cast<int>(size)));
    if (!impl->document) return pdfError(kPDFErrorDamaged, "The PDF document cannot be opened.");
    return std::make_shared<PDFDocument>(std::move(impl));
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
