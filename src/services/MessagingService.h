#pragma once
// Stand-in for push messaging. The registration token is made once per install (random, 128 bits)
// and kept in "messaging_token" in the data directory; RequestTokenAsync answers on the main thread
// a little later. Deliver() hands a message to the main thread as if it had been pushed; tests and
// the debug tools call it.
#include <functional>
#include <map>
#include <string>

#include "engine/Event.h"

namespace Orvanta::Services {

struct PushMessage {
    std::string from;
    std::map<std::string, std::string> data;
};

class MessagingService {
public:
    static void RequestTokenAsync(std::function<void(const std::string&)> onMainThread);
    // Raised on the main thread for every delivered message.
    static engine::Event<const PushMessage&>& MessageReceived();
    static void Deliver(PushMessage message);  // any thread

    // The directory that keeps the token (default: the engine's data directory at request time).
    static void SetDirectory(const std::string& dir);
    static void Reset();
    static void Shutdown();
};

}  // namespace Orvanta::Services
