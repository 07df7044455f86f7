/*
 * Loads table view cells from their nibs and checks how they are wired, how they look when
 * highlighted or selected, and when their texts reach the labels. A test gets a cell through load,
 * switches its state with the ordinary setters and reads the result back, either by outlet key
 * through the common base class or through the accessors of the concrete cell. Nibs with the same
 * expectations are rows of a table inside one test. The tests load their own cells, so no state
 * passes from one to the next.
 */
#include <gtest/gtest.h>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/media/views/KPLMagazineCell.h"
#include "Classes/controllers/media/views/KPLPhotogalleryCell.h"
#include "Classes/controllers/media/views/KPLYouTubeCell.h"
#include "Classes/controllers/news/views/KPLNewsCell.h"
#include "Classes/controllers/results/views/KPLClassificationRowCell.h"
#include "Classes/controllers/results/views/KPLClassificationRowDetailCell.h"
#include "Classes/views/KPLCalendarMatchCell.h"
#include "Classes/views/KPLIconCell.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"
#include "tests/Classes/views/KPLNibsFixture.h"

namespace table_cells_tests {
namespace {

class TableCellsTests : public KPLNibsFixture {};

// valueForKey is called on a non-const Responder while the owner comes in as a const Object, hence
// the two casts. An owner that is no Responder throws std::bad_cast. A value that is not a Label
// comes back as null, and the callers dereference the result directly, so the key has to name a
// label outlet.
std::shared_ptr<ui::Label> labelOf(const ns::Object& owner, const char* key) {
    return std::dynamic_pointer_cast<ui::Label>(const_cast<ui::Responder&>(dynamic_cast<const ui::Responder&>(owner)).valueForKey(key));
}

TEST_F(TableCellsTests, EachNibGivesItsCellWithItsOutletsAndReuseIdentifier) {
    struct Case {
        const char* nib;
        const char* reuseIdentifier;
        std::vector<const char*> outlets;
    };
    // The two news nibs share one reuse identifier and one set of outlets. What tells them apart
    // is the accessory type, checked after the loop.
    const Case cases[] = {
        {"KPLNewsCell", "NewsCell", {"titleLabel", "timeLabel", "excerptLabel", "thumbnailImageView"}},
        {"KPLNewsCell_NoDisclosure", "NewsCell", {"titleLabel", "timeLabel", "excerptLabel", "thumbnailImageView"}},
        {"KPLPhotogalleryCell", "PhotogalleryCell", {"titleLabel", "dateLabel", "timeLabel", "clockImageView", "thumbnailImageView", "nowLiveLabel"}},
        {"KPLYouTubeCell", "KPLYouTubeCell", {"titleLabel", "dateLabel", "timeLabel", "clockImageView", "thumbnailImageView"}},
        {"KPLMagazineCell", "KPLMagazineCell", {"titleLabel", "thumbnailImageView", "dateLabel", "downloadedLabel", "downloadedView", "progressView", "fileSizeLabel"}},
        {"KPLClassificationRowCell", "ClassificationCell", {"positionLabel", "nameLabel", "pointsLabel", "iconImageView"}},
        {"KPLClassificationRowDetailCell", "ClassificationRowDetailCell",
         {"titleLabel1", "titleLabel2", "titleLabel3", "captionLabel1", "captionLabel2", "captionLabel3", "verticalDarkRow1",
          "verticalDarkRow2", "verticalLightRow1", "verticalLightRow2"}},
        {"KPLCalendarMatchCell", "KPLCalendarMatchCell", {"homeLabel", "awayLabel", "scoreLabel", "homeImageView", "awayImageView"}},
        {"KPLTeamChannelPickerViewControllerCell", "TeamCell", {"titleLabel", "iconImageView"}},
    };
    for (const auto& c : cases) {
        auto cell = load<ui::TableViewCell>(c.nib);
        // A null cell ends the whole test, because the lines below dereference it. The later
        // checks are not fatal, so one run lists all wrong outlets of a nib, each with its name.
        ASSERT_NE(cell, nullptr) << c.nib;
        EXPECT_EQ(cell->reuseIdentifier(), c.reuseIdentifier) << c.nib;
        // Looking outlets up by string lets cells of different classes go through the same loop.
        // An outlet the nib leaves unconnected shows up as null.
        for (const char* outlet : c.outlets) EXPECT_NE(cell->valueForKey(outlet), nullptr) << c.nib << " " << outlet;
    }
    EXPECT_EQ(load<ui::TableViewCell>("KPLNewsCell")->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(load<ui::TableViewCell>("KPLNewsCell_NoDisclosure")->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(ui::Nib::nibWithName("KPLNewsCell"), nullptr);  // only in the "KP&L" bundle
}

TEST_F(TableCellsTests, HighlightAndSelectionTakeOffTheEtchedShadow) {
    struct Case {
        const char* nib;
        std::vector<const char*> etched;
    };
    const Case cases[] = {
        {"KPLNewsCell", {"titleLabel", "excerptLabel", "timeLabel"}},
        {"KPLYouTubeCell", {"titleLabel", "dateLabel", "timeLabel"}},
        {"KPLMagazineCell", {"titleLabel", "dateLabel", "fileSizeLabel"}},
        {"KPLClassificationRowCell", {"positionLabel", "nameLabel", "pointsLabel"}},
        {"KPLCalendarMatchCell", {"homeLabel", "awayLabel", "scoreLabel"}},
        {"KPLTeamChannelPickerViewControllerCell", {"titleLabel"}},
    };
    for (const auto& c : cases) {
        auto cell = load<ui::TableViewCell>(c.nib);
        // Highlighting goes first and selection second, on the same cell. The first pass ends
        // switched off, so the second starts from the normal look and has to remove the shadow by
        // itself.
        for (bool selection : {false, true}) {
            auto set = [&](bool on) { selection ? cell->setSelected(on, false) : cell->setHighlighted(on, false); };
            set(true);
            // An offset of {0, 0} puts the shadow right behind the text, where it no longer gives
            // the etched look. Switching off must bring back {0, 1}, one point along the vertical
            // axis, or the cell would stay flat after the first touch.
            for (const char* key : c.etched) EXPECT_EQ(labelOf(*cell, key)->shadowOffset(), (cg::Size{0, 0})) << c.nib << " " << key;
            set(false);
            for (const char* key : c.etched) EXPECT_EQ(labelOf(*cell, key)->shadowOffset(), (cg::Size{0, 1})) << c.nib << " " << key;
        }
    }
}

TEST_F(TableCellsTests, TranslucentBadgesStayVisibleWhileHighlighted) {
    auto magazine = load<KPLMagazineCell>("KPLMagazineCell");
    auto gallery = load<KPLPhotogalleryCell>("KPLPhotogalleryCell");
    // One cell is highlighted and the other selected, so that each badge is tested with one of the
    // two ways a cell can change its look.
    magazine->setHighlighted(true, false);
    gallery->setSelected(true, false);
    EXPECT_EQ(magazine->downloadedView()->backgroundColor(), KPLMagazineCell::downloadedColor_());
    EXPECT_EQ(gallery->nowLiveLabel()->backgroundColor(), KPLPhotogalleryCell::nowLiveColor_());
    // The platform's highlight does clear other backgrounds, and puts them back afterwards.
    auto plainLabel = magazine->titleLabel();
    // The cell is still highlighted from above when the colour is set. It is therefore switched
    // off and on again, so that the highlight starts with white already in place and has something
    // to clear and later restore.
    plainLabel->setBackgroundColor(cg::Color::white());
    magazine->setHighlighted(false, false);
    magazine->setHighlighted(true, false);
    // nullopt means no background at all, which is what the badges are spared.
    EXPECT_EQ(plainLabel->backgroundColor(), std::nullopt);
    magazine->setHighlighted(false, false);
    EXPECT_EQ(plainLabel->backgroundColor(), cg::Color::white());
    EXPECT_EQ(magazine->downloadedView()->backgroundColor(), KPLMagazineCell::downloadedColor_());
    // The checks above compare the badges with the cells' own colour functions, so they would pass
    // for any colour. These two lines pin the values, including the alpha of 0.43 that makes the
    // badges translucent.
    EXPECT_EQ(KPLMagazineCell::downloadedColor_(), cg::Color(0, 0.8f, 0, 0.43f));
    EXPECT_EQ(KPLPhotogalleryCell::nowLiveColor_(), cg::Color(0.8f, 0, 0, 0.43f));
}

TEST_F(TableCellsTests, CellsSetTheirLabelsUpWhenLoadedFromTheNib) {
    auto magazine = load<KPLMagazineCell>("KPLMagazineCell");
    EXPECT_EQ(magazine->downloadedLabel()->font(), ui::Font::boldSystemFontOfSize(9));
    // The label may shrink its text to fit the width, here from 9 points down to 6 at the least.
    // The file size label below has a narrower range, from 12 to 10.
    EXPECT_TRUE(magazine->downloadedLabel()->adjustsFontSizeToFitWidth());
    EXPECT_EQ(magazine->downloadedLabel()->minimumFontSize(), 6);
    EXPECT_EQ(magazine->fileSizeLabel()->font(), ui::Font::systemFontOfSize(12));
    EXPECT_EQ(magazine->fileSizeLabel()->minimumFontSize(), 10);
    auto gallery = load<KPLPhotogalleryCell>("KPLPhotogalleryCell");
    EXPECT_EQ(gallery->nowLiveLabel()->font(), ui::Font::boldSystemFontOfSize(9));
    EXPECT_EQ(gallery->nowLiveLabel()->numberOfLines(), 1);
}

TEST_F(TableCellsTests, TheMoreCellShowsItsCaptionAtTheNextLayout) {
    auto more = KPLNibs::makeMoreCell();
    EXPECT_EQ(more->caption(), "More News...");
    more->layoutIfNeeded();
    EXPECT_EQ(more->moreLabel()->text(), "More News...");
    more->setCaption("More Issues...");
    // Setting the caption only stores it; the label keeps the old text until a layout pass copies
    // it over. Whoever changes the caption of a cell already laid out has to ask for a new layout,
    // as the next two lines do.
    EXPECT_EQ(more->moreLabel()->text(), "More News...");
    more->setNeedsLayout();
    more->layoutIfNeeded();
    EXPECT_EQ(more->moreLabel()->text(), "More Issues...");
    more->setHighlighted(true, false);
    // Highlighting turns the text white as well as taking off the shadow, and both must return
    // together when it ends.
    EXPECT_EQ(more->moreLabel()->textColor(), cg::Color::white());
    EXPECT_EQ(more->moreLabel()->shadowOffset(), (cg::Size{0, 0}));
    more->setHighlighted(false, false);
    EXPECT_EQ(more->moreLabel()->textColor(), KPLAdditions::darkTitleColor());
    EXPECT_EQ(more->moreLabel()->shadowOffset(), (cg::Size{0, 1}));
}

TEST_F(TableCellsTests, AConnectionWithAnEmptyKeyNeitherStoresNorFails) {
    auto cell = load<KPLNewsCell>("KPLNewsCell");
    auto label = std::make_shared<ui::Label>();
    EXPECT_NO_THROW(cell->setValueForKey(label, ""));
    EXPECT_EQ(cell->valueForKey(""), nullptr);
    // A key the cell does not know throws, so a misspelled outlet name is noticed at once.
    EXPECT_THROW(cell->setValueForKey(label, "subtitleLabel"), ui::UndefinedKeyError);
    // The title label is still the one from the nib, so neither call has replaced a real outlet.
    EXPECT_NE(cell->titleLabel(), label);
}

}  // namespace
}  // namespace table_cells_tests
