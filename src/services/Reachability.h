#pragma once
// Stand-in for the platform's reachability query: whether a route to the internet exists (not whether
// a server answers). On a desktop that is the machine's own state: a default route in the kernel's
// routing table, or else a network interface that is up and is not the loopback. The answer can be
// forced for the whole run (the --offline option, the services fault switch, tests).
// Cheap enough to ask on the main thread at every poll (two small reads from /proc and /sys).
#include <optional>
#include <string>

namespace Orvanta::Services {

// The platform's values.
enum class NetworkReachability : int {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

const char* NetworkReachabilityName(NetworkReachability state);

class Reachability {
public:
    // The forced state when one is set, else the machine's.
    static NetworkReachability Current();
    // The machine's state from a routing table in /proc/net/route's format and a directory laid out
    // like /sys/class/net (tests pass their own files).
    static NetworkReachability ReadMachine(const std::string& routeTable = "/proc/net/route",
                                           const std::string& interfacesDir = "/sys/class/net");
    // nullopt: answer from the machine again.
    static void Force(std::optional<NetworkReachability> state);
    static std::optional<NetworkReachability> Forced();
};

}  // namespace Orvanta::Services
