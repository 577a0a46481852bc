#pragma once
// The ads debug overlay: the manager's latest log lines, coloured by the format they concern, with the
// phase and the request flags of every format above them. Created by AdsManager::ShowDebugger().
#include <deque>
#include <string>

#include "ads/AdsTypes.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
class Text;
class World;
}  // namespace engine

namespace Orvanta {

class AdsManager;

class AdsDebugger : public engine::Component {
public:
    static constexpr size_t MAX_LINES = 14;
    static engine::GameObject* Create(engine::World& world, AdsManager* manager);
    const std::deque<std::pair<std::string, AdFormat>>& lines() const { return lines_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Add(const std::string& text, AdFormat context);
    engine::Text* status_ = nullptr;
    engine::Text* log_ = nullptr;
    std::deque<std::pair<std::string, AdFormat>> lines_;
    engine::SubscriptionId logId_ = 0;
    bool dirty_ = true;
};

}  // namespace Orvanta
