#pragma once
// The nibs of the "KP&L" resource bundle: builders registered under their names with ui::Nib.
// Each makes the nib's views with their frames, fonts and colours, connects the owner's outlets by
// name and runs awakeFromNib on the objects it made. The cells' nibs: "KPLNewsCell",
// "KPLNewsCell_NoDisclosure", "KPLPhotogalleryCell", "KPLYouTubeCell", "KPLMagazineCell",
// "KPLClassificationRowCell", "KPLClassificationRowDetailCell", "KPLCalendarMatchCell",
// "KPLTeamChannelPickerViewControllerCell"; the views' nibs: "JXLoadingView", "KPLFansMailHeaderView".
//
// Screens register their own nibs (named after their class) with the screen builders below, which
// lay out the parts the screen bases rely on: the content and advertising views, the loading and
// error labels, the table and the "more" cell.
// Main thread only (registration is thread-safe).
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class KPLMoreCell;

namespace KPLNibs {

inline constexpr const char* kBundleName = "KP&L";

// Registers every builder of the bundle (again: a registration replaces the previous one).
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
// A "more" row as the paged lists' nibs hold it (spinner stopped, caption label), awoken.
std::shared_ptr<KPLMoreCell> makeMoreCell();

}  // namespace KPLNibs
