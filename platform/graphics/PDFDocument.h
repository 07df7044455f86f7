#pragma once
// cg::PDFDocument: an opened PDF file, on poppler, as the platform's PDF document is used here: to
// prove that a downloaded file is a whole PDF, to count its pages and to read a page's text.
//
// Keeps: opening from a file (read as the reader needs it, never whole) or from bytes, nil (here an
// error) for anything that is not a PDF, the page count. Differs: a file cut short (no end-of-file marker near its end) is refused even
// when the reader could rebuild parts of it, so a partial download never counts as an issue.
// Left out: rendering, outlines, passwords (a locked document opens; isLocked tells).
// Threads: open and read on any thread; one document is used by one thread at a time.
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace cg {

inline constexpr const char* kPDFErrorDomain = "KPLPDFErrorDomain";
enum PDFErrorCode : std::int64_t {
    kPDFErrorFile = 1,       // the file is missing or cannot be read
    kPDFErrorNotAPDF = 2,    // no PDF header
    kPDFErrorTruncated = 3,  // no end-of-file marker at the end
    kPDFErrorDamaged = 4,    // the reader cannot open it
};

class PDFDocument : public ns::Object {
public:
    NS_CLASS_NAME(CGPDFDocument)
    ~PDFDocument() override;

    static ns::Result<std::shared_ptr<PDFDocument>> openFile(const std::string& path);
    static ns::Result<std::shared_ptr<PDFDocument>> openData(ns::Data data);
    // Opens the file open as `fd` (named `path` in errors), read in place through that descriptor
    // alone (mapped, or its bytes read where it cannot be mapped), never opened again by name: for
    // a file whose descriptor must stay the process's only one, as a temporary file locked where
    // locks are emulated (closing another descriptor of it would drop the lock). The caller keeps
    // `fd` open while the document lives.
    static ns::Result<std::shared_ptr<PDFDocument>> openDescriptor(int fd, const std::string& path);

    int pageCount() const;
    bool isLocked() const;
    // The text of page `index` (from 0) in reading order, its lines ended by new lines; "" for a
    // page without text or past the last.
    std::string pageText(int index) const;

    struct Impl;
    explicit PDFDocument(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace cg
