#pragma once
// Stand-in for the app's Android plug-in "AndroidSharedPreferencesBridge": string values in the app's
// shared preferences, apart from the engine's own preferences. The desktop has no Android activity:
// the values live in memory for the run. Main thread only.
#include <string>

namespace Orvanta::Services {

class AndroidSharedPreferencesBridge {
public:
    static std::string getString(const std::string& key, const std::string& defaultValue);
    static void saveString(const std::string& key, const std::string& value);
    static void Reset();  // tests
};

}  // namespace Orvanta::Services
