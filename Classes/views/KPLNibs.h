#pragma once
// The nibs of the "KP&L" resource bundle that several features share, and what every nib builder
// of the bundle uses. Builders are registered under their names with ui::Nib; each makes the nib's
// views with their frames, fonts and colours, connects the owner's outlets by name and runs
// awakeFromNib on the objects it made. Registered here: the view "JXLoadingView". Each feature
// registers the nibs of its own cells and views beside them (KPLNewsNibs, KPLMediaNibs,
// KPLResultsNibs, KPLLiveNibs).
//
// Screens register their own nibs (named after their class) with the screen builders below, which
// lay out the parts the screen bases rely on: the content and advertising views, the loading and
// error labels, the table and the "more" cell.
// Main thread only (registration is thread-safe).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class KPLMoreCell;

namespace KPLNibs {

inline constexpr const char* kBundleName = "KP&L";

// Registers the shared builders (again: a registration replaces the previous one).
void registerAll();
// Registers them when they are not registered (the first time, or after ui::Nib::unregisterAll).
void registerIfNeeded();

using Objects = std::vector<std::shared_ptr<ns::Object>>;

// A screen's root view (320 x 460, flexible) holding a content view that fills it and an
// advertising strip 50 pt high just below it; connects "view", "contentView", "advertisingView".
Objects advertisedScreen(const std::shared_ptr<ns::Object>& owner);
// The same with a loading label (JXSpinningLabel) and an error label in the content view, both
// hidden; connects "loadingLabel" and "errorLabel" too.
Objects loadingScreen(const std::shared_ptr<ns::Object>& owner);
// The same with a plain table filling the content view (the owner as its data source and delegate
// when it is one), connected as "tableView"; with `withMoreCell` also a KPLMoreCell as "moreCell".
Objects loadingTableScreen(const std::shared_ptr<ns::Object>& owner, bool withMoreCell);
// The advertised screen with such a table and no loading or error label.
Objects advertisedTableScreen(const std::shared_ptr<ns::Object>& owner);
// Registers a screen's nib, which `build` makes for its owner, when it is not registered.
void registerScreenIfNeeded(const char* nibName, std::function<Objects(const std::shared_ptr<ns::Object>& owner)> build);
// A "more" row as the paged lists' nibs hold it (spinner stopped, caption label), awoken.
std::shared_ptr<KPLMoreCell> makeMoreCell();

// --- For the builders of cells and views

// A label as the bundle's rows have them: clear, with a light shadow, white when highlighted.
std::shared_ptr<ui::Label> label(cg::Rect frame, ui::Font font, cg::Color color, int lines = 1);
// An image view that clips its image to its frame.
std::shared_ptr<ui::ImageView> imageView(cg::Rect frame, ui::ContentMode mode = ui::ContentMode::ScaleAspectFill);
// Puts the view in the cell's content view and connects it under `key`.
template <class V>
std::shared_ptr<V> add(ui::TableViewCell& cell, const char* key, std::shared_ptr<V> view) {
    cell.contentView()->addSubview(view);
    cell.setValueForKey(view, key);
    return view;
}
// Awakes the cell and gives it as the nib's one object.
Objects finish(const std::shared_ptr<ui::TableViewCell>& cell);
// Registers, in the bundle, a nib whose builder makes its objects without an owner.
void registerCell(const char* name, std::function<Objects()> make);
// A feature's nibs of that kind, by name.
using Cells = std::vector<std::pair<const char*, std::function<Objects()>>>;
// Registers the shared nibs and the feature's; `ifNeeded`: each only when not registered yet.
void registerCells(const Cells& cells, bool ifNeeded);

}  // namespace KPLNibs
