#include "platform/foundation/BackgroundActivity.h"

#include "platform/foundation/RunLoop.h"

namespace ns {

struct BackgroundActivity::Ticket {
    Ticket() { BackgroundActivity::began(); }
    ~Ticket() { BackgroundActivity::ended(); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
};

BackgroundActivity BackgroundActivity::begin() { return BackgroundActivity(std::make_shared<Ticket>()); }

int BackgroundActivity::inFlight() { return RunLoop::instance().activitiesInFlight(); }

void BackgroundActivity::began() { RunLoop::instance().activityBegan(); }
void BackgroundActivity::ended() { RunLoop::instance().activityEnded(); }

}  // namespace ns
