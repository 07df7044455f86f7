// The separator line the results tables draw between their rows: hidden on the first row, made
// once however often a reused cell is shown again.
#include <gtest/gtest.h>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/results/KPLResultsRowSeparator.h"
#include "testing/TestEnvironment.h"

namespace kpl_results_row_separator_tests {
namespace {

class KPLResultsRowSeparatorTest : public testing::TestEnvironment {};

TEST_F(KPLResultsRowSeparatorTest, AReusedCellKeepsOneLineHiddenOnlyOnTheFirstRow) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    for (int row : {3, 0, 1, 0}) {
        KPLResultsRowSeparator::styleCellForDisplay(*cell, ui::IndexPath{0, row});
        ASSERT_TRUE(cell->backgroundView());
        ASSERT_EQ(cell->backgroundView()->subviews().size(), 1u) << "row " << row;
        const auto& line = cell->backgroundView()->subviews().front();
        EXPECT_EQ(line->tag(), KPLResultsRowSeparator::kSeparatorTag);
        EXPECT_EQ(line->isHidden(), row == 0) << "row " << row;
        EXPECT_EQ(line->frame(), cg::Rect(1, 0, 300, 1));
        EXPECT_EQ(cell->backgroundColor(), KPLAdditions::lightBackgroundColor());
    }
}

}  // namespace
}  // namespace kpl_results_row_separator_tests
