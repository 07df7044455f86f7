#include "Classes/views/KPLNibs.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/views/JXLoadingView.h"
#include "Classes/views/JXSpinningLabel.h"
#include "Classes/views/KPLCalendarMatchCell.h"
#include "Classes/views/KPLClassificationRowCell.h"
#include "Classes/views/KPLClassificationRowDetailCell.h"
#include "Classes/views/KPLFansMailHeaderView.h"
#include "Classes/views/KPLIconCell.h"
#include "Classes/views/KPLLiveMatchCommentaryEventCell.h"
#include "Classes/views/KPLLiveMatchInfoCell.h"
#include "Classes/views/KPLLiveMatchKeyEventFooterView.h"
#include "Classes/views/KPLLiveMatchScoreboardView.h"
#include "Classes/views/KPLMagazineCell.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNewsCell.h"
#include "Classes/views/KPLPhotogalleryCell.h"
#include "Classes/views/KPLYouTubeCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace KPLNibs {
namespace {

void connect(const std::shared_ptr<ns::Object>& owner, std::string_view key, const std::shared_ptr<ns::Object>& value) {
    if (auto responder = std::dynamic_pointer_cast<ui::Responder>(owner)) responder->setValueForKey(value, key);
}

std::shared_ptr<ui::Label> label(cg::Rect frame, ui::Font font, cg::Color color, int lines = 1) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(std::move(font));
    l->setTextColor(color);
    l->setBackgroundColor(cg::Color::clear());
    l->setShadowColor(KPLAdditions::lightTitleShadowColor());
    l->setShadowOffset({0, 1});
    l->setNumberOfLines(lines);
    l->setHighlightedTextColor(cg::Color::white());
    return l;
}

std::shared_ptr<ui::ImageView> imageView(cg::Rect frame, ui::ContentMode mode = ui::ContentMode::ScaleAspectFill) {
    auto v = std::make_shared<ui::ImageView>(frame);
    v->setContentMode(mode);
    v->setClipsToBounds(true);
    return v;
}

// Puts the view in the cell's content view and connects it under `key`.
template <class V>
std::shared_ptr<V> add(ui::TableViewCell& cell, const char* key, std::shared_ptr<V> view) {
    cell.contentView()->addSubview(view);
    cell.setValueForKey(view, key);
    return view;
}

Objects finish(const std::shared_ptr<ui::TableViewCell>& cell) {
    cell->awakeFromNib();
    return {cell};
}

// Title, date and time with a clock: the common part of the photo-gallery and video cells.
// The title, and under it the clock, date and time, of a 60-point row from `x` on.
void addTimeParts(KPLTimeCell& cell, float x) {
    auto dark = KPLAdditions::darkTitleColor();
    auto light = KPLAdditions::lightTitleColor();
    add(cell, "titleLabel", label(cg::Rect(x, 6, 300 - x, 32), ui::Font::boldSystemFontOfSize(14), dark, 2));
    add(cell, "clockImageView", imageView(cg::Rect(x, 41, 11, 11), ui::ContentMode::Center))
        ->setImage(KPLAdditions::bundledImageNamed("KPLTimeCellClock.png"));
    add(cell, "dateLabel", label(cg::Rect(x + 15, 38, 90, 18), ui::Font::systemFontOfSize(12), light));
    add(cell, "timeLabel", label(cg::Rect(x + 105, 38, 50, 18), ui::Font::systemFontOfSize(12), light));
}

Objects newsCell(bool disclosure) {
    auto cell = std::make_shared<KPLNewsCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 88));
    if (disclosure) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    float width = cell->contentView()->bounds().width();
    add(*cell, "thumbnailImageView", imageView(cg::Rect(8, 10, 68, 68)));
    add(*cell, "timeLabel", label(cg::Rect(84, 4, 80, 16), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor()));
    add(*cell, "titleLabel", label(cg::Rect(84, 18, width - 90, 36), ui::Font::boldSystemFontOfSize(14), KPLAdditions::darkTitleColor(), 2));
    add(*cell, "excerptLabel", label(cg::Rect(84, 54, width - 90, 30), ui::Font::systemFontOfSize(12), KPLAdditions::lightTitleColor(), 2));
    return finish(cell);
}

Objects photogalleryCell() {
    auto cell = std::make_shared<KPLPhotogalleryCell>();
    // As tall as the albums list's rows; the live badge sits on the bottom of the thumbnail.
    cell->setFrame(cg::Rect(0, 0, 320, 60));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    add(*cell, "thumbnailImageView", imageView(cg::Rect(6, 6, 48, 48)));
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
    add(*cell, "thumbnailImageView", imageView(cg::Rect(6, 6, 64, 48)));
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
    auto badge = add(*cell, "downloadedView", std::make_shared<ui::View>(cg::Rect(158, 41, 80, 15)));
    badge->setBackgroundColor(KPLMagazineCell::downloadedColor_());
    badge->setOpaque(false);
    badge->setHidden(true);
    auto downloaded = label(cg::Rect(0, 0, 80, 15), ui::Font::boldSystemFontOfSize(9), cg::Color::white());
    downloaded->setTextAlignment(ui::TextAlignment::Center);
    badge->addSubview(downloaded);
    cell->setValueForKey(downloaded, "downloadedLabel");
    auto progress = add(*cell, "progressView", std::make_shared<ui::ProgressView>(cg::Rect(53, 29, 200, 9)));
    progress->setHidden(true);
    return finish(cell);
}

// The results rows keep their labels at the height of their icons, so each row reads from left to
// right: icon, name, figures.
Objects classificationRowCell() {
    auto cell = std::make_shared<KPLClassificationRowCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    auto dark = KPLAdditions::darkTitleColor();
    auto position = add(*cell, "positionLabel", label(cg::Rect(4, 6, 26, 32), ui::Font::boldSystemFontOfSize(15), dark));
    position->setTextAlignment(ui::TextAlignment::Right);
    add(*cell, "iconImageView", imageView(cg::Rect(36, 6, 32, 32), ui::ContentMode::ScaleAspectFit));
    auto name = add(*cell, "nameLabel", label(cg::Rect(74, 6, 186, 32), ui::Font::boldSystemFontOfSize(15), dark));
    cell->setValueForKey(name, "titleLabel");
    auto points = add(*cell, "pointsLabel", label(cg::Rect(262, 6, 50, 32), ui::Font::boldSystemFontOfSize(15), dark));
    points->setTextAlignment(ui::TextAlignment::Right);
    return finish(cell);
}

Objects classificationRowDetailCell() {
    auto cell = std::make_shared<KPLClassificationRowDetailCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 56));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const char* stripes[] = {"verticalDarkRow1", "verticalLightRow1", "verticalDarkRow2", "verticalLightRow2"};
    for (int i = 0; i < 4; ++i) {
        auto stripe = std::make_shared<ui::View>(cg::Rect(static_cast<float>(i) * 80, 0, 80, 56));
        stripe->setBackgroundColor(i % 2 == 0 ? KPLAdditions::darkBackgroundColor() : KPLAdditions::lightBackgroundColor());
        add(*cell, stripes[i], stripe);
    }
    const char* titles[] = {"titleLabel1", "titleLabel2", "titleLabel3"};
    const char* captions[] = {"captionLabel1", "captionLabel2", "captionLabel3"};
    for (int i = 0; i < 3; ++i) {
        float x = 4 + static_cast<float>(i) * 106;
        auto title = add(*cell, titles[i], label(cg::Rect(x, 4, 100, 18), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor()));
        title->setTextAlignment(ui::TextAlignment::Center);
        auto caption = add(*cell, captions[i], label(cg::Rect(x, 24, 100, 26), ui::Font::boldSystemFontOfSize(17), KPLAdditions::darkTitleColor()));
        caption->setTextAlignment(ui::TextAlignment::Center);
    }
    return finish(cell);
}

Objects calendarMatchCell() {
    auto cell = std::make_shared<KPLCalendarMatchCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    auto dark = KPLAdditions::darkTitleColor();
    add(*cell, "homeImageView", imageView(cg::Rect(4, 8, 28, 28), ui::ContentMode::ScaleAspectFit));
    auto home = add(*cell, "homeLabel", label(cg::Rect(34, 8, 104, 28), ui::Font::boldSystemFontOfSize(13), dark));
    home->setTextAlignment(ui::TextAlignment::Right);
    auto score = add(*cell, "scoreLabel", label(cg::Rect(138, 8, 44, 28), ui::Font::boldSystemFontOfSize(15), dark));
    score->setTextAlignment(ui::TextAlignment::Center);
    add(*cell, "awayLabel", label(cg::Rect(182, 8, 104, 28), ui::Font::boldSystemFontOfSize(13), dark));
    add(*cell, "awayImageView", imageView(cg::Rect(288, 8, 28, 28), ui::ContentMode::ScaleAspectFit));
    return finish(cell);
}

Objects teamPickerCell() {
    auto cell = std::make_shared<KPLIconCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    add(*cell, "iconImageView", imageView(cg::Rect(8, 6, 32, 32), ui::ContentMode::ScaleAspectFit));
    add(*cell, "titleLabel", label(cg::Rect(48, 6, 250, 32), ui::Font::boldSystemFontOfSize(16), KPLAdditions::darkTitleColor()));
    return finish(cell);
}

Objects loadingView() {
    auto view = std::make_shared<JXLoadingView>(cg::Rect(0, 0, 200, 100));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setFrame(cg::Rect(81, 10, 37, 37));
    auto symbol = label(cg::Rect(0, 10, 200, 37), ui::Font::boldSystemFontOfSize(30), cg::Color::white());
    symbol->setTextAlignment(ui::TextAlignment::Center);
    auto caption = label(cg::Rect(0, 60, 200, 30), ui::Font::boldSystemFontOfSize(15), cg::Color::white());
    caption->setTextAlignment(ui::TextAlignment::Center);
    view->addSubview(spinner);
    view->addSubview(symbol);
    view->addSubview(caption);
    view->setValueForKey(spinner, "spinner");
    view->setValueForKey(symbol, "statusSymbolLabel");
    view->setValueForKey(caption, "captionLabel");
    view->awakeFromNib();
    return {view};
}

Objects fansMailHeaderView() {
    auto view = std::make_shared<KPLFansMailHeaderView>(cg::Rect(0, 0, 320, 54));
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(cg::Rect(10, 8, 300, 38));
    button->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    view->addSubview(button);
    view->setValueForKey(button, "composeButton");
    view->awakeFromNib();
    return {view};
}

// The live match's scoreboard as it first shows: no scorer yet, so the buttons sit on the band.
// The scorer labels and the band keep their distance to the bottom edge when the height changes.
Objects liveMatchScoreboardView() {
    using Board = KPLLiveMatchScoreboardView;
    const float band = Board::kTopExtensionHeight + Board::kButtonsTopMargin + 30;
    auto view = std::make_shared<Board>(cg::Rect(0, 0, 320, band + Board::kBottomBandHeight));
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto dark = KPLAdditions::darkTitleColor();
    auto place = [&view](const char* key, const std::shared_ptr<ui::View>& part, unsigned mask = ui::kAutoresizingFlexibleTopMargin) {
        part->setAutoresizingMask(mask);
        view->addSubview(part);
        view->setValueForKey(part, key);
    };
    const char* buttons[] = {"infosButton", "lineupsButton"};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(cg::Rect(i == 0 ? 10 : 164, band - 30, 146, 30));
        button->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(12));
        place(buttons[i], button, ui::kAutoresizingNone);
    }
    auto homeScorers = label(cg::Rect(8, band, 146, 0), ui::Font::systemFontOfSize(11), dark, 0);
    homeScorers->setTextAlignment(ui::TextAlignment::Right);
    place("homeScorersLabel", homeScorers);
    place("awayScorersLabel", label(cg::Rect(166, band, 146, 0), ui::Font::systemFontOfSize(11), dark, 0));
    place("homeTeamImageView", imageView(cg::Rect(6, band + 2, 36, 36), ui::ContentMode::ScaleAspectFit));
    place("homeTeamLabel", label(cg::Rect(44, band + 4, 86, 18), ui::Font::boldSystemFontOfSize(13), dark));
    auto score = label(cg::Rect(130, band, 60, 24), ui::Font::boldSystemFontOfSize(20), dark);
    score->setTextAlignment(ui::TextAlignment::Center);
    place("scoreLabel", score);
    auto time = label(cg::Rect(130, band + 24, 60, 14), ui::Font::systemFontOfSize(11), dark);
    time->setTextAlignment(ui::TextAlignment::Center);
    place("timeLabel", time);
    auto away = label(cg::Rect(190, band + 4, 86, 18), ui::Font::boldSystemFontOfSize(13), dark);
    away->setTextAlignment(ui::TextAlignment::Right);
    place("awayTeamLabel", away);
    place("awayTeamImageView", imageView(cg::Rect(278, band + 2, 36, 36), ui::ContentMode::ScaleAspectFit));
    view->awakeFromNib();
    return {view};
}

// A commentary line: the minute above the kind's icon, then the text in the measured title.
Objects liveMatchCommentaryEventCell() {
    using Cell = KPLLiveMatchCommentaryEventCell;
    auto cell = std::make_shared<Cell>();
    cell->setFrame(cg::Rect(0, 0, 320, Cell::kMinimumHeight));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto time = add(*cell, "timeLabel", label(cg::Rect(2, 4, 48, 16), ui::Font::boldSystemFontOfSize(11), KPLAdditions::lightTitleColor()));
    time->setTextAlignment(ui::TextAlignment::Center);
    add(*cell, "iconImageView", imageView(cg::Rect(17, 22, 18, 18), ui::ContentMode::Center));
    auto title = add(*cell, "titleLabel", label(cg::Rect(54, 4, Cell::titleLabelWidth(), 36), Cell::titleLabelFont(),
                                                KPLAdditions::darkTitleColor(), 0));
    title->setLineBreakMode(Cell::titleLabelLineBreakMode());
    return finish(cell);
}

// A fact of the match: the caption on the left, the value on the right, in a 42-point row.
Objects liveMatchInfoCell() {
    auto cell = std::make_shared<KPLLiveMatchInfoCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 42));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    add(*cell, "titleLabel", label(cg::Rect(10, 0, 110, 42), ui::Font::boldSystemFontOfSize(13), KPLAdditions::lightTitleColor()));
    auto value = add(*cell, "valueLabel", label(cg::Rect(124, 0, 186, 42), ui::Font::boldSystemFontOfSize(14), KPLAdditions::darkTitleColor(), 2));
    value->setTextAlignment(ui::TextAlignment::Right);
    return finish(cell);
}

Objects liveMatchKeyEventFooterView() {
    auto view = std::make_shared<KPLLiveMatchKeyEventFooterView>(
        cg::Rect(0, 0, 320, KPLLiveMatchKeyEventFooterView::defaultHeight()));
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto text = label(cg::Rect(10, 0, 300, KPLLiveMatchKeyEventFooterView::defaultHeight()), ui::Font::boldSystemFontOfSize(12),
                      cg::Color::white());
    text->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    view->addSubview(text);
    view->setValueForKey(text, "textLabel");
    view->awakeFromNib();
    return {view};
}

void registerCell(const char* name, std::function<Objects()> make) {
    ui::Nib::registerBuilder(kBundleName, name, [make](const std::shared_ptr<ns::Object>&, const ns::Value&) { return make(); });
}

}  // namespace

void registerAll() {
    registerCell("KPLNewsCell", [] { return newsCell(true); });
    registerCell("KPLNewsCell_NoDisclosure", [] { return newsCell(false); });
    registerCell("KPLPhotogalleryCell", photogalleryCell);
    registerCell("KPLYouTubeCell", youTubeCell);
    registerCell("KPLMagazineCell", magazineCell);
    registerCell("KPLClassificationRowCell", classificationRowCell);
    registerCell("KPLClassificationRowDetailCell", classificationRowDetailCell);
    registerCell("KPLCalendarMatchCell", calendarMatchCell);
    registerCell(KPLIconCellNibName, teamPickerCell);
    registerCell("JXLoadingView", loadingView);
    registerCell("KPLFansMailHeaderView", fansMailHeaderView);
    // The live match screen's scoreboard, rows, key event footers and information rows.
    registerCell("KPLLiveMatchScoreboardView", liveMatchScoreboardView);
    registerCell("KPLLiveMatchCommentaryEventCell", liveMatchCommentaryEventCell);
    registerCell("KPLLiveMatchKeyEventFooterView", liveMatchKeyEventFooterView);
    registerCell("KPLLiveMatchInfoCell", liveMatchInfoCell);
}

void registerIfNeeded() {
    if (!ui::Nib::nibWithName("KPLNewsCell", kBundleName)) registerAll();
}

Objects advertisedScreen(const std::shared_ptr<ns::Object>& owner) {
    auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    auto content = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    content->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    auto advertising = std::make_shared<ui::View>(cg::Rect(0, 460, 320, 50));
    advertising->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    root->addSubview(content);
    root->addSubview(advertising);
    connect(owner, "view", root);
    connect(owner, "contentView", content);
    connect(owner, "advertisingView", advertising);
    return {root};
}

Objects loadingScreen(const std::shared_ptr<ns::Object>& owner) {
    auto objects = advertisedScreen(owner);
    auto root = std::static_pointer_cast<ui::View>(objects.front());
    auto& content = root->subviews().front();
    auto loading = std::make_shared<JXSpinningLabel>(cg::Rect(0, 200, 320, 40));
    loading->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin |
                                 ui::kAutoresizingFlexibleBottomMargin);
    loading->setHidden(true);
    auto error = std::make_shared<ui::Label>(cg::Rect(20, 190, 280, 60));
    error->setNumberOfLines(0);
    error->setTextAlignment(ui::TextAlignment::Center);
    error->setBackgroundColor(cg::Color::clear());
    error->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin |
                               ui::kAutoresizingFlexibleBottomMargin);
    error->setHidden(true);
    content->addSubview(loading);
    content->addSubview(error);
    connect(owner, "loadingLabel", loading);
    connect(owner, "errorLabel", error);
    return objects;
}

namespace {

// A plain table filling the screen's content view, under what the content view holds.
void addTable(const std::shared_ptr<ns::Object>& owner, const Objects& objects) {
    auto root = std::static_pointer_cast<ui::View>(objects.front());
    auto& content = root->subviews().front();
    auto table = std::make_shared<ui::TableView>(content->bounds());
    table->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    content->insertSubview(table, 0);
    if (auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(owner)) table->setDataSource(source);
    if (auto delegate = std::dynamic_pointer_cast<ui::TableViewDelegate>(owner)) table->setDelegate(delegate);
    connect(owner, "tableView", table);
}

}  // namespace

Objects advertisedTableScreen(const std::shared_ptr<ns::Object>& owner) {
    auto objects = advertisedScreen(owner);
    addTable(owner, objects);
    return objects;
}

Objects loadingTableScreen(const std::shared_ptr<ns::Object>& owner, bool withMoreCell) {
    auto objects = loadingScreen(owner);
    addTable(owner, objects);
    if (withMoreCell) {
        auto more = makeMoreCell();
        connect(owner, "moreCell", more);
        objects.push_back(more);
    }
    return objects;
}

std::shared_ptr<KPLMoreCell> makeMoreCell() {
    auto cell = std::make_shared<KPLMoreCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setFrame(cg::Rect(14, 12, 20, 20));
    auto caption = label(cg::Rect(44, 0, 250, 44), ui::Font::boldSystemFontOfSize(16), KPLAdditions::darkTitleColor());
    cell->contentView()->addSubview(spinner);
    cell->contentView()->addSubview(caption);
    cell->setValueForKey(spinner, "spinner");
    cell->setValueForKey(caption, "moreLabel");
    cell->awakeFromNib();
    return cell;
}

}  // namespace KPLNibs
