/*
 * Both helpers work from the child's parent controller and store nothing; a child without a parent
 * counts as not displayed and has no reload button.
 */
#include "Classes/controllers/results/KPLResultsChildViewController.h"

#include <algorithm>

#include "Classes/controllers/results/KPLResultsViewController.h"

bool KPLResultsChildViewController::isDisplayedInResultsContainer(ui::ViewController& child) {
    auto* parent = dynamic_cast<KPLResultsViewController*>(child.parentViewController());
    if (!parent || !parent->isDisplayed()) return false;
    // Having the container as parent is not enough: it must also list this very object among its
    // children.
    return std::ranges::any_of(parent->childViewControllers(), [&child](const auto& held) { return held.get() == &child; });
}

std::shared_ptr<ui::BarButtonItem> KPLResultsChildViewController::resultsContainerReloadBarButtonItem(ui::ViewController& child) {
    auto* parent = child.parentViewController();
    return parent ? parent->navigationItem()->rightBarButtonItem() : nullptr;
}
