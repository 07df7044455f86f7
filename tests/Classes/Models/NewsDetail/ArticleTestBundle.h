#pragma once
// A main bundle of its own for article tests: a folder inside the test's home with the property
// lists a test writes ("StopWords", "Parameters"), installed as the main bundle while it lives.
// Shared instances are reset on both ends, so lists read once per process are read from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Value.h"

namespace article_testing {

class TestBundle {
public:
    explicit TestBundle(const std::string& home) : path_(std::filesystem::path(home) / "MainBundle") {
        std::filesystem::create_directories(path_);
        ns::Bundle::setMainBundlePath(path_.string());
        ns::resetSharedInstances();
    }
    ~TestBundle() {
        ns::resetSharedInstances();
        ns::Bundle::setMainBundlePath("");
    }
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void writePropertyList(const std::string& name, const ns::Value& plist) const {
        const ns::Result<ns::Data> data = ns::PropertyListSerialization::dataWithPropertyList(plist, ns::PropertyListFormat::XML);
        ASSERT_TRUE(data.ok());
        writeFile(name + ".plist", std::string(data->begin(), data->end()));
    }
    void writeFile(const std::string& name, const std::string& contents) const {
        std::ofstream(path_ / name, std::ios::binary) << contents;
    }
    // {"original": o, "replacement": r} entries.
    static ns::Value stopWord(const char* original, const char* replacement) {
        return ns::Value(ns::Value::Dictionary{{"original", original}, {"replacement", replacement}});
    }

private:
    std::filesystem::path path_;
};

}  // namespace article_testing
