/*
 * Decides whether the machine counts as connected, from a forced answer or from kernel state read
 * afresh on each call. Current asks Forced first and falls back to ReadMachine, which tries the
 * routing table and then the interface directory. The forced state is all that is shared between
 * calls, and Force and Forced both take its mutex, so they may run on different threads. Files
 * that cannot be read count as no connection rather than as an error.
 */
#include "services/Reachability.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FileRead.h"

namespace Orvanta::Services {

namespace {

std::mutex& ForcedMutex() {
    static std::mutex m;
    return m;
}

// Empty means that nothing is forced. Callers hold ForcedMutex while they use the reference.
std::optional<NetworkReachability>& ForcedState() {
    static std::optional<NetworkReachability> s;
    return s;
}

// The first `most` words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line, size_t most) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (words.size() < most) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole word of hexadecimal digits (at most 16) as a number.
bool Hex(std::string_view word, unsigned long* value) {
    // Sixteen digits fill 64 bits. The end check below refuses a word with a tail: "00G1" stops at
    // the G and fails, while "0003" gives 3.
    if (word.empty() || word.size() > 16) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value, 16);
    return ec == std::errc() && end == word.data() + word.size();
}

// The routing table and an interface's state are a few kilobytes at most.
constexpr size_t kMaxSystemFileBytes = size_t(1) << 20;

// A line of the routing table: "Iface Destination Gateway Flags ..." in hexadecimal. A default route
// has destination 0 and the RTF_UP flag (1).
bool HasDefaultRoute(const std::string& path) {
    const std::optional<std::string> table = engine::ReadRegularFile(path, kMaxSystemFileBytes);
    if (!table) return false;
    std::string_view rest(*table);
    bool header = true;
    // At most 4096 lines are looked at, the header among them, so the work stays bounded.
    for (int n = 0; n < 4096 && !rest.empty(); ++n) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (std::exchange(header, false)) continue;
        const std::vector<std::string_view> cols = Words(line, 4);
        if (cols.size() < 4 || cols[0] == "lo") continue;
        unsigned long dest = 0, fl = 0;
        if (!Hex(cols[1], &dest) || !Hex(cols[3], &fl)) continue;
        // With destination 00000000 and flags 0003, 3 & 1 is 1 and the route counts; with flags
        // 0002 it would not.
        if (dest == 0 && (fl & 1u)) return true;
    }
    return false;
}

// The error_code overloads keep a missing or unreadable directory from throwing: the loop does not
// run and the answer is false. At most 256 entries are visited.
bool HasInterfaceUp(const std::string& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    int seen = 0;
    for (; !ec && it != end && seen < 256; it.increment(ec), ++seen) {
        std::string name = it->path().filename().string();
        if (name == "lo") continue;
        const std::optional<std::string> state = engine::ReadRegularFile((it->path() / "operstate").string(), kMaxSystemFileBytes);
        if (!state) continue;
        // Taking the first word drops the newline that ends the file, so the comparison with "up"
        // can match.
        const std::vector<std::string_view> word = Words(*state, 1);
        if (!word.empty() && word[0] == "up") return true;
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
    // The interfaces are read only when no default route was found. Neither source tells a carrier
    // link from a local one, so a connection found here is reported as local area network.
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
