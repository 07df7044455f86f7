#pragma once
// The fixture of tests that load the application's views from their nibs in the "KP&L" bundle.
#include <memory>
#include <string>

#include "Classes/controllers/live/views/KPLLiveNibs.h"
#include "Classes/controllers/media/views/KPLMediaNibs.h"
#include "Classes/controllers/news/views/KPLNewsNibs.h"
#include "Classes/controllers/results/views/KPLResultsNibs.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"
#include "testing/TestEnvironment.h"

// Every nib of the bundle: the shared ones and each feature's.
inline void registerAllNibs() {
    KPLNibs::registerAll();
    KPLNewsNibs::registerAll();
    KPLMediaNibs::registerAll();
    KPLResultsNibs::registerAll();
    KPLLiveNibs::registerAll();
}

class KPLNibsFixture : public testing::TestEnvironment {
protected:
    void SetUp() override { registerAllNibs(); }
    // The nib's first object as a T; null when the nib is missing or holds something else.
    template <class T>
    std::shared_ptr<T> load(const std::string& nib) {
        auto n = ui::Nib::nibWithName(nib, "KP&L");
        if (!n) return nullptr;
        auto objects = n->instantiateWithOwner(nullptr);
        return objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
    }
};
