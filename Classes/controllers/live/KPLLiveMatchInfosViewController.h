#pragma once
// KPLLiveMatchInfosViewController: the facts of a live match that the scoreboard has no room for
// (referee, stadium, tournament, status), one row each with its caption and value; only the facts
// the match has are listed. The rows are built when the match is set and not rebuilt later.
//
// Made by the live match screen with no nib name in the "KP&L" bundle (nib
// "KPLLiveMatchInfosViewController"), given the match with setLiveMatch and pushed. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "platform/ui/TableView.h"

// One row: the localized caption and the match's text.
class KPLLiveMatchInfosTableValue_ : public ns::Object {
public:
    NS_CLASS_NAME(KPLLiveMatchInfosTableValue_)
    KPLLiveMatchInfosTableValue_(std::string key, std::string value) : key_(std::move(key)), value_(std::move(value)) {}
    const std::string& key() const { return key_; }
    const std::string& value() const { return value_; }

private:
    std::string key_;
    std::string value_;
};

class KPLLiveMatchInfosViewController : public KPLAdvertisedViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    NS_CLASS_NAME(KPLLiveMatchInfosViewController)
    static constexpr cg::Float kRowHeight = 42;

    explicit KPLLiveMatchInfosViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLLiveMatchInfosViewController() override;

    const std::shared_ptr<KPLLiveMatch>& liveMatch() const { return liveMatch_; }
    // Another match object than the current one is kept and its rows are built.
    void setLiveMatch(const std::shared_ptr<KPLLiveMatch>& liveMatch);
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::vector<std::shared_ptr<KPLLiveMatchInfosTableValue_>>& tableValues() const { return tableValues_; }

    // Referee, stadium (as the feed names it), tournament and status, in that order, each only
    // when the match's text is not empty.
    static std::vector<std::shared_ptr<KPLLiveMatchInfosTableValue_>> newTableValuesFromLiveMatch(const KPLLiveMatch& liveMatch);

    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(tableValues_.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) override;

    void viewDidLoad() override;

private:
    std::shared_ptr<KPLLiveMatch> liveMatch_;
    std::weak_ptr<ui::TableView> tableView_;
    std::vector<std::shared_ptr<KPLLiveMatchInfosTableValue_>> tableValues_;
};
