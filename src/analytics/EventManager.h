#pragma once
// The one entry point of analytics events. Every event goes out through Send; what receives it is the
// dispatcher's business: for now each event is appended as one JSON line to "analytics.jsonl" in the
// data directory (name, parameters with their types, UTC time) and shown to any listener of OnSent.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/Event.h"

namespace Orvanta {

class EventManager {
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
    };

    static void Send(const std::string& eventName, const std::vector<Parameter>& parameters);
    static void Send(const std::string& eventName);
    [[deprecated("send a parameter list")]] static void Send(const std::string& eventName,
                                                             const std::string& parameterName,
                                                             const std::string& parameterValue);

    // Every sent event, as it is sent (tests and the debug overlay listen here).
    static engine::Event<const std::string&, const std::vector<Parameter>&>& OnSent();
    // The file name inside the data directory; empty switches the file off.
    static void SetLogFileName(const std::string& name);
};

}  // namespace Orvanta
