#pragma once
// String values in the app's Android shared preferences, through the plug-in's two static calls.
#include <string>

#include "services/SharedPreferencesBridge.h"

namespace Orvanta {

class AndroidNativeSharedPreferences {
public:
    static std::string GetSharedPreference(const std::string& key, const std::string& defaultValue) {
        return Services::AndroidSharedPreferencesBridge::getString(key, defaultValue);
    }
    static void SetSharedPreference(const std::string& key, const std::string& value) {
        Services::AndroidSharedPreferencesBridge::saveString(key, value);
    }
};

}  // namespace Orvanta
