/*
 * Checks how JXK finds image files and loads objects from nibs. The fixture builds a small main
 * bundle on disk, with a second bundle inside it, and points the process-wide main bundle at it.
 * Image lookups are compared as paths relative to that folder, and the named variant follows the
 * screen scale. The nib test registers builders that stand in for nib files and checks which of
 * the built objects is chosen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "toolkit/utilities/JXK.h"

namespace jxk_resource_tests {
namespace {

namespace fs = std::filesystem;

// A main bundle in a temporary folder with a few image files and a resource bundle "Res".
class JXKResources : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer,
        // and afterwards the string holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "jxk-resources-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const char* file : {"icon.png", "icon@2x.png", "photo.jpg", "only@2x.png", "plain.png", "Res.bundle/badge.png",
                                 "Res.bundle/badge@2x.png"}) {
            // Needed for the files inside Res.bundle: an output stream does not create missing
            // folders.
            fs::create_directories((root_ / file).parent_path());
            std::ofstream(root_ / file) << file;
        }
        ns::Bundle::setMainBundlePath(root_.string());
        // The main screen is shared by the whole process, so its scale is remembered here and put
        // back in TearDown for the tests that follow.
        scale_ = ui::Screen::mainScreen().scale();
    }
    void TearDown() override {
        ui::Screen::mainScreen().setScale(scale_);
        ns::Bundle::setMainBundlePath("");
        fs::remove_all(root_);
    }
    // Turns a lookup into text that is independent of the temporary folder's name. The root is
    // made canonical because the temporary path may contain symbolic links, and a relative path
    // between a resolved and an unresolved name would not match. A missing URL becomes "<nil>", so
    // it can stand in the same table.
    std::string found(const std::optional<ns::URL>& url) const {
        return url ? fs::path(url->path()).lexically_relative(fs::canonical(root_)).string() : "<nil>";
    }
    fs::path root_;
    double scale_ = 0;
};

TEST_F(JXKResources, ImageFileLookupWithAndWithoutHighResolution) {
    struct Case {
        const char* name;
        std::optional<std::string_view> extension;
        bool highResolution;
        const char* expected;
    };
    // The fallback goes one way: a high-resolution request settles for the plain file, but a plain
    // request never takes the @2x one. The suffix is put before the extension, even when that
    // extension came with the name.
    const Case cases[] = {
        {"icon", std::nullopt, true, "icon@2x.png"},
        {"icon", std::nullopt, false, "icon.png"},
        {"icon.png", std::nullopt, true, "icon@2x.png"},
        {"plain", std::nullopt, true, "plain.png"},     // no @2x file: the plain one
        {"photo.jpg", std::nullopt, true, "photo.jpg"},  // extension taken from the name
        {"photo", "jpg", false, "photo.jpg"},
        {"photo", std::nullopt, false, "<nil>"},         // no extension means png
        {"only", std::nullopt, false, "<nil>"},          // without high resolution only the plain name
        {"only", std::nullopt, true, "only@2x.png"},
        {"missing", std::nullopt, true, "<nil>"},
        {"", std::nullopt, true, "<nil>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(JXK::URLForImageFileWithName(c.name, c.extension, nullptr, c.highResolution)), c.expected)
            << c.name << " high " << c.highResolution;
    }
}

TEST_F(JXKResources, NamedImageFollowsTheScreenScale) {
    // The scale is the only thing that changes between the two halves: 2 selects the @2x files and
    // 1 the plain ones. Passing nullptr searches the main bundle.
    ui::Screen::mainScreen().setScale(2);
    EXPECT_EQ(found(JXK::URLForImageFileNamed("icon", nullptr)), "icon@2x.png");
    EXPECT_EQ(found(JXK::URLForImageFileNamed("badge", ns::Bundle::bundleNamed("Res"))), "Res.bundle/badge@2x.png");
    ui::Screen::mainScreen().setScale(1);
    EXPECT_EQ(found(JXK::URLForImageFileNamed("icon", nullptr)), "icon.png");
    EXPECT_EQ(found(JXK::URLForImageFileNamed("badge", ns::Bundle::bundleNamed("Res"))), "Res.bundle/badge.png");
}

// Carries a tag, because several cells of the same class come out of one nib and the tests must
// tell which was chosen.
class JXKNibCell : public ns::Object {
public:
    NS_CLASS_NAME(JXKNibCell)
    explicit JXKNibCell(std::string tag = "") : tag(std::move(tag)) {}
    std::string tag;
};
// A decoy: it would satisfy a test for "this class or a subclass", so it shows that the match is
// on the exact class.
class JXKNibSpecialCell : public JXKNibCell {
public:
    NS_CLASS_NAME(JXKNibSpecialCell)
    JXKNibSpecialCell() : JXKNibCell("special") {}
};

TEST_F(JXKResources, NibLookupTakesTheFirstObjectOfExactlyTheClassThatPassesTheTest) {
    std::shared_ptr<ns::Object> seenOwner;
    ns::Value seenOptions;
    // The list is arranged as a trap for the search: position 0 is an unrelated object, 1 the
    // subclass, 2 the first match, 3 a null pointer that must be passed over, and 4 the second
    // match.
    ui::Nib::registerBuilder("", "JXKNibCell", [&](const std::shared_ptr<ns::Object>& owner, const ns::Value& options) {
        seenOwner = owner;
        seenOptions = options;
        return std::vector<std::shared_ptr<ns::Object>>{std::make_shared<ns::Object>(),
                                                        std::make_shared<JXKNibSpecialCell>(),
                                                        std::make_shared<JXKNibCell>("first"), nullptr,
                                                        std::make_shared<JXKNibCell>("second")};
    });
    ui::Nib::registerBuilder("Res", "JXKNibCell", [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        return std::vector<std::shared_ptr<ns::Object>>{std::make_shared<JXKNibCell>("from Res")};
    });

    const auto owner = std::make_shared<ns::Object>();
    // No nib name is given, so the name of the class serves as one. The owner and the options have
    // to reach the builder unchanged.
    const auto first = JXK::objectOfClass<JXKNibCell>(std::nullopt, nullptr, owner, ns::Value("opts"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag, "first");  // the subclass before it is not exactly the class
    EXPECT_EQ(seenOwner, owner);
    EXPECT_EQ(seenOptions, ns::Value("opts"));

    std::vector<std::size_t> indexes;
    const auto second = JXK::objectOfClass<JXKNibCell>(
        "JXKNibCell", ns::Bundle::mainBundle(), nullptr, {},
        [&](const std::shared_ptr<JXKNibCell>& cell, std::size_t index) {
            indexes.push_back(index);
            return cell->tag == "second";
        });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->tag, "second");
    // The index handed to the test is the position in the nib's full object list, not a count of
    // matches, hence 2 and 4 rather than 0 and 1. Objects of another class and the null pointer
    // never reach the test.
    EXPECT_EQ(indexes, (std::vector<std::size_t>{2, 4}));

    // When the test rejects every candidate the result is null, just as for a nib that does not
    // exist.
    EXPECT_EQ(JXK::objectOfClass<JXKNibCell>(std::nullopt, nullptr, nullptr, {},
                                             [](const std::shared_ptr<JXKNibCell>&, std::size_t) { return false; }),
              nullptr);
    // Both bundles have a nib of this name, so the tag shows that the bundle passed in decides
    // which one is loaded.
    EXPECT_EQ(JXK::objectOfClass<JXKNibCell>(std::nullopt, ns::Bundle::bundleNamed("Res"), nullptr, {})->tag, "from Res");
    EXPECT_EQ(JXK::objectOfClass<JXKNibCell>("NoSuchNib", nullptr, nullptr, {}), nullptr);

    // Without a class the first object passes; without a class and a nib name there is nothing to load.
    const auto any = JXK::objectOfClass(nullptr, "JXKNibCell", nullptr, nullptr, {});
    ASSERT_TRUE(any);
    // With no class to filter by, position 0 wins, which is the plain object that the earlier
    // searches passed over.
    EXPECT_STREQ(any->className(), "NSObject");
    EXPECT_EQ(JXK::objectOfClass(nullptr, std::nullopt, nullptr, nullptr, {}), nullptr);
}

}  // namespace
}  // namespace jxk_resource_tests
