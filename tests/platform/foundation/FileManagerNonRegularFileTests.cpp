// A FIFO, a socket or a device where a file belongs, met by the file manager's reads and writes:
// none of them waits on it (a FIFO held open(2) until someone opened its other end, forever).
// Reads find no file there; writes below the home move it aside as they do a folder and write the
// file; one elsewhere stays where it is and fails the write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RegularFile.h"
#include "testing/FIFORelease.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace file_manager_non_regular_file_tests {
namespace {

namespace fs = std::filesystem;
using kpltest::bytes;

enum class Standing { FIFO, Socket, LinkToAFIFOElsewhere };

class FileManagerNonRegularFileTest : public kpltest::TemporaryHomeTest {
protected:
    FileManagerNonRegularFileTest() { fs::create_directories(outside); }
    ~FileManagerNonRegularFileTest() override {
        std::error_code ignored;
        fs::remove_all(outside, ignored);
    }

    // Puts what stands at `file` (its folder made), and answers what the file manager calls it.
    std::string put(Standing standing, const std::string& file) {
        fs::create_directories(fs::path(file).parent_path());
        switch (standing) {
            case Standing::FIFO:
                EXPECT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
                return "a FIFO";
            case Standing::Socket: {
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                EXPECT_LT(file.size(), sizeof address.sun_path) << file;
                std::strncpy(address.sun_path, file.c_str(), sizeof address.sun_path - 1);
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << file;
                ::close(fd);  // the socket's file stays
                return "a socket";
            }
            case Standing::LinkToAFIFOElsewhere:
                if (!fs::exists(outsideFIFO())) {
                    EXPECT_EQ(::mkfifo(outsideFIFO().c_str(), 0644), 0);
                }
                fs::create_symlink(outsideFIFO(), file);
                return "a FIFO";
        }
        return "";
    }
    static const char* nameOf(Standing standing) {
        switch (standing) {
            case Standing::FIFO: return "a FIFO";
            case Standing::Socket: return "a socket";
            case Standing::LinkToAFIFOElsewhere: return "a link to a FIFO elsewhere";
        }
        return "";
    }
    // The type of what stands at the path itself (a link not followed); 0 when nothing does.
    static mode_t typeAt(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    std::string outsideFIFO() const { return outside + "/fifo"; }

    // Every FIFO a call under test could wait on.
    std::vector<std::string> fifosAt(const std::string& file) const { return {file, file + ".file", outsideFIFO()}; }

    std::shared_ptr<ns::FileManager> files = ns::FileManager::defaultManager();
    const std::string outside = home + "-outside";
};

using Writer = std::function<ns::Result<void>(ns::FileManager&, const std::string&)>;
struct WriterCase {
    const char* name;
    Writer write;
    const char* written;  // what the file holds after it
    const char* refusal;  // how its error starts
};
const std::vector<WriterCase>& writers() {
    static const std::vector<WriterCase> cases = {
        {"flushed", [](ns::FileManager& files, const std::string& file) { return files.writeAtomically(file, bytes("one")); },
         "one", "Cannot write"},
        {"unflushed",
         [](ns::FileManager& files, const std::string& file) {
             return files.writeAtomically(file, bytes("one"), ns::FileManager::Durability::Unflushed);
         },
         "one", "Cannot write"},
        {"appended", [](ns::FileManager& files, const std::string& file) { return files.appendDataToFileAtPath(file, bytes("one")); },
         "one", "Cannot write"},
        {"emptied", [](ns::FileManager& files, const std::string& file) { return files.createEmptyFileAtPath(file); }, "",
         "Cannot create the file"},
    };
    return cases;
}

TEST_F(FileManagerNonRegularFileTest, ReadsFindNoFileAndLeaveWhatStandsThere) {
    ::testing::internal::CaptureStderr();
    int n = 0;
    for (Standing standing : {Standing::FIFO, Standing::Socket, Standing::LinkToAFIFOElsewhere}) {
        SCOPED_TRACE(nameOf(standing));
        const std::string file = path("Library/Caches/read-" + std::to_string(++n));
        put(standing, file);
        const mode_t type = typeAt(file);
        std::optional<ns::Data> whole = bytes("x"), part = bytes("x");
        EXPECT_FALSE(testing::heldByFIFOs(fifosAt(file), [&] {
            whole = files->contentsAtPath(file);
            part = files->contentsAtPath(file, 0, 4);
        }));
        EXPECT_EQ(whole, std::nullopt);
        EXPECT_EQ(part, std::nullopt);
        EXPECT_FALSE(files->isReadableFileAtPath(file));
        auto attributes = files->attributesOfItemAtPath(file);
        ASSERT_TRUE(attributes.ok());
        EXPECT_FALSE(attributes->isRegularFile);
        EXPECT_FALSE(attributes->isDirectory);
        EXPECT_EQ(typeAt(file), type);
        EXPECT_EQ(typeAt(file + ".file"), 0u);
    }
    // A link a person made to a file elsewhere is followed.
    std::ofstream(outside + "/notes") << "someone's notes";
    fs::create_symlink(outside + "/notes", path("Library/Caches/linked"));
    EXPECT_EQ(files->contentsAtPath(path("Library/Caches/linked")), bytes("someone's notes"));
    EXPECT_EQ(files->contentsAtPath(path("Library/Caches/linked"), 10, 5), bytes("notes"));
    EXPECT_TRUE(files->attributesOfItemAtPath(path("Library/Caches/linked"))->isRegularFile);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Written whole, appended to or emptied, a file the program keeps below the home comes back; what
// stood there goes aside as a folder does, with a word on standard error.
TEST_F(FileManagerNonRegularFileTest, WritesBelowTheHomeMoveItAsideAndWriteTheFile) {
    int n = 0;
    for (const auto& writer : writers()) {
        for (Standing standing : {Standing::FIFO, Standing::Socket, Standing::LinkToAFIFOElsewhere}) {
            SCOPED_TRACE(std::string(writer.name) + ", " + nameOf(standing));
            const std::string file = path("Library/Caches/w" + std::to_string(++n) + "/state");
            const std::string kind = put(standing, file);
            const mode_t type = typeAt(file);
            ::testing::internal::CaptureStderr();
            std::optional<ns::Result<void>> written;
            EXPECT_FALSE(testing::heldByFIFOs(fifosAt(file), [&] { written = writer.write(*files, file); }));
            const std::string said = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(written && written->ok()) << (written && !written->ok() ? written->error().localizedDescription() : "");
            EXPECT_EQ(typeAt(file), static_cast<mode_t>(S_IFREG));
            if (typeAt(file) == S_IFREG) {
                EXPECT_EQ(files->contentsAtPath(file), bytes(writer.written));
            }
            EXPECT_EQ(typeAt(file + ".file"), type);
            EXPECT_EQ(said, "FileManager: " + kind + " stood in the place of the file \"" + file + "\"; moved to \"" + file + ".file\"\n");
        }
    }
    EXPECT_EQ(typeAt(outsideFIFO()), static_cast<mode_t>(S_IFIFO));

    // A folder in the place of a file being emptied goes aside too, as for the other writes.
    const std::string emptied = path("Library/Caches/download");
    fs::create_directories(emptied + "/inside");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(files->createEmptyFileAtPath(emptied).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FileManager: a folder stood in the place of the file \"" + emptied + "\"; moved to \"" + emptied + ".folder\"\n");
    EXPECT_EQ(files->contentsAtPath(emptied), bytes(""));
    EXPECT_TRUE(fs::is_directory(emptied + ".folder/inside"));
}

// Outside the home nothing is moved: the write fails, saying what stands there, and leaves no file
// behind. Nor does an append that must not make the file move anything.
TEST_F(FileManagerNonRegularFileTest, AWriteThatMayNotMoveItFailsAndLeavesItThere) {
    ::testing::internal::CaptureStderr();
    for (const auto& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const std::string folder = outside + "/" + writer.name;
        const std::string file = folder + "/state";
        put(Standing::FIFO, file);
        std::optional<ns::Result<void>> written;
        EXPECT_FALSE(testing::heldByFIFOs(fifosAt(file), [&] { written = writer.write(*files, file); }));
        ASSERT_TRUE(written && !written->ok());
        EXPECT_EQ(written->error().code(), ns::kFileWriteUnknownError);
        EXPECT_EQ(written->error().localizedDescription(), std::string(writer.refusal) + " \"" + file + "\": a FIFO stands in its place");
        EXPECT_EQ(allEntries(folder), std::vector<std::string>{"state"});
        EXPECT_EQ(typeAt(file), static_cast<mode_t>(S_IFIFO));
    }
    const std::string download = path("Library/Caches/download");
    put(Standing::FIFO, download);
    std::optional<ns::Result<void>> appended;
    EXPECT_FALSE(testing::heldByFIFOs(fifosAt(download), [&] { appended = files->appendDataToFileAtPath(download, bytes("more"), false); }));
    ASSERT_TRUE(appended && !appended->ok());
    EXPECT_EQ(allEntries(path("Library/Caches")), std::vector<std::string>{"download"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A FIFO where a home folder belongs went aside already, but was called a file.
TEST_F(FileManagerNonRegularFileTest, AFIFOWhereAFolderBelongsGoesAsideNamedForWhatItIs) {
    const std::string folder = path("Library/Sharing");
    put(Standing::FIFO, folder);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(files->createHomeDirectoryAtPath(folder).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FileManager: a FIFO stood in the place of the folder \"" + folder + "\"; moved to \"" + folder + ".file\"\n");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(typeAt(folder + ".file"), static_cast<mode_t>(S_IFIFO));
}

// A library that opens files by name is given one that reaches the file opened, whatever has taken
// its path since: a FIFO put there is not what it opens.
TEST_F(FileManagerNonRegularFileTest, AReopeningNameReachesTheFileOpenedEvenOnceAFIFOTookItsPath) {
    const std::string file = path("issue.pdf");
    std::ofstream(file) << "the issue";
    auto opened = ns::RegularFile::open(file, O_RDONLY);
    ASSERT_TRUE(opened.isOpen());
    fs::remove(file);
    put(Standing::FIFO, file);
    const std::string name = opened.reopeningPath();
    ASSERT_FALSE(name.empty());
    std::string read;
    EXPECT_FALSE(testing::heldByFIFOs({file}, [&] {
        std::ifstream in(name, std::ios::binary);
        read.assign(std::istreambuf_iterator<char>(in), {});
    }));
    EXPECT_EQ(read, "the issue");
}

}  // namespace
}  // namespace file_manager_non_regular_file_tests
