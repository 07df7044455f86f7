// A magazine issue as it is downloaded: opened as a PDF document (the download is checked that way
// before it counts), then its pages counted and its lock read, as the viewer does.
#include "platform/graphics/PDFDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = cg::PDFDocument::openData(ns::Data(data, data + size));
    if (document.ok()) {
        (void)(*document)->pageCount();
        (void)(*document)->isLocked();
    }
    return 0;
}
