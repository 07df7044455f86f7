#pragma once
// KPLResultsChildViewController: what each child screen of the results container (standings,
// fixtures, live matches) answers to it. The container makes each child, hands it itself through
// `setResultsViewController` (held weakly), asks it whether the tournament picker applies to it,
// and warns it before the picker comes up. Its helpers answer, once for every child, whether the
// child shows and which button reloads it. Main thread only.
#include <memory>

#include "platform/ui/BarItems.h"

class KPLResultsViewController;
namespace ui {
class ViewController;
}

class KPLResultsChildViewController {
public:
    virtual ~KPLResultsChildViewController() = default;

    virtual std::shared_ptr<KPLResultsViewController> resultsViewController() const = 0;
    virtual void setResultsViewController(const std::shared_ptr<KPLResultsViewController>& container) = 0;
    // Whether the container offers its tournaments button while this child is shown.
    virtual bool supportsTournamentsPicker() = 0;
    // Sent to every child the container made, before its tournament picker comes up.
    virtual void willShowTournamentsPickerAnimated(bool animated) = 0;

protected:
    // A child shows when its results container shows and holds it among its children.
    static bool isDisplayedInResultsContainer(ui::ViewController& child);
    // A child's reload button is its container's right bar button; nil without a container.
    static std::shared_ptr<ui::BarButtonItem> resultsContainerReloadBarButtonItem(ui::ViewController& child);
};
