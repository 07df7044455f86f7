/*
 * Builds view trees in code and registers the builders as nibs, so that loading a nib by name
 * makes new views. Cell and view builders take no owner and connect outlets on the object they
 * make; screen builders connect them on the owner. The screen builders stack: loadingScreen
 * extends advertisedScreen, and addTable extends either. They find the content view as the first
 * subview of the first object, so that order must be kept.
 */
#include "Classes/views/KPLNibs.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/views/JXLoadingView.h"
#include "Classes/views/JXSpinningLabel.h"
#include "Classes/views/KPLMoreCell.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace KPLNibs {

std::shared_ptr<ui::Label> label(cg::Rect frame, ui::Font font, cg::Color color, int lines) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(std::move(font));
    l->setTextColor(color);
    l->setBackgroundColor(cg::Color::clear());
    l->setShadowColor(KPLAdditions::lightTitleShadowColor());
    // The same offset that the cells restore when a row is no longer highlighted, so a label looks
    // alike before and after its first highlight.
    l->setShadowOffset({0, 1});
    l->setNumberOfLines(lines);
    l->setHighlightedTextColor(cg::Color::white());
    return l;
}

std::shared_ptr<ui::ImageView> imageView(cg::Rect frame, ui::ContentMode mode) {
    auto v = std::make_shared<ui::ImageView>(frame);
    v->setContentMode(mode);
    v->setClipsToBounds(true);
    return v;
}

Objects finish(const std::shared_ptr<ui::TableViewCell>& cell) {
    // Awaking must come last, since a cell's set-up may use its outlets. Builders therefore add
    // and connect their views before calling this.
    cell->awakeFromNib();
    return {cell};
}

void registerCell(const char* name, std::function<Objects()> make) {
    // The lambda holds its own copy of make because the registration outlives this call. The owner
    // and the options are dropped.
    ui::Nib::registerBuilder(kBundleName, name, [make](const std::shared_ptr<ns::Object>&, const ns::Value&) { return make(); });
}

namespace {

Objects loadingView() {
    auto view = std::make_shared<JXLoadingView>(cg::Rect(0, 0, 200, 100));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setFrame(cg::Rect(81, 10, 37, 37));
    // The symbol shares the spinner's band, y 10 to 47, so the two overlap in the middle of the
    // view; the caption sits below them from y 60.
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

}  // namespace

void registerAll() { registerCell("JXLoadingView", loadingView); }

void registerIfNeeded() {
    // registerAll registers just this one nib, so its presence stands for the whole shared set. A
    // nib added to registerAll would need its own test here.
    if (!ui::Nib::nibWithName("JXLoadingView", kBundleName)) registerAll();
}

void registerScreenIfNeeded(const char* nibName, std::function<Objects(const std::shared_ptr<ns::Object>& owner)> build) {
    // An earlier registration wins: build is then discarded without being called.
    if (ui::Nib::nibWithName(nibName, kBundleName)) return;
    ui::Nib::registerBuilder(kBundleName, nibName,
                             [build = std::move(build)](const std::shared_ptr<ns::Object>& owner, const ns::Value&) { return build(owner); });
}

void registerCells(const Cells& cells, bool ifNeeded) {
    if (ifNeeded) {
        registerIfNeeded();
    } else {
        registerAll();
    }
    for (const auto& [name, make] : cells) {
        // With ifNeeded, a name that is already registered keeps its builder, so the first of two
        // equal names in cells wins. Without it the later one replaces the earlier.
        if (!ifNeeded || !ui::Nib::nibWithName(name, kBundleName)) registerCell(name, make);
    }
}

Objects advertisedScreen(const std::shared_ptr<ns::Object>& owner) {
    auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    auto content = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    content->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // The strip starts at the root's bottom edge, outside its bounds. The flexible top margin
    // keeps it there when the root is resized: a root grown from 460 to 548 moves the strip to y
    // 548.
    auto advertising = std::make_shared<ui::View>(cg::Rect(0, 460, 320, 50));
    advertising->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    // The content view must be added first, because loadingScreen and addTable take the root's
    // first subview as the content view.
    root->addSubview(content);
    root->addSubview(advertising);
    ui::Nib::connectOutlet(owner, "view", root);
    ui::Nib::connectOutlet(owner, "contentView", content);
    ui::Nib::connectOutlet(owner, "advertisingView", advertising);
    return {root};
}

Objects loadingScreen(const std::shared_ptr<ns::Object>& owner) {
    auto objects = advertisedScreen(owner);
    // The cast is unchecked and relies on advertisedScreen returning the root view as its first
    // object.
    auto root = std::static_pointer_cast<ui::View>(objects.front());
    auto& content = root->subviews().front();
    auto loading = std::make_shared<JXSpinningLabel>(cg::Rect(0, 200, 320, 40));
    loading->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin |
                                 ui::kAutoresizingFlexibleBottomMargin);
    loading->setHidden(true);
    // Both labels are centred on y 220: the loading label spans 200 to 240 and the error label 190
    // to 250. They occupy the same place, so they are meant to be shown one at a time.
    auto error = std::make_shared<ui::Label>(cg::Rect(20, 190, 280, 60));
    error->setNumberOfLines(0);
    error->setTextAlignment(ui::TextAlignment::Center);
    error->setBackgroundColor(cg::Color::clear());
    error->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin |
                               ui::kAutoresizingFlexibleBottomMargin);
    error->setHidden(true);
    content->addSubview(loading);
    content->addSubview(error);
    ui::Nib::connectOutlet(owner, "loadingLabel", loading);
    ui::Nib::connectOutlet(owner, "errorLabel", error);
    return objects;
}

namespace {

// A plain table filling the screen's content view, under what the content view holds.
void addTable(const std::shared_ptr<ns::Object>& owner, const Objects& objects) {
    auto root = std::static_pointer_cast<ui::View>(objects.front());
    auto& content = root->subviews().front();
    auto table = std::make_shared<ui::TableView>(content->bounds());
    table->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // Index 0 puts the table behind the loading and error labels already in the content view;
    // added on top, it would cover them.
    content->insertSubview(table, 0);
    // An owner that does not implement the interface casts to null, and the table is then left
    // without a data source or delegate.
    if (auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(owner)) table->setDataSource(source);
    if (auto delegate = std::dynamic_pointer_cast<ui::TableViewDelegate>(owner)) table->setDelegate(delegate);
    ui::Nib::connectOutlet(owner, "tableView", table);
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
        ui::Nib::connectOutlet(owner, "moreCell", more);
        // The cell goes after the root, which must stay the first object. It is not part of the
        // root's view tree.
        objects.push_back(more);
    }
    return objects;
}

std::shared_ptr<KPLMoreCell> makeMoreCell() {
    auto cell = std::make_shared<KPLMoreCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // The 20 pt spinner is centred in the 44 pt row (12 + 20 + 12), and the caption begins 10 pt
    // to its right, at x 44.
    spinner->setFrame(cg::Rect(14, 12, 20, 20));
    auto caption = label(cg::Rect(44, 0, 250, 44), ui::Font::boldSystemFontOfSize(16), KPLAdditions::darkTitleColor());
    cell->contentView()->addSubview(spinner);
    cell->contentView()->addSubview(caption);
    cell->setValueForKey(spinner, "spinner");
    cell->setValueForKey(caption, "moreLabel");
    // Runs after the outlets are connected and sets the default caption, which the label shows
    // from the first layout.
    cell->awakeFromNib();
    return cell;
}

}  // namespace KPLNibs
