#pragma once
#include <cstdint>

namespace Orvanta {

// The start-up state of a network service.
enum class InitializationStatus : int32_t {
    NONE = 0,     // never started
    PASS = 1,     // initialised
    FAIL = 2,     // last attempt failed
    PENDING = 3,  // an attempt is under way
};

const char* InitializationStatusName(InitializationStatus status);

}  // namespace Orvanta
