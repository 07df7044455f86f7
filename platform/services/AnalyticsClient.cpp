/*
 * Turns session and event calls into JSON lines and appends them to a log file. Each public call
 * takes the mutex, records itself in a bounded history, updates the session state and hands its
 * line to addLine, which either keeps it pending or writes the whole batch. The private helpers
 * expect the mutex to be held already: it isn't recursive, so they must not lock it or call a
 * public method that does.
 */
#include "platform/services/AnalyticsClient.h"

#include <cmath>
#include <ctime>

#include "platform/foundation/SharedInstance.h"

namespace svc {
namespace {

ns::SharedInstance<AnalyticsClient> gClient;

// "2013-10-20T12:00:00Z": readable, and the same whatever the zone of the machine.
std::string timestamp(ns::Date date) {
    // Rounds down before 1970 as well: -0.5 becomes -1, where a plain cast would give 0.
    const double seconds = std::floor(date.timeIntervalSince1970());
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!std::isfinite(seconds) || !gmtime_r(&time, &parts)) return "";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

AnalyticsClient::AnalyticsClient() = default;

std::shared_ptr<AnalyticsClient> AnalyticsClient::sharedClient() { return gClient.get(); }

void AnalyticsClient::setEventBatchingEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    batching_ = enabled;
    // Lines gathered while batching was on go out now instead of waiting for the next line.
    if (!batching_) writePending();
}

bool AnalyticsClient::isEventBatchingEnabled() const {
    std::lock_guard lock(mutex_);
    return batching_;
}

void AnalyticsClient::setMinimumSessionDuration(double seconds) {
    std::lock_guard lock(mutex_);
    // NaN, infinity, zero and negative values all become 0, under which even a session of no
    // length is counted.
    minimumSessionDuration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

double AnalyticsClient::minimumSessionDuration() const {
    std::lock_guard lock(mutex_);
    return minimumSessionDuration_;
}

void AnalyticsClient::startSession(const std::string& apiKey, const std::string& /*secret*/) {
    start(apiKey, std::nullopt, Call::Kind::StartSession);
}

void AnalyticsClient::startSession(const std::string& apiKey, const std::string& /*secret*/, const ns::URL& openedURL) {
    start(apiKey, openedURL, Call::Kind::StartSession);
}

void AnalyticsClient::restartSession(const std::string& apiKey, const std::string& /*secret*/) {
    start(apiKey, std::nullopt, Call::Kind::RestartSession);
}

// Both kinds of start end up here. A restart first ends the running session, so the check after it
// finds none and a new one begins; a plain start during a session leaves the number and start time
// as they are.
void AnalyticsClient::start(const std::string& apiKey, const std::optional<ns::URL>& url, Call::Kind kind) {
    std::lock_guard lock(mutex_);
    const ns::Date now = ns::Date::now();
    Call call{kind, now, apiKey, std::nullopt, "", std::nullopt};
    if (url) call.url = url->absoluteString();
    // Recorded before the session is looked at, so the history also holds starts that open no
    // session. The call is passed as a copy because its url is read again below.
    record(call);

    if (session_ && kind == Call::Kind::RestartSession) endRunningSession(now);
    if (session_) {
        // The running session goes on; only the opening URL is worth a line.
        if (url) {
            addLine({{"type", "openURL"}, {"time", timestamp(now)}, {"session", *session_}, {"url", *call.url}}, false);
        }
        return;
    }
    // Numbers begin at 1 and are not reused by this client: a start followed by a restart logs the
    // end of session 1, then the start of session 2.
    session_ = ++sessionsStarted_;
    sessionStart_ = now;
    ns::Value::Dictionary line{
        {"type", "sessionStart"}, {"time", timestamp(now)}, {"session", *session_}, {"apiKey", apiKey}};
    if (url) line["url"] = *call.url;
    addLine(std::move(line), false);
}

void AnalyticsClient::endSession() {
    std::lock_guard lock(mutex_);
    const ns::Date now = ns::Date::now();
    record({Call::Kind::EndSession, now, "", std::nullopt, "", std::nullopt});
    if (session_) endRunningSession(now);
}

// The caller must make sure a session is running, since its number is read without a check.
void AnalyticsClient::endRunningSession(ns::Date now) {
    const double duration = now.timeIntervalSinceDate(sessionStart_);
    // With the default minimum of 10, a session of 9.9 seconds is not counted and one of exactly
    // 10 is.
    const bool counted = duration >= minimumSessionDuration_;
    if (counted) ++counted_;
    // The forced write takes every pending line along with this one, even when the batch is not
    // full.
    addLine({{"type", "sessionEnd"},
             {"time", timestamp(now)},
             {"session", *session_},
             {"duration", duration},
             {"counted", counted}},
            true);
    // Cleared last, because the line above still needs the session number.
    session_.reset();
}

void AnalyticsClient::logEvent(const std::string& name) { event(name, std::nullopt); }

void AnalyticsClient::logEvent(const std::string& name, const Attributes& attributes) { event(name, attributes); }

void AnalyticsClient::event(const std::string& name, const std::optional<Attributes>& attributes) {
    std::lock_guard lock(mutex_);
    const ns::Date now = ns::Date::now();
    record({Call::Kind::LogEvent, now, "", std::nullopt, name, attributes});
    // An event without a name stays in the recorded calls but adds no line to the log.
    if (name.empty()) return;
    ns::Value::Dictionary line{{"type", "event"}, {"time", timestamp(now)}, {"name", name}};
    // Outside a session the key is still written, with null as its value.
    line["session"] = session_ ? ns::Value(*session_) : ns::Value();
    if (attributes) {
        ns::Value::Dictionary values;
        for (const auto& [key, value] : *attributes) values[key] = value;
        line["attributes"] = std::move(values);
    }
    addLine(std::move(line), false);
}

void AnalyticsClient::record(Call call) {
    calls_.push_back(std::move(call));
    // At the limit of 1000, recording call 1001 drops the first one.
    if (calls_.size() > kRecordedCalls) calls_.pop_front();
}

void AnalyticsClient::addLine(ns::Value::Dictionary line, bool forceWrite) {
    pending_.emplace_back(std::move(line));
    if (!batching_ || forceWrite || pending_.size() >= kBatchSize) writePending();
}

bool AnalyticsClient::writePending() {
    if (pending_.empty()) return true;
    // The batch is cleared only after a successful append. After a failure the lines keep their
    // order and go out with the next write, so the batch can grow beyond kBatchSize in the
    // meantime.
    if (!log_.append(pending_)) return false;
    pending_.clear();
    return true;
}

bool AnalyticsClient::flush() {
    std::lock_guard lock(mutex_);
    return writePending();
}

std::vector<AnalyticsClient::Call> AnalyticsClient::calls() const {
    std::lock_guard lock(mutex_);
    // Copied under the lock, so the caller's list doesn't change as further calls arrive.
    return {calls_.begin(), calls_.end()};
}

bool AnalyticsClient::isSessionRunning() const {
    std::lock_guard lock(mutex_);
    return session_.has_value();
}

int AnalyticsClient::countedSessionCount() const {
    std::lock_guard lock(mutex_);
    return counted_;
}

std::size_t AnalyticsClient::pendingLineCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace svc
