#pragma once
// A main bundle of the test's own, in the test environment's home folder: write the property lists
// a test needs ("Sections", "CustomMainContents", a strings table) and the build's parameters;
// the default main bundle and parameters come back at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "testing/TestEnvironment.h"

namespace kpltest {

class MainBundleFixture : public testing::TestEnvironment {
protected:
    MainBundleFixture() {
        // A fresh folder name per test: bundles are cached per folder.
        bundle_ = std::filesystem::path(homeDirectory()) / "Main.app";
        std::filesystem::create_directories(bundle_ / "en.lproj");
        ns::Bundle::setMainBundlePath(bundle_.string());
        setParameters({{"KPLBaseHost", "KPL-Demo.Example"}});
    }
    ~MainBundleFixture() override {
        KPLParameters::setSharedInstance(nullptr);
        ns::Bundle::setMainBundlePath("");
    }

    void setParameters(ns::Value::Dictionary parameters) {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }
    // Writes `value` as an XML property list at `relativePath` inside the bundle.
    void writePlist(const std::string& relativePath, const ns::Value& value) {
        const auto data = ns::PropertyListSerialization::dataWithPropertyList(value, ns::PropertyListFormat::XML);
        ASSERT_TRUE(data.ok());
        writeFile(relativePath, std::string(data->begin(), data->end()));
    }
    void writeFile(const std::string& relativePath, const std::string& bytes) {
        ASSERT_TRUE(ns::FileManager::defaultManager()
                        ->writeAtomically((bundle_ / relativePath).string(), ns::Data(bytes.begin(), bytes.end()))
                        .ok());
    }
    const std::filesystem::path& bundlePath() const { return bundle_; }

private:
    std::filesystem::path bundle_;
};

}  // namespace kpltest
