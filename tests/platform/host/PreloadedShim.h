#pragma once
// For the end-to-end tests that preload a shim into kpl (LD_PRELOAD) to stand in a file system:
// the shims are made beside the program; the runs inherit the tests' environment.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/SourcePaths.h"

// Sets an environment variable of the tests' process (which the runs inherit) while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The path of the shim of that name ("kpl_without_noreplace_rename.so").
inline std::string shimPath(const std::string& name) {
    return (std::filesystem::path(testing::programPath()).parent_path() / name).string();
}

// Preloads the shims at `paths` into the runs started while it lives.
class ScopedPreload {
public:
    explicit ScopedPreload(const std::string& path) : ScopedPreload(std::vector<std::string>{path}) {}
    explicit ScopedPreload(const std::vector<std::string>& paths)
        // A sanitized program asks its runtime to come first among the libraries; a shim may not.
        : options_("ASAN_OPTIONS", sanitizerOptions()), preload_("LD_PRELOAD", joined(paths)) {}

private:
    static std::string joined(const std::vector<std::string>& paths) {
        std::string list;
        for (const auto& path : paths) list += (list.empty() ? "" : ":") + path;
        return list;
    }
    static std::string sanitizerOptions() {
        const char* asan = ::getenv("ASAN_OPTIONS");
        return std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    }
    ScopedVariable options_;
    ScopedVariable preload_;
};
