#pragma once
// svc::SharingActionSheet: the sharing framework's sheet for one item: a button per offered
// service (in the order svc::Sharing::offeredServices gives), then "Cancel". A tapped service
// shares the item through svc::Sharing::shared(); Cancel does nothing. The sheet is its own
// delegate; a delegate set afterwards replaces that (and so the sharing on tap).
// Main thread only; the caller shows it (from a tab bar, a rect, a bar item) and keeps it while shown.
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/services/ShareItem.h"
#include "platform/services/Sharing.h"
#include "platform/services/SharingService.h"
#include "platform/ui/ActionSheet.h"

namespace svc {

class SharingActionSheet : public ui::ActionSheet, public ui::ActionSheetDelegate {
public:
    NS_CLASS_NAME(SharingActionSheet)
    static constexpr const char* kCancelTitle = "Cancel";

    static std::shared_ptr<SharingActionSheet> make(std::shared_ptr<ShareItem> item, std::vector<SharingService> services);
    // Use `make`; public only for std::make_shared.
    SharingActionSheet(std::shared_ptr<ShareItem> item, std::vector<SharingService> services);

    const std::shared_ptr<ShareItem>& item() const { return item_; }
    const std::vector<SharingService>& services() const { return services_; }
    // The outcome of the last share made from this sheet, if any.
    const std::optional<ns::Result<Sharing::Outcome>>& lastOutcome() const { return lastOutcome_; }

    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

private:
    std::shared_ptr<ShareItem> item_;
    std::vector<SharingService> services_;
    std::optional<ns::Result<Sharing::Outcome>> lastOutcome_;
};

}  // namespace svc
