#pragma once
// The save hook: asks every component to write its state (OnSavePreferences) and flushes the
// preferences to storage at each scene change, when the app goes to the background or its window loses
// the focus, and when it quits. One flush per frame at most: a window that is minimised both loses the
// focus and pauses, and saves once.
#include "engine/Event.h"
#include "framework/Singleton.h"

namespace engine {
class World;
}

namespace Orvanta {

class DataSaver : public Singleton<DataSaver> {
public:
    // Raised before each save, so that components can write their state.
    static inline engine::Event<> OnSavePreferences;

    // Raises OnSavePreferences, flushes the preferences and logs it. Returns whether the flush worked.
    bool Save(const char* why);
    int saves() const { return saves_; }

    // Makes sure a saver exists for the rest of the run, on its own persistent object.
    static DataSaver* Install(engine::World& world);

    int ExecutionOrder() const override { return -490; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscriptions subs_;
    int64_t lastSaveFrame_ = -1;
    int saves_ = 0;
};

}  // namespace Orvanta
