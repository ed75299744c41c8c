#pragma once

// Host classes and functions are seen from the module and the host alike; with the
// module built with hidden visibility they must be marked so that their type
// information and entry points are shared across the dlopen boundary.
#define TESSEL_API __attribute__((visibility("default")))
