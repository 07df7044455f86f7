/*
 * Checks that images are taken from the right bundle and that the navigation bar logo gets a view
 * of its size. The fixture builds a main bundle in a temporary folder, and each test writes the
 * PNG files it needs before asking for an image. Bundle path, shared instances and screen scale
 * are global, so they are set up and put back around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/additions/UIImageView+KPLAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace ui_image_kpl_additions_tests {
namespace {

namespace fs = std::filesystem;

// A main bundle in a temporary folder with a "KP&L" resource bundle.
class UIImageKPLAdditions : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kpl-images-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why it gets the string's own
        // writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "KP&L.bundle");
        ns::Bundle::setMainBundlePath(root_.string());
        ns::resetSharedInstances();
        // The old scale is kept before it is changed, so that TearDown can restore it.
        scale_ = ui::Screen::mainScreen().scale();
        ui::Screen::mainScreen().setScale(2);
    }
    void TearDown() override {
        ui::Screen::mainScreen().setScale(scale_);
        ns::resetSharedInstances();
        ns::Bundle::setMainBundlePath("");
        fs::remove_all(root_);
    }
    // Writes a real PNG of the given pixel size, four bytes of 0xFF per pixel. The folder must
    // already exist, as the stream does not create it.
    void writePNG(const fs::path& relative, int width, int height) {
        const auto image = cg::Image::withPixels(width, height, std::vector<std::uint8_t>(width * height * 4, 0xFF));
        ASSERT_TRUE(image);
        const ns::Result<ns::Data> png = image->PNGRepresentation();
        ASSERT_TRUE(png.ok());
        std::ofstream(root_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    fs::path root_;
    double scale_ = 0;
};

TEST_F(UIImageKPLAdditions, BundledImagesComeFromTheResourceBundle) {
    // The two files share a name but not a size, so a width of 4 tells which one was loaded.
    writePNG("KP&L.bundle/teamBigIcon_placeholder.png", 4, 2);
    writePNG("teamBigIcon_placeholder.png", 8, 8);  // the main bundle's own file is not taken
    const auto image = KPLAdditions::bundledImageNamed("teamBigIcon_placeholder.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(KPLAdditions::bundledImageNamed("missing.png"), nullptr);
}

TEST_F(UIImageKPLAdditions, NavigationBarLogoViewIsSizedToTheImageAndAspectFit) {
    writePNG("navBarLogo@2x.png", 200, 60);
    const auto view = KPLAdditions::imageViewOfNavigationBarLogo();
    ASSERT_TRUE(view->image());
    // This compares pointers: both calls must hand out the same image object, not an equal copy.
    EXPECT_EQ(view->image(), KPLAdditions::imageOfNavigationBarLogo());
    // Points, not pixels: 200 by 60 at scale 2 is 100 by 30.
    EXPECT_EQ(view->frame().size, (cg::Size{100, 30}));
    EXPECT_EQ(view->contentMode(), ui::ContentMode::ScaleAspectFit);
}

// A missing logo still gives a usable view, only without an image.
TEST_F(UIImageKPLAdditions, NoLogoGivesAnEmptyView) {
    EXPECT_EQ(KPLAdditions::imageOfNavigationBarLogo(), nullptr);
    const auto view = KPLAdditions::imageViewOfNavigationBarLogo();
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->contentMode(), ui::ContentMode::ScaleAspectFit);
}

}  // namespace
}  // namespace ui_image_kpl_additions_tests
