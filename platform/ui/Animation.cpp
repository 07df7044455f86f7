/*
 * Tracks animations as sets of touched views, without computing any frames. A run executes its
 * block at once, collects the views reported through noteChange, ends earlier flights that share a
 * view, and leaves a flight that a run loop timer finishes. Everything hangs on one unlocked
 * process-wide state, so calls belong on one thread.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/ui/AnimationInternal.h"

namespace ui::animation {
namespace {

struct Flight {
    std::set<const View*> views;
    std::function<void(bool)> completion;
    bool done = false;
};

struct State {
    std::vector<std::shared_ptr<Flight>> flights;
    // A stack of sets that live in the active run calls; nested blocks push their own, and the
    // last is the innermost.
    std::vector<std::set<const View*>*> building;
    State() {
        // A test that ends with animations in flight must not leave them to the next one.
        ns::registerSharedInstanceReset([this] {
            // Moved out first, so the completions are destroyed, uncalled, after the list is
            // already empty.
            auto dropped = std::move(flights);
            flights.clear();
        });
    }
};

State& state() {
    static State s;
    return s;
}

void finish(const std::shared_ptr<Flight>& flight, bool finished) {
    // A flight can be reached by its timer and by an interruption; the first one wins and the
    // completion runs at most once.
    if (flight->done) return;
    flight->done = true;
    auto& flights = state().flights;
    // The argument must not refer to an element of this list, because the erase shifts elements;
    // callers pass a pointer from a copy or a local.
    flights.erase(std::remove(flights.begin(), flights.end(), flight), flights.end());
    auto completion = std::move(flight->completion);
    if (!completion) return;
    if (finished) {
        completion(true);
    } else {
        // Deferred to the run loop, so an interrupted completion does not run in the middle of the
        // change that interrupted it.
        ns::RunLoop::main().perform([completion = std::move(completion)] { completion(false); });
    }
}

bool intersects(const std::set<const View*>& a, const std::set<const View*>& b) {
    for (const View* v : a) {
        if (b.count(v)) return true;
    }
    return false;
}

}  // namespace

void run(double duration, double delay, AnimationOptions, const std::function<void()>& animations,
         std::function<void(bool)> completion) {
    // Animations made inside this one's block belong to the same change and are not interrupted by it.
    auto earlier = state().flights;
    std::set<const View*> touched;
    state().building.push_back(&touched);
    try {
        if (animations) animations();
    } catch (...) {
        // The set dies with this call, so its pointer must leave the stack before the exception
        // goes on.
        state().building.pop_back();
        throw;
    }
    state().building.pop_back();
    for (auto& f : earlier) {
        if (intersects(f->views, touched)) finish(f, false);
    }
    auto flight = std::make_shared<Flight>();
    flight->views = std::move(touched);
    flight->completion = std::move(completion);
    state().flights.push_back(flight);
    std::weak_ptr<Flight> weak = flight;
    // Negative times count as zero, so 0.3 with a delay of -1 ends after 0.3. The weak pointer
    // makes the timer harmless once the flight has been interrupted or reset.
    ns::RunLoop::main().performAfter(std::max(0.0, duration) + std::max(0.0, delay), [weak] {
        if (auto f = weak.lock()) finish(f, true);
    });
}

void noteChange(const View* view) {
    auto& building = state().building;
    // Changes outside a block are ignored; inside nested blocks only the innermost records the
    // view.
    if (!building.empty()) building.back()->insert(view);
}

void interrupt(const View* view) {
    // A copy, since finish removes flights from the list during the loop.
    auto flights = state().flights;
    for (auto& f : flights) {
        if (f->views.count(view)) finish(f, false);
    }
}

void forgetView(const View* view) {
    // The flight itself stays and completes on time; dropping the address keeps a later view at
    // the same address from matching it.
    for (auto& f : state().flights) f->views.erase(view);
}

int countFor(const View* view) {
    int n = 0;
    for (auto& f : state().flights) n += f->views.count(view) ? 1 : 0;
    return n;
}

int inFlight() { return static_cast<int>(state().flights.size()); }

}  // namespace ui::animation
