/*
 * Ties each activity to the lifetime of one shared `Ticket`: its constructor reports the start to
 * the run loop and its destructor the end, so copies of a token count once.
 */
#include "platform/foundation/BackgroundActivity.h"

#include <chrono>

#include "platform/foundation/RunLoop.h"

namespace ns {

struct BackgroundActivity::Ticket {
    explicit Ticket(Deadline at) : deadline(at) { BackgroundActivity::began(deadline); }
    ~Ticket() { BackgroundActivity::ended(deadline); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    // Kept so that the end is reported with the same value as the start.
    const Deadline deadline;
};

BackgroundActivity BackgroundActivity::begin() { return BackgroundActivity(std::make_shared<Ticket>(std::nullopt)); }

BackgroundActivity BackgroundActivity::begin(double deadline) {
    // Written as a negation so that NaN also takes the path without a deadline.
    if (!(deadline > 0)) return begin();
    const auto at = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(deadline));
    return BackgroundActivity(std::make_shared<Ticket>(at));
}

int BackgroundActivity::inFlight() { return RunLoop::instance().activitiesInFlight(); }

void BackgroundActivity::began(Deadline deadline) { RunLoop::instance().activityBegan(deadline); }
void BackgroundActivity::ended(Deadline deadline) { RunLoop::instance().activityEnded(deadline); }

}  // namespace ns
