#pragma once
// KPLiPadMasterViewControllerDelegate: how the tablet's master list reports the user's moves to the
// coordinator that owns the split view. Main thread only.
#include <memory>
#include <string>

#include "Classes/controllers/news/KPLBrowsing.h"

class KPLCustomMainContent;
class KPLiPadMasterViewController;

class KPLiPadMasterViewControllerDelegate {
public:
    virtual ~KPLiPadMasterViewControllerDelegate() = default;
    // The master now shows a screen with this title.
    virtual void masterViewControllerDidChangeToSectionTitled(KPLiPadMasterViewController& master, const std::string& title) = 0;
    // The news list now on top of the master, or nil when the master shows something else.
    virtual void masterViewControllerDidChangeValidNewsSource(KPLiPadMasterViewController& master,
                                                              const std::shared_ptr<KPLBrowsing>& source) = 0;
    // A custom main content that the master does not show itself.
    virtual void masterViewControllerDidSelectMainCustomContent(KPLiPadMasterViewController& master,
                                                                const std::shared_ptr<KPLCustomMainContent>& content) = 0;
};
