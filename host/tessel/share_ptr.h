#pragma once

#include <memory>

namespace tessel {

// The host's reference-counted pointer: one counter block shared by every copy; the
// last release deletes the object. Host objects and services cross the module
// boundary this way.
template <class T>
using share_ptr = std::shared_ptr<T>;

// Run-time checked conversion that shares the reference count; null when the object
// is not a U.
template <class U, class T>
share_ptr<U> dynamic_share_cast(const share_ptr<T>& p) noexcept
{
    return std::dynamic_pointer_cast<U>(p);
}

} // namespace tessel
