#pragma once
// FWNConversionTracker: the 4Wnet client's install-conversion tracker, one per process. It could
// report once to the 4Wnet network that the application was installed and keep the outcome in the
// Documents file "FWNConversionTrackerLatestTrackedConversion___________"; in this application it
// is switched off: `trackConversionIfNeeded` answers NO and nothing is sent or written. The parts
// that would run (the request, the record file) are kept, unused.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "advertising/ad-network-client/FWNTrackedConversion.h"
#include "platform/foundation/Object.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Application.h"

class FWNConversionTracker;

class FWNConversionTrackerDelegate {
public:
    virtual ~FWNConversionTrackerDelegate() = default;
    virtual void conversionTrackerDidFinish(FWNConversionTracker&) {}
    virtual void conversionTrackerDidFailWithError(FWNConversionTracker&, const std::optional<ns::Error>&) {}
};

class FWNConversionTracker : public ns::Object, public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(FWNConversionTracker)
    static constexpr const char* kRecordFileName = "FWNConversionTrackerLatestTrackedConversion___________";

    // The tracker, made on first use and kept for the life of the process.
    static std::shared_ptr<FWNConversionTracker> sharedInstance();
    // Tracks when the tracker says so; answers whether it did (never, here).
    static bool trackConversionIfNeeded();
    static void setDelegate(std::weak_ptr<FWNConversionTrackerDelegate> delegate);

    bool shouldTrackConversion() const { return false; }
    void trackConversion() {}
    std::shared_ptr<FWNConversionTrackerDelegate> delegate() const { return delegate_.lock(); }

    // --- The dormant parts
    static std::optional<std::string> fwnprivate_storagePath_();
    static std::shared_ptr<FWNTrackedConversion> fwnprivate_loadTrackedConversionAtPath_(const std::optional<std::string>& path);
    static bool fwnprivate_saveTrackedConversion_(const std::shared_ptr<FWNTrackedConversion>& conversion,
                                                  const std::optional<std::string>& path);
    static std::string fwnprivate_webServiceURLWithUDID_(const std::string& UDID, const ns::Date& date,
                                                         const std::string& bundleIdentifier);
    static net::URLRequest fwnprivate_webServiceURLRequestWithUDID_(const std::string& UDID, const ns::Date& date,
                                                                    const std::string& bundleIdentifier);
    void fwnprivate_callWebServiceWithUDID_(const std::string& UDID, const ns::Date& date, const std::string& bundleIdentifier);

    void connectionDidReceiveResponse(net::URLConnection&, const std::shared_ptr<const net::URLResponse>& response) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override;

private:
    void fwnprivate_webServiceCallSucceeded_();
    void fwnprivate_webServiceCallFailedWithError_(const std::optional<ns::Error>& error);
    void endBackgroundTask();

    std::shared_ptr<net::URLConnection> fwnprivate_connection_;
    std::weak_ptr<FWNConversionTrackerDelegate> delegate_;
    ui::BackgroundTaskIdentifier fwnprivate_webServiceTask_ = ui::kBackgroundTaskInvalid;
};
