/*
 * Keeps the string values in one map that lives as long as the process, without a lock. Saving a
 * key again overwrites its value.
 */
#include "services/SharedPreferencesBridge.h"

#include <map>

namespace Orvanta::Services {

namespace {
std::map<std::string, std::string>& Values() {
    static std::map<std::string, std::string> values;
    return values;
}
}  // namespace

std::string AndroidSharedPreferencesBridge::getString(const std::string& key, const std::string& defaultValue) {
    // Uses find, not operator[], so that asking for an unknown key does not add it.
    auto it = Values().find(key);
    return it == Values().end() ? defaultValue : it->second;
}

void AndroidSharedPreferencesBridge::saveString(const std::string& key, const std::string& value) {
    Values()[key] = value;
}

void AndroidSharedPreferencesBridge::Reset() { Values().clear(); }

}  // namespace Orvanta::Services
