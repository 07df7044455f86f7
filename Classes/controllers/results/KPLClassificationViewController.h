#pragma once
// KPLClassificationViewController: the standings of the container's tournament as a table, one row
// per team with its position, icon, name and points, coloured by the zone of the table it stands
// in; a tap pushes the row's detail, which walks the rows through KPLBrowsing.
//
// A child of KPLResultsViewController. Another tournament picked while the standings load replaces
// the running request and its decoding; the screen's own cancellations (another tournament, a
// memory warning) show no error, and a load a memory warning cut short runs again at the next
// appearance. Main thread only; decoding runs on the screen's queue, one at a time.
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/Classification/KPLClassification.h"
#include "Classes/controllers/base/KPLLoadingTableViewController.h"
#include "Classes/controllers/news/KPLBrowsing.h"
#include "Classes/controllers/results/KPLResultsChildViewController.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Color.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"

class KPLClassificationViewController : public KPLLoadingTableViewController,
                                        public KPLResultsChildViewController,
                                        public KPLBrowsing {
public:
    NS_CLASS_NAME(KPLClassificationViewController)

    explicit KPLClassificationViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLClassificationViewController() override;

    // --- Zone colours ---
    static cg::Color winnerColor();
    static cg::Color championsLeagueQualifiedColor();
    static cg::Color preliminaryOfChampionsLeagueQualifiedColor();
    static cg::Color europaLeagueQualifiedColor();
    static cg::Color promotedColor();
    static cg::Color demotedColor();
    static cg::Color baseColor();
    // The first zone colour that applies to the row, in the order winner, Champions League, its
    // preliminary, Europa League, promoted, demoted; else the base colour.
    static cg::Color colorOfRow(const KPLClassificationRow& row, const KPLClassification& classification);
    // The name of that same zone ("Champions League", ...); nil for the rows of no zone.
    static std::optional<std::string> zoneNameOfRow(const KPLClassificationRow& row, const KPLClassification& classification);

    const std::shared_ptr<KPLClassification>& classification() const { return classification_; }
    const std::shared_ptr<ns::OperationQueue>& queue() const { return queue_; }
    bool isDownloading() const { return isDownloading_; }

    // --- Child of the results container ---
    std::shared_ptr<KPLResultsViewController> resultsViewController() const override { return resultsViewController_.lock(); }
    void setResultsViewController(const std::shared_ptr<KPLResultsViewController>& container) override {
        resultsViewController_ = container;
    }
    bool supportsTournamentsPicker() override { return true; }
    void willShowTournamentsPickerAnimated(bool) override {}

    // --- Base screens ---
    bool isDisplayed() override;
    std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem() override;
    void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>&, bool) override {}
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return "Classification"; }
    std::string crashReportScreenName() override { return "Classification"; }

    // --- Loading ---
    std::optional<net::URLRequest> downloadURLRequestForSeason(const std::optional<std::string>& season);
    void willLoadContentsForReason(KPLLoadingContentsReason reason) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadingContentsError(const std::optional<ns::Error>& error) override;
    void beginDecodingXMLData(const ns::Data& data);
    void didDecodeClassification(const std::shared_ptr<KPLClassification>& classification);

    // --- Browsing the rows ---
    bool isFirstItem(const std::shared_ptr<ns::Object>& item) override;
    bool isLastItem(const std::shared_ptr<ns::Object>& item) override;
    std::shared_ptr<ns::Object> itemFollowingItem(const std::shared_ptr<ns::Object>& item) override;
    std::shared_ptr<ns::Object> itemPrecedingItem(const std::shared_ptr<ns::Object>& item) override;

    // --- Rows ---
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void showDetailsOfClassificationRow(const std::shared_ptr<KPLClassificationRow>& row, int position);

    // --- The screen's life ---
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

private:
    void cancelDownloadAndDecoding_();
    void teamIconUpdated_(const std::shared_ptr<KPLTeam>& team);
    long indexOfItem_(const std::shared_ptr<ns::Object>& item) const;
    std::shared_ptr<KPLClassificationViewController> sharedSelf();

    std::shared_ptr<KPLClassification> classification_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    bool isDownloading_ = false;
    std::weak_ptr<KPLResultsViewController> resultsViewController_;
    // Tells the answer and decoding of the request in flight from those of a replaced one.
    std::uint64_t requestGeneration_ = 0;
    ns::ObserverToken teamIconToken_;
};
