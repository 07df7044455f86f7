/*
 * Shows one button per service plus Cancel, and turns a tap into a share of the sheet's item.
 * Buttons and services keep the same order, which is what lets a button index find its service.
 */
#include "platform/services/SharingActionSheet.h"

namespace svc {
namespace {
std::vector<std::string> titlesOf(const std::vector<SharingService>& services) {
    std::vector<std::string> titles;
    for (const SharingService& service : services) titles.push_back(service.title);
    return titles;
}
}  // namespace

SharingActionSheet::SharingActionSheet(std::shared_ptr<ShareItem> item, std::vector<SharingService> services)
    : ui::ActionSheet("", nullptr, std::nullopt, std::nullopt, titlesOf(services)),
      item_(std::move(item)),
      services_(std::move(services)) {
    // Cancel is added after the services, so their positions are not shifted.
    setCancelButtonIndex(addButtonWithTitle(kCancelTitle));
}

std::shared_ptr<SharingActionSheet> SharingActionSheet::make(std::shared_ptr<ShareItem> item,
                                                             std::vector<SharingService> services) {
    auto sheet = std::make_shared<SharingActionSheet>(std::move(item), std::move(services));
    // Done here because the constructor has no shared pointer to the sheet yet.
    sheet->setDelegate(std::static_pointer_cast<ui::ActionSheetDelegate>(sheet));
    return sheet;
}

void SharingActionSheet::actionSheetClickedButtonAtIndex(ui::ActionSheet& /*sheet*/, int index) {
    const int first = firstOtherButtonIndex();
    if (index == cancelButtonIndex() || first < 0 || index < first) return;
    // If the services start at index 0, index 1 is the second service.
    const auto position = static_cast<std::size_t>(index - first);
    if (position >= services_.size() || !item_) return;
    lastOutcome_.emplace(Sharing::shared()->share(*item_, services_[position].identifier));
}

}  // namespace svc
