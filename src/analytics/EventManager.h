#pragma once
// The one entry point of analytics events. Send fans each event out to the two back ends: the
// analytics service through FirebaseManager (which holds events back while its dependency check
// runs; before it exists events go to the service directly) and the attribution service, each as the
// switches sendFirebase and sendSingular of the EventManager instance say (both on when there is no
// instance). Listeners of OnSent see every event as it is sent.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/Event.h"
#include "framework/Singleton.h"
#include "services/AnalyticsBackend.h"

namespace Orvanta {

class EventManager : public Singleton<EventManager> {
public:
    struct Parameter {
        enum class Type { Text, Float, Integer };
        // Named so by the analytics contract: it holds the parameter's name.
        std::string eventName;
        std::variant<std::string, double, int64_t> eventValue;
        Type type;

        Parameter(std::string name, std::string value)
            : eventName(std::move(name)), eventValue(std::move(value)), type(Type::Text) {}
        Parameter(std::string name, const char* value) : Parameter(std::move(name), std::string(value)) {}
        Parameter(std::string name, double value) : eventName(std::move(name)), eventValue(value), type(Type::Float) {}
        Parameter(std::string name, int64_t value) : eventName(std::move(name)), eventValue(value), type(Type::Integer) {}
        Parameter(std::string name, int value) : Parameter(std::move(name), static_cast<int64_t>(value)) {}

        std::string TextValue() const;  // the value as text, whatever its type
        // The analytics service's parameter: same name, same kind of value.
        explicit operator Services::AnalyticsParameter() const;
    };

    bool sendFirebase = true;
    bool sendSingular = true;

    static void Send(const std::string& eventName, const std::vector<Parameter>& parameters);
    static void Send(const std::string& eventName);
    [[deprecated("send a parameter list")]] static void Send(const std::string& eventName,
                                                             const std::string& parameterName,
                                                             const std::string& parameterValue);

    // Every sent event, as it is sent (tests and the debug overlay listen here).
    static engine::Event<const std::string&, const std::vector<Parameter>&>& OnSent();
    // The analytics journal's file name in the data directory ("analytics.jsonl"); empty switches
    // both back ends' journals off.
    static void SetLogFileName(const std::string& name);
};

}  // namespace Orvanta
