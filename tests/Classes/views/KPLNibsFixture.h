#pragma once
// The fixture of tests that load the application's views from their nibs in the "KP&L" bundle.
#include <memory>
#include <string>

#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"
#include "testing/TestEnvironment.h"

class KPLNibsFixture : public testing::TestEnvironment {
protected:
    void SetUp() override { KPLNibs::registerAll(); }
    // The nib's first object as a T; null when the nib is missing or holds something else.
    template <class T>
    std::shared_ptr<T> load(const std::string& nib) {
        auto n = ui::Nib::nibWithName(nib, "KP&L");
        if (!n) return nullptr;
        auto objects = n->instantiateWithOwner(nullptr);
        return objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
    }
};
