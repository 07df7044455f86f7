#include "toolkit/grid/JXKGridCellView_.h"

#include <gtest/gtest.h>

#include "testing/TestEnvironment.h"

namespace jxk_grid_cell_view_tests {
namespace {

class JXKGridCellViewTest : public testing::TestEnvironment {};

// The host only watches the view being zoomed: once the guest lets it go, or the host takes another
// guest, the host has no zoom view left to point into freed memory.
TEST_F(JXKGridCellViewTest, TheZoomViewIsNeverLeftDangling) {
    auto host = std::make_shared<JXKGridCellView_>(cg::Rect(0, 0, 100, 100));
    auto guest = std::make_shared<ui::View>(cg::Rect(0, 0, 100, 100));
    host->setGuestView(guest);
    auto zoomed = std::make_shared<ui::View>(cg::Rect(10, 10, 50, 50));
    guest->addSubview(zoomed);
    host->setZoomView(zoomed.get());
    EXPECT_EQ(host->zoomView(), zoomed.get());

    zoomed->removeFromSuperview();
    zoomed.reset();
    EXPECT_EQ(host->zoomView(), nullptr);

    auto other = std::make_shared<ui::View>(cg::Rect(0, 0, 20, 20));
    guest->addSubview(other);
    host->setZoomView(other.get());
    host->setGuestView(std::make_shared<ui::View>(cg::Rect(0, 0, 100, 100)));
    EXPECT_EQ(host->zoomView(), nullptr);
}

}  // namespace
}  // namespace jxk_grid_cell_view_tests
