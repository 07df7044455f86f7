#pragma once
// The largest single heap allocation made while a LargestAllocation lives, for the tests that show
// a decoder or reader does not allocate what its input declares or holds (tracked under the
// address sanitizer; 0 elsewhere).
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime calls these hooks on every allocation (its header is not
// installed with every compiler, so the one function used is declared here).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace testing {

class LargestAllocation {
public:
    LargestAllocation() {
#if defined(__SANITIZE_ADDRESS__)
        static const int installed = __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void*, std::size_t size) {
                std::size_t seen = largest().load();
                while (size > seen && !largest().compare_exchange_weak(seen, size)) {
                }
            },
            // The runtime installs nothing without both hooks.
            [](const volatile void*) {});
        (void)installed;
#endif
        largest() = 0;
    }
    std::size_t bytes() const { return largest().load(); }

private:
    static std::atomic<std::size_t>& largest() {
        static std::atomic<std::size_t> value{0};
        return value;
    }
};

}  // namespace testing
