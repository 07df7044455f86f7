#pragma once
// KPLAdditions on arrays: element access that answers nil instead of failing on a bad index.
// Works on any std::vector: an array of shared pointers answers a null pointer, one of dynamic
// values a null value, any other kind a std::optional.
#include <cstdint>
#include <vector>

#include "toolkit/utilities/JXK.h"

namespace KPLAdditions {

// The element at `index`; nil for a negative index or one at or past the count.
template <class T>
typename JXKNullable<T>::type safeObjectAtIndex(const std::vector<T>& array, std::int64_t index) {
    return JXK::array(array, index);
}

// The first element; nil for an empty array.
template <class T>
typename JXKNullable<T>::type firstObject(const std::vector<T>& array) {
    return safeObjectAtIndex(array, 0);
}

}  // namespace KPLAdditions
