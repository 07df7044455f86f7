#include "platform/graphics/PDFDocument.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/FIFORelease.h"
#include "testing/LargestAllocation.h"

namespace pdf_document_tests {
namespace {

ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }

// A well-formed PDF of `pages` empty pages, with a correct cross-reference table.
std::string makePDF(int pages) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The PDF of `pages` empty pages made 16 MB long by comment lines after its objects, as large
// images would lie between them.
std::string makeLargePDF(int pages) {
    const std::string pdf = makePDF(pages);
    const std::size_t eof = pdf.rfind("startxref");
    std::string padded = pdf.substr(0, eof);
    const std::string line = "%" + std::string(1022, 'k') + "\n";
    while (padded.size() < (16u << 20)) padded += line;
    return padded + pdf.substr(eof);
}

TEST(PDFDocument, OpensAWholeDocumentAndCountsItsPages) {
    auto doc = cg::PDFDocument::openData(bytes(makePDF(3)));
    ASSERT_TRUE(doc.ok()) << doc.error().localizedDescription();
    EXPECT_EQ(doc.value()->pageCount(), 3);
    EXPECT_FALSE(doc.value()->isLocked());

    std::string path = testing::TempDir() + "kpl_issue.pdf";
    std::ofstream(path, std::ios::binary) << makePDF(2);
    auto file = cg::PDFDocument::openFile(path);
    ASSERT_TRUE(file.ok()) << file.error().localizedDescription();
    EXPECT_EQ(file.value()->pageCount(), 2);
}

// An issue of many megabytes is read from its file as its pages need it: opening it, counting its
// pages and reading one allocate nothing near its size (tracked under the address sanitizer).
TEST(PDFDocument, OpensAFileWithoutReadingItWhole) {
    const std::string padded = makeLargePDF(4);
    const std::string path = testing::TempDir() + "kpl_large_issue.pdf";
    std::ofstream(path, std::ios::binary) << padded;

    testing::LargestAllocation largest;
    auto file = cg::PDFDocument::openFile(path);
    ASSERT_TRUE(file.ok()) << file.error().localizedDescription();
    EXPECT_EQ(file.value()->pageCount(), 4);
    (void)file.value()->pageText(3);
    EXPECT_LT(largest.bytes(), 1u << 20);

    // Only the two ends of a file say whether it is whole.
    std::ofstream(path, std::ios::binary) << padded.substr(0, padded.size() - 20);
    auto cut = cg::PDFDocument::openFile(path);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().code(), cg::kPDFErrorTruncated);
}

// A file read through its descriptor is mapped, not read whole, and never opened again: where locks
// are byte-range locks of the process (NFS), closing another descriptor of the file would drop the
// lock its writer holds, and another process could then take it.
TEST(PDFDocument, OpensADescriptorInPlaceAndLeavesTheProcesssLockOfTheFile) {
    const std::string padded = makeLargePDF(4);
    const std::string path = testing::TempDir() + "kpl_locked_issue.pdf";
    std::ofstream(path, std::ios::binary) << padded;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);

    {
        testing::LargestAllocation largest;
        auto doc = cg::PDFDocument::openDescriptor(fd, path);
        ASSERT_TRUE(doc.ok()) << doc.error().localizedDescription();
        EXPECT_EQ(doc.value()->pageCount(), 4);
        EXPECT_LT(largest.bytes(), 1u << 20);
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int other = ::open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::_exit(other >= 0 && ::fcntl(other, F_SETLK, &lock) != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process took the lock of the file read";
    ::close(fd);
    std::filesystem::remove(path);
}

// The reader opens a file by name and would wait for good on a FIFO there: it never meets one. A
// FIFO in the issue's place is a file that cannot be read; a link to an issue elsewhere is followed.
TEST(PDFDocument, AFIFOInTheIssuesPlaceCannotBeReadAndALinkToAnIssueIsFollowed) {
    const std::string fifo = testing::TempDir() + "kpl_fifo_issue.pdf";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::optional<ns::Result<std::shared_ptr<cg::PDFDocument>>> opened;
    EXPECT_FALSE(testing::heldByFIFOs({fifo}, [&] { opened = cg::PDFDocument::openFile(fifo); }));
    ASSERT_TRUE(opened && !opened->ok());
    EXPECT_EQ(opened->error().code(), cg::kPDFErrorFile);
    EXPECT_EQ(opened->error().localizedDescription(), "Cannot read " + fifo + ": a FIFO stands in its place.");

    const std::string issue = testing::TempDir() + "kpl_linked_issue.pdf";
    const std::string link = testing::TempDir() + "kpl_link_to_issue.pdf";
    std::ofstream(issue, std::ios::binary) << makePDF(2);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(issue, link);
    auto linked = cg::PDFDocument::openFile(link);
    ASSERT_TRUE(linked.ok()) << linked.error().localizedDescription();
    EXPECT_EQ(linked.value()->pageCount(), 2);
    for (const auto& path : {fifo, issue, link}) std::filesystem::remove(path);
}

TEST(PDFDocument, RefusesWhatIsNotAWholePDF) {
    std::string whole = makePDF(2);
    struct Case {
        const char* name;
        std::string data;
        std::int64_t code;
    };
    const Case cases[] = {
        {"empty body", "", cg::kPDFErrorNotAPDF},
        {"an HTML error page", "<html><body>404 Not Found</body></html>", cg::kPDFErrorNotAPDF},
        {"cut in half", whole.substr(0, whole.size() / 2), cg::kPDFErrorTruncated},
        {"cut before its end marker", whole.substr(0, whole.size() - 7), cg::kPDFErrorTruncated},
        {"a header and an end marker around junk", "%PDF-1.4\nnot really a pdf at all\n%%EOF\n", cg::kPDFErrorDamaged},
    };
    const std::string refused = testing::TempDir() + "kpl_refused_issue.pdf";
    for (const auto& c : cases) {
        auto doc = cg::PDFDocument::openData(bytes(c.data));
        ASSERT_FALSE(doc.ok()) << c.name;
        EXPECT_EQ(doc.error().domain(), cg::kPDFErrorDomain) << c.name;
        EXPECT_EQ(doc.error().code(), c.code) << c.name;
        // The same bytes read in place through a descriptor.
        std::ofstream(refused, std::ios::binary | std::ios::trunc) << c.data;
        const int fd = ::open(refused.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto opened = cg::PDFDocument::openDescriptor(fd, refused);
        ::close(fd);
        ASSERT_FALSE(opened.ok()) << c.name;
        EXPECT_EQ(opened.error().code(), c.code) << c.name;
    }
    std::filesystem::remove(refused);
    // A missing file, and a folder in the file's place, are files that cannot be read.
    const std::string folder = testing::TempDir() + "kpl_folder_issue.pdf";
    std::filesystem::create_directories(folder + "/inside");
    for (const std::string& path : {testing::TempDir() + "kpl_no_such_issue.pdf", folder}) {
        auto unreadable = cg::PDFDocument::openFile(path);
        ASSERT_FALSE(unreadable.ok()) << path;
        EXPECT_EQ(unreadable.error().code(), cg::kPDFErrorFile) << path;
    }
}

}  // namespace
}  // namespace pdf_document_tests
