#pragma once
// Callbacks raised on other threads (service answers, ad callbacks) are posted here and run on the main
// thread at the start of the next frame, in the order they were posted.
#include <functional>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> callback);  // any thread
    static void RunPending();                          // main thread, once per frame
    static size_t PendingCount();
    static bool IsMainThread();
    static void MarkCurrentThreadAsMain();
};

}  // namespace engine
