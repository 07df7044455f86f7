#pragma once
// svc::AnalyticsClient: the analytics service's client, as the application uses it: sessions
// started with an application key and secret (optionally for a URL that opened the application),
// restarted and ended with the life cycle, named events with string attributes, event batching and a
// minimum session duration.
//
// Keeps: sessions, events with attributes, batching and the minimum duration, with these rules: a
// session start while a session runs continues that session; a restart ends the running session
// (if any) and begins a new one; an end with no session does nothing; an event without a name is
// ignored; events outside a session are kept too. A session shorter than the minimum duration is
// not counted as a session (its lines stay: nothing the application sent is lost). With batching
// on, lines wait in memory until the session ends, a batch of kBatchSize lines is ready or `flush`
// is called; with batching off each line is written at once.
// Differs: nothing is sent anywhere. The recent calls are recorded (`calls`, for tests) and what would have
// been sent is appended as JSON lines to `<home>/Library/Analytics/events.jsonl` for a person to read
// (the secret is never written); past kLogMaximumSize bytes its oldest lines are dropped, so a
// long-lived installation keeps the recent events only. Time comes from ns::Clock.
// Left out: user properties, page views, location, crash capture, the network upload.
// Thread-safe. One shared client per process (`sharedClient`, reset with the shared instances).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/services/JSONLinesFile.h"

namespace svc {

class AnalyticsClient {
public:
    using Attributes = std::map<std::string, std::string>;
    static constexpr std::size_t kBatchSize = 20;
    // In the home's Library folder.
    static constexpr const char* kLogLibraryPath = "Analytics/events.jsonl";
    static constexpr std::uint64_t kLogMaximumSize = 1024 * 1024;
    // How many of the latest calls `calls` keeps: a long run holds a bounded record.
    static constexpr std::size_t kRecordedCalls = 1000;

    struct Call {
        enum class Kind { StartSession, RestartSession, EndSession, LogEvent };
        Kind kind;
        ns::Date time;
        std::string apiKey;                   // session calls
        std::optional<std::string> url;       // a start for an opened URL
        std::string name;                     // events
        std::optional<Attributes> attributes;  // events; nil when none were given
    };

    // Lines still waiting in the batch when the client is destroyed are lost: end the session or
    // `flush` before the process ends.
    AnalyticsClient();
    static std::shared_ptr<AnalyticsClient> sharedClient();

    void setEventBatchingEnabled(bool enabled);
    bool isEventBatchingEnabled() const;
    // Seconds; sessions shorter than this are not counted. Default 10.
    void setMinimumSessionDuration(double seconds);
    double minimumSessionDuration() const;

    void startSession(const std::string& apiKey, const std::string& secret);
    void startSession(const std::string& apiKey, const std::string& secret, const ns::URL& openedURL);
    void restartSession(const std::string& apiKey, const std::string& secret);
    void endSession();
    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const Attributes& attributes);
    // Writes the lines waiting in the batch; false when the write failed (they stay waiting).
    bool flush();

    // The latest calls (at most kRecordedCalls) in order, as they came.
    std::vector<Call> calls() const;
    bool isSessionRunning() const;
    // Sessions ended that lasted at least the minimum duration.
    int countedSessionCount() const;
    // Lines waiting in the batch.
    std::size_t pendingLineCount() const;
    std::string logPath() const { return log_.path(); }

private:
    void start(const std::string& apiKey, const std::optional<ns::URL>& url, Call::Kind kind);
    void endRunningSession(ns::Date now);
    void event(const std::string& name, const std::optional<Attributes>& attributes);
    void record(Call call);
    void addLine(ns::Value::Dictionary line, bool forceWrite);
    bool writePending();

    JSONLinesFile log_{ns::FileManager::HomeFolder::Library, kLogLibraryPath, kLogMaximumSize};
    mutable std::mutex mutex_;
    bool batching_ = false;
    double minimumSessionDuration_ = 10;
    std::deque<Call> calls_;
    std::optional<std::int64_t> session_;  // number of the running session
    std::int64_t sessionsStarted_ = 0;
    ns::Date sessionStart_;
    int counted_ = 0;
    std::vector<ns::Value> pending_;
};

}  // namespace svc
