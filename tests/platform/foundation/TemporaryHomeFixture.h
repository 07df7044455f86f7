#pragma once
// Test support for the persistence tests: a fresh home folder per test (removed afterwards), with
// the shared instances reset on both sides and an optional manual clock; and a tiny writer of
// binary property lists, to craft structures our own writers refuse to produce (deep nesting,
// cycles, long chains of object references).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Value.h"

namespace kpltest {

class TemporaryHomeTest : public ::testing::Test {
protected:
    // 1 May 2013 10:00:00 UTC, as seconds since 2001.
    static constexpr double kNow = 389095200;

    TemporaryHomeTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kpl-persist-XXXXXX").string();
        home = ::mkdtemp(pattern.data());
        ns::resetSharedInstances();
        ns::FileManager::defaultManager()->setHomeDirectory(home);
        ns::Clock::install(clock);
    }
    ~TemporaryHomeTest() override {
        ns::Clock::install(nullptr);
        ns::resetSharedInstances();
        ns::FileManager::defaultManager()->setHomeDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    std::string path(const std::string& relative) const { return home + "/" + relative; }

    // Every entry of a folder, hidden ones included.
    static std::vector<std::string> allEntries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string home;
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(kNow);
};

inline ns::Data bytes(std::string_view text) { return ns::Data(text.begin(), text.end()); }

// Objects are added in order and referred to by index; `data(top)` lays out header, objects,
// offset table (4-byte offsets) and trailer (4-byte references).
class BinaryPlistBuilder {
public:
    using Ref = std::uint32_t;

    Ref string(std::string_view ascii) { return add(withCount(0x50, ascii.size()) + std::string(ascii)); }
    Ref integer(std::uint8_t value) { return add(std::string{'\x10', static_cast<char>(value)}); }
    Ref realValue(double value, std::uint8_t marker = 0x23) {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        std::string object(1, static_cast<char>(marker));
        for (int shift = 56; shift >= 0; shift -= 8) object.push_back(static_cast<char>((bits >> shift) & 0xFF));
        return add(object);
    }
    Ref date(double seconds) { return realValue(seconds, 0x33); }
    Ref uid(std::uint8_t value) { return add(std::string{'\x80', static_cast<char>(value)}); }
    Ref uid32(std::uint32_t value) { return add(std::string{'\x83'} + be32(value)); }
    // Containers may refer to objects added later (their index must be reserved with `reserve`).
    Ref array(const std::vector<Ref>& items) {
        std::string object = withCount(0xA0, items.size());
        for (Ref item : items) object += be32(item);
        return add(object);
    }
    Ref dict(const std::vector<std::pair<Ref, Ref>>& entries) {
        std::string object = withCount(0xD0, entries.size());
        for (const auto& entry : entries) object += be32(entry.first);
        for (const auto& entry : entries) object += be32(entry.second);
        return add(object);
    }
    Ref next() const { return static_cast<Ref>(objects_.size()); }

    ns::Data data(Ref top) const {
        std::string out = "bplist00";
        std::vector<std::uint32_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(static_cast<std::uint32_t>(out.size()));
            out += object;
        }
        const std::uint64_t table = out.size();
        for (std::uint32_t offset : offsets) out += be32(offset);
        out += std::string(6, '\0');
        out.push_back(4);
        out.push_back(4);
        out += be64(objects_.size()) + be64(top) + be64(table);
        return ns::Data(out.begin(), out.end());
    }

private:
    Ref add(std::string object) {
        objects_.push_back(std::move(object));
        return static_cast<Ref>(objects_.size() - 1);
    }
    static std::string be32(std::uint32_t v) {
        return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                static_cast<char>(v)};
    }
    static std::string be64(std::uint64_t v) {
        return be32(static_cast<std::uint32_t>(v >> 32)) + be32(static_cast<std::uint32_t>(v));
    }
    static std::string withCount(std::uint8_t marker, std::size_t count) {
        if (count < 15) return std::string(1, static_cast<char>(marker | count));
        return std::string(1, static_cast<char>(marker | 0x0F)) + "\x12" + be32(static_cast<std::uint32_t>(count));
    }

    std::vector<std::string> objects_;
};

}  // namespace kpltest
