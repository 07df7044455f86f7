/*
 * Builds the photo-gallery, video and magazine rows in code and offers them to the nib registry by
 * name. Each builder creates a cell, gives it a 320 by 60 frame, adds the subviews under their
 * outlet keys and hands the cell to finish. Both public functions pass the same table, and only
 * the flag differs.
 */
#include "Classes/controllers/media/views/KPLMediaNibs.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/media/views/KPLMagazineCell.h"
#include "Classes/controllers/media/views/KPLPhotogalleryCell.h"
#include "Classes/controllers/media/views/KPLYouTubeCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Nib.h"

namespace KPLMediaNibs {
namespace {

using namespace KPLNibs;

// Title, date and time with a clock: the common part of the photo-gallery and video cells.
// The title, and under it the clock, date and time, of a 60-point row from `x` on.
void addTimeParts(KPLTimeCell& cell, float x) {
    auto dark = KPLAdditions::darkTitleColor();
    auto light = KPLAdditions::lightTitleColor();
    // The right edge stays at 300 for any x, which leaves 20 points of the row free: x = 62 gives
    // a width of 238, x = 78 gives 222.
    add(cell, "titleLabel", label(cg::Rect(x, 6, 300 - x, 32), ui::Font::boldSystemFontOfSize(14), dark, 2));
    // The clock spans y 41 to 52, so its middle is within half a point of that of the labels
    // beside it, which span 38 to 56.
    add(cell, "clockImageView", imageView(cg::Rect(x, 41, 11, 11), ui::ContentMode::Center))
        ->setImage(KPLAdditions::bundledImageNamed("KPLTimeCellClock.png"));
    add(cell, "dateLabel", label(cg::Rect(x + 15, 38, 90, 18), ui::Font::systemFontOfSize(12), light));
    add(cell, "timeLabel", label(cg::Rect(x + 105, 38, 50, 18), ui::Font::systemFontOfSize(12), light));
}

Objects photogalleryCell() {
    auto cell = std::make_shared<KPLPhotogalleryCell>();
    // As tall as the albums list's rows; the live badge sits on the bottom of the thumbnail.
    cell->setFrame(cg::Rect(0, 0, 320, 60));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    add(*cell, "thumbnailImageView", imageView(kPhotogalleryCellThumbnailFrame));
    // The thumbnail ends at 6 + 48 = 54, so the text starts 8 points after it. The frame constant
    // and this x have to change together.
    addTimeParts(*cell, 62);
    auto live = add(*cell, "nowLiveLabel", label(cg::Rect(6, 42, 48, 12), ui::Font::boldSystemFontOfSize(9), cg::Color::white()));
    live->setTextAlignment(ui::TextAlignment::Center);
    live->setBackgroundColor(KPLPhotogalleryCell::nowLiveColor_());
    live->setHidden(true);
    return finish(cell);
}

Objects youTubeCell() {
    auto cell = std::make_shared<KPLYouTubeCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 60));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    add(*cell, "thumbnailImageView", imageView(kYouTubeCellThumbnailFrame));
    // The wider thumbnail ends at 6 + 64 = 70, and 78 keeps the same gap of 8 points as in the
    // gallery row.
    addTimeParts(*cell, 78);
    return finish(cell);
}

Objects magazineCell() {
    // Laid out for the list's 60-point rows: cover, then title, date (or progress) and size.
    auto cell = std::make_shared<KPLMagazineCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 60));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
    add(*cell, "thumbnailImageView", imageView(cg::Rect(6, 4, 39, 52)));
    add(*cell, "titleLabel", label(cg::Rect(53, 4, 225, 20), ui::Font::boldSystemFontOfSize(15), KPLAdditions::darkTitleColor()));
    add(*cell, "dateLabel", label(cg::Rect(53, 24, 225, 16), ui::Font::systemFontOfSize(13), KPLAdditions::lightTitleColor()));
    add(*cell, "fileSizeLabel", label(cg::Rect(53, 41, 100, 15), ui::Font::systemFontOfSize(12), KPLAdditions::lightTitleColor()));
    // The badge starts 5 points after the file size, which ends at 53 + 100 = 153.
    auto badge = add(*cell, "downloadedView", std::make_shared<ui::View>(cg::Rect(158, 41, 80, 15)));
    badge->setBackgroundColor(KPLMagazineCell::downloadedColor_());
    badge->setOpaque(false);
    badge->setHidden(true);
    auto downloaded = label(cg::Rect(0, 0, 80, 15), ui::Font::boldSystemFontOfSize(9), cg::Color::white());
    downloaded->setTextAlignment(ui::TextAlignment::Center);
    badge->addSubview(downloaded);
    // The label is a child of the badge, so hiding the badge hides its text too. It is not added
    // to the cell directly, so its outlet is set here by key.
    cell->setValueForKey(downloaded, "downloadedLabel");
    // The bar lies at y 29 to 38, inside the date's band of 24 to 40. Code that shows it has to
    // hide the date, or the two are drawn over each other.
    auto progress = add(*cell, "progressView", std::make_shared<ui::ProgressView>(cg::Rect(53, 29, 200, 9)));
    progress->setHidden(true);
    return finish(cell);
}

const Cells& cells() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. It holds the builder functions, not finished cells.
    static const Cells list{
        {"KPLPhotogalleryCell", photogalleryCell},
        {"KPLYouTubeCell", youTubeCell},
        {"KPLMagazineCell", magazineCell},
    };
    return list;
}

}  // namespace

void registerAll() { registerCells(cells(), false); }

void registerIfNeeded() { registerCells(cells(), true); }

}  // namespace KPLMediaNibs
