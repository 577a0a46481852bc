#pragma once
// The ads debug overlay (the "AdsManagerDebugger" object, created by AdsManager::ShowDebugger()): the
// product's name and version, then every line the ads manager logs, stamped with the time since start
// (".hh:mm:ss") and coloured by the format it concerns; above them the phase, the manager's status and,
// for every format in use, the network that serves it with its request (?) and showing (!) flags.
// The callback lines name the network that reported them, so the overlay shows who served each ad.
// Repeats of the same line are counted ("x3") instead of pushing the others out.
#include <array>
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
    // The colour tag of each context, indexed by AdFormat + 1.
    static constexpr std::array<const char*, 7> textColors{"<color=white>",   "<color=#00FFFF>", "<color=#00FF00>",
                                                           "<color=yellow>",  "<color=#FF7F00>", "<color=#FF80FF>",
                                                           "<color=pink>"};
    static engine::GameObject* Create(engine::World& world, AdsManager* manager);

    // One printed line: the white time stamp, then the line in its context's colour.
    static std::string FormatLine(const std::string& text, AdFormat context, double secondsSinceStart);
    // ".hh:mm:ss" (hours of the day part).
    static std::string TimeText(double secondsSinceStart);

    void DebugPrint(const std::string& text, bool eraseFirst = false);
    void ClearDebug();

    struct Line {
        std::string text;  // as printed
        AdFormat context;
        std::string raw;   // the logged line
        int repeats = 1;
    };
    const std::deque<Line>& lines() const { return lines_; }
    // The whole text of the log (what the overlay shows below its status).
    std::string LogText() const;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Add(const std::string& text, AdFormat context);
    engine::Text* status_ = nullptr;
    engine::Text* m_debugTexts = nullptr;
    std::string header_;  // the product and its version, above the lines that scroll
    std::deque<Line> lines_;
    engine::SubscriptionId logId_ = 0;
    bool dirty_ = true;
};

}  // namespace Orvanta
