#pragma once
// The on-screen log viewer: one page of text per log type (error, assertion, warning, information,
// exception), a button per page, a clear button, and a toggle (an on-screen button, or shaking the
// device when shakeAccelerationToggle > 0). Every line the app logs is appended to its type's page,
// with a line break and SEPARATOR; the page in view scrolls to its end. Lines logged on other threads are
// handed over and shown in the next frame. One viewer: a later one destroys its own object.
#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Button;
class ScrollView;
class Text;
}  // namespace engine

namespace Orvanta {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
constexpr int LOG_TYPE_COUNT = 5;
LogType LogTypeOf(engine::LogLevel level);

class Debugger : public engine::Component {
public:
    LogType startLogType = LogType::Log;
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::GameObject> toggleButtonCanvas;
    engine::Ref<engine::Button> toggleButton;
    float shakeAccelerationToggle = 0;
    engine::Ref<engine::Button> clearButton;
    std::vector<engine::Ref<engine::Button>> buttons;  // one per log type
    std::string SEPARATOR;
    std::vector<engine::Ref<engine::Text>> texts;  // one per log type
    engine::Ref<engine::Text> currentText;
    bool haveToResize = false;

    // The device's acceleration (the desktop has none: tests and a backend may set it).
    static inline engine::Vec3 acceleration{};

    void Toggle();
    void ShowPage(int page);
    void Clear();
    // Adds a line to its page as the log hook does (main thread).
    void Append(LogType type, const std::string& message);
    bool IsShown() const;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Resize();
    int hook_ = -1;
    bool started_ = false;
    std::mutex pendingMutex_;
    std::vector<std::pair<LogType, std::string>> pending_;
};

}  // namespace Orvanta
