#include "services/Reachability.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Orvanta::Services {

namespace {

std::mutex& ForcedMutex() {
    static std::mutex m;
    return m;
}

std::optional<NetworkReachability>& ForcedState() {
    static std::optional<NetworkReachability> s;
    return s;
}

// A line of the routing table: "Iface Destination Gateway Flags ..." in hexadecimal. A default route
// has destination 0 and the RTF_UP flag (1).
bool HasDefaultRoute(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    std::getline(in, line);  // header
    for (int n = 0; n < 4096 && std::getline(in, line); ++n) {
        std::istringstream cols(line);
        std::string iface, destination, gateway, flags;
        if (!(cols >> iface >> destination >> gateway >> flags)) continue;
        if (iface == "lo") continue;
        unsigned long dest = 0, fl = 0;
        try {
            dest = std::stoul(destination, nullptr, 16);
            fl = std::stoul(flags, nullptr, 16);
        } catch (...) {
            continue;
        }
        if (dest == 0 && (fl & 1u)) return true;
    }
    return false;
}

bool HasInterfaceUp(const std::string& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    int seen = 0;
    for (; !ec && it != end && seen < 256; it.increment(ec), ++seen) {
        std::string name = it->path().filename().string();
        if (name == "lo") continue;
        std::ifstream state(it->path() / "operstate");
        std::string word;
        if (state >> word && word == "up") return true;
    }
    return false;
}

}  // namespace

const char* NetworkReachabilityName(NetworkReachability state) {
    switch (state) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

NetworkReachability Reachability::ReadMachine(const std::string& routeTable, const std::string& interfacesDir) {
    if (HasDefaultRoute(routeTable) || HasInterfaceUp(interfacesDir)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

NetworkReachability Reachability::Current() {
    if (auto forced = Forced()) return *forced;
    return ReadMachine();
}

void Reachability::Force(std::optional<NetworkReachability> state) {
    std::lock_guard lock(ForcedMutex());
    ForcedState() = state;
}

std::optional<NetworkReachability> Reachability::Forced() {
    std::lock_guard lock(ForcedMutex());
    return ForcedState();
}

}  // namespace Orvanta::Services
