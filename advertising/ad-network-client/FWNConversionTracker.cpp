/*
 * Builds the install report's address, sends it over one connection at a time, and keeps a record
 * of the conversion in a file. The public entry asks `shouldTrackConversion` first, which is
 * constantly false here. In the request code, the response's status decides the outcome, while the
 * end of loading only releases the connection and the background task. Connection callbacks
 * compare their sender with the stored connection, so events of a replaced one are ignored.
 */
#include "advertising/ad-network-client/FWNConversionTracker.h"

#include <cstdio>

#include "advertising/ad-network-client/FWNConfiguration.h"
#include "advertising/ad-network-client/FWNUtilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/net/URLResponse.h"
#include "platform/ui/Device.h"

// The tracker has to be owned by a shared_ptr, because the request code takes shared and weak
// references to itself.
std::shared_ptr<FWNConversionTracker> FWNConversionTracker::sharedInstance() {
    // Kept for the whole process, across test environments too.
    static const std::shared_ptr<FWNConversionTracker> tracker = std::make_shared<FWNConversionTracker>();
    return tracker;
}

// The answer is the decision alone and says nothing about how a request ended.
bool FWNConversionTracker::trackConversionIfNeeded() {
    auto tracker = sharedInstance();
    bool should = tracker->shouldTrackConversion();
    if (should) tracker->trackConversion();
    return should;
}

void FWNConversionTracker::setDelegate(std::weak_ptr<FWNConversionTrackerDelegate> delegate) {
    sharedInstance()->delegate_ = std::move(delegate);
}

// Gives nullopt when there is no Documents directory; loading then answers null and saving answers
// false, so callers may pass the result on unchecked.
std::optional<std::string> FWNConversionTracker::fwnprivate_storagePath_() {
    std::string documents = ns::FileManager::defaultManager()->documentsDirectory();
    if (documents.empty()) return std::nullopt;
    return documents + "/" + kRecordFileName;
}

std::shared_ptr<FWNTrackedConversion> FWNConversionTracker::fwnprivate_loadTrackedConversionAtPath_(
    const std::optional<std::string>& path) {
    if (!path) return nullptr;
    // Registered here and in the save, since either may be the first to run and the archive refers
    // to the class by name.
    FWNTrackedConversion::registerClass();
    auto object = ns::KeyedUnarchiver::unarchiveObjectWithFile(*path);
    // An archive that holds an object of another class counts as no record.
    return object ? std::dynamic_pointer_cast<FWNTrackedConversion>(*object) : nullptr;
}

namespace {

// GCC 12 wrongly reports the variant inside the temporary ns::Value as maybe uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
bool archive(const std::shared_ptr<ns::Object>& object, const std::string& path) {
    return ns::KeyedArchiver::archiveRootObject(ns::Value(object), path).ok();
}
#pragma GCC diagnostic pop

}  // namespace

bool FWNConversionTracker::fwnprivate_saveTrackedConversion_(const std::shared_ptr<FWNTrackedConversion>& conversion,
                                                             const std::optional<std::string>& path) {
    if (!conversion || !path) return false;
    FWNTrackedConversion::registerClass();
    auto slash = path->rfind('/');
    // Only a path with a parent below the root needs its directory made: "/a/b" makes "/a", while
    // "/b" (slash at 0) and "b" (no slash) skip this.
    if (slash != std::string::npos && slash > 0) {
        if (!ns::FileManager::defaultManager()->createHomeDirectoryAtPath(path->substr(0, slash))) return false;
    }
    return archive(conversion, *path);
}

std::string FWNConversionTracker::fwnprivate_webServiceURLWithUDID_(const std::string& UDID, const ns::Date& date,
                                                                    const std::string& bundleIdentifier) {
    char timestamp[32];
    // Whole seconds, rounded, with no fraction or exponent: 1700000000.6 becomes "1700000001".
    std::snprintf(timestamp, sizeof timestamp, "%.0f", date.timeIntervalSince1970());
    return std::string(FWNConfiguration::k4WnetInstallTrackingURL) + "?BIDapp=" + FWNUtilities::URLEncodeString(bundleIdentifier) +
           "&IDphone=" + UDID + "&Timestamp=" + timestamp;
}

net::URLRequest FWNConversionTracker::fwnprivate_webServiceURLRequestWithUDID_(const std::string& UDID, const ns::Date& date,
                                                                               const std::string& bundleIdentifier) {
    auto url = ns::URL::withString(fwnprivate_webServiceURLWithUDID_(UDID, date, bundleIdentifier));
    // An address that cannot be parsed falls back to the bare tracking page, without parameters.
    // The second dereference relies on that constant being a valid URL.
    return net::URLRequest(url ? *url : *ns::URL::withString(FWNConfiguration::k4WnetInstallTrackingURL));
}

void FWNConversionTracker::fwnprivate_callWebServiceWithUDID_(const std::string& UDID, const ns::Date& date,
                                                              const std::string& bundleIdentifier) {
    auto request = fwnprivate_webServiceURLRequestWithUDID_(UDID, date, bundleIdentifier);
    if (ui::Device::currentDevice()->isMultitaskingSupported()) {
        // The handler holds the tracker weakly, so a pending background task does not keep it
        // alive. On expiry it ends the task but leaves the connection as it is.
        std::weak_ptr<FWNConversionTracker> weak = sharedAs<FWNConversionTracker>();
        fwnprivate_webServiceTask_ = ui::Application::sharedApplication()->beginBackgroundTask([weak] {
            if (auto self = weak.lock()) self->endBackgroundTask();
        });
    }
    // The earlier connection is cancelled before its pointer is replaced, which keeps at most one
    // report under way.
    if (fwnprivate_connection_) fwnprivate_connection_->cancel();
    fwnprivate_connection_ = net::URLConnection::connectionWithRequest(request, weakAs<FWNConversionTracker>());
}

// May be called repeatedly: expiry and the end of the connection can both come here, and the
// second call finds the identifier already invalid. It also does nothing where multitasking is
// unsupported and no task was begun.
void FWNConversionTracker::endBackgroundTask() {
    if (fwnprivate_webServiceTask_ == ui::kBackgroundTaskInvalid) return;
    ui::Application::sharedApplication()->endBackgroundTask(fwnprivate_webServiceTask_);
    fwnprivate_webServiceTask_ = ui::kBackgroundTaskInvalid;
}

void FWNConversionTracker::connectionDidReceiveResponse(net::URLConnection& connection,
                                                        const std::shared_ptr<const net::URLResponse>& response) {
    if (&connection != fwnprivate_connection_.get()) return;
    auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(response);
    if (!http) return;
    // 200 is the one status taken as success. 400 to 599 fail without an error object, and others,
    // such as 204, notify nobody.
    if (http->statusCode() == 200) fwnprivate_webServiceCallSucceeded_();
    else if (http->statusCode() >= 400 && http->statusCode() <= 599) fwnprivate_webServiceCallFailedWithError_(std::nullopt);
}

void FWNConversionTracker::connectionDidFinishLoading(net::URLConnection& connection) {
    if (&connection != fwnprivate_connection_.get()) return;
    // This may drop the last reference to `connection`, so the parameter must not be used below.
    fwnprivate_connection_.reset();
    endBackgroundTask();
}

void FWNConversionTracker::connectionDidFailWithError(net::URLConnection& connection, const ns::Error& error) {
    if (&connection != fwnprivate_connection_.get()) return;
    fwnprivate_webServiceCallFailedWithError_(error);
    fwnprivate_connection_.reset();
    endBackgroundTask();
}

void FWNConversionTracker::fwnprivate_webServiceCallSucceeded_() {
    // The path is computed once so that the record is written back to the file it was read from.
    auto path = fwnprivate_storagePath_();
    // Only a record that exists is marked: nothing here makes one.
    if (auto record = fwnprivate_loadTrackedConversionAtPath_(path)) {
        record->setCompleted(true);
        fwnprivate_saveTrackedConversion_(record, path);
    }
    // The delegate is told even when no record was found or the save failed.
    if (auto delegate = delegate_.lock()) delegate->conversionTrackerDidFinish(*this);
}

// A nullopt `error` means the server answered with a failing status; a value comes from the
// connection itself. The record file is left untouched.
void FWNConversionTracker::fwnprivate_webServiceCallFailedWithError_(const std::optional<ns::Error>& error) {
    if (auto delegate = delegate_.lock()) delegate->conversionTrackerDidFailWithError(*this, error);
}
