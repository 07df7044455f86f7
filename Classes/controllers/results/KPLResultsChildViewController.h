#pragma once
// KPLResultsChildViewController: what each child screen of the results container (standings,
// fixtures, live matches) answers to it. The container makes each child, hands it itself through
// `setResultsViewController` (held weakly), asks it whether the tournament picker applies to it,
// and warns it before the picker comes up. Main thread only.
#include <memory>

class KPLResultsViewController;

class KPLResultsChildViewController {
public:
    virtual ~KPLResultsChildViewController() = default;

    virtual std::shared_ptr<KPLResultsViewController> resultsViewController() const = 0;
    virtual void setResultsViewController(const std::shared_ptr<KPLResultsViewController>& container) = 0;
    // Whether the container offers its tournaments button while this child is shown.
    virtual bool supportsTournamentsPicker() = 0;
    // Sent to every child the container made, before its tournament picker comes up.
    virtual void willShowTournamentsPickerAnimated(bool animated) = 0;
};
