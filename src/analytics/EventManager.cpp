/*
 * Sends each analytics event to the services that are switched on and then to local listeners. The
 * switches are read afresh for each event, so a change applies from the next one. Parameters are
 * converted to the service's own type once and shared by both back ends, while listeners get the
 * originals.
 */
#include "analytics/EventManager.h"

#include "analytics/FirebaseManager.h"
#include "engine/Format.h"
#include "services/AttributionBackend.h"

namespace Orvanta {

namespace {

struct Switches {
    bool firebase = true, singular = true;
};

// Without an instance the defaults of Switches apply, so events sent before the manager exists go
// to both services.
Switches Current() {
    if (EventManager* m = EventManager::Instance()) return {m->sendFirebase, m->sendSingular};
    return {};
}

}  // namespace

std::string EventManager::Parameter::TextValue() const {
    switch (type) {
        case Type::Text: return std::get<std::string>(eventValue);
        case Type::Float: return engine::FloatToString(std::get<double>(eventValue));
        case Type::Integer: return std::to_string(std::get<int64_t>(eventValue));
    }
    return {};
}

EventManager::Parameter::operator Services::AnalyticsParameter() const {
    Services::AnalyticsParameter p;
    p.name = eventName;
    // The visit copies whichever alternative is held, so an integer stays an integer and does not
    // become text or a float.
    std::visit([&p](const auto& v) { p.value = v; }, eventValue);
    return p;
}

engine::Event<const std::string&, const std::vector<EventManager::Parameter>&>& EventManager::OnSent() {
    // Created on first use and not tied to an instance, so listeners can subscribe before any
    // EventManager exists.
    static engine::Event<const std::string&, const std::vector<Parameter>&> ev;
    return ev;
}

void EventManager::SetLogFileName(const std::string& name) {
    Services::AnalyticsBackend::journal().SetFileName(name);
    // The attribution journal keeps its fixed file name whatever name is given; only an empty name
    // is passed on to it.
    Services::AttributionBackend::journal().SetFileName(name.empty() ? "" : "attribution.jsonl");
}

void EventManager::Send(const std::string& eventName, const std::vector<Parameter>& parameters) {
    const Switches on = Current();
    // With both switches off the conversion is skipped, but listeners are still called.
    if (on.firebase || on.singular) {
        std::vector<Services::AnalyticsParameter> converted;
        converted.reserve(parameters.size());
        for (const Parameter& p : parameters) converted.push_back(static_cast<Services::AnalyticsParameter>(p));
        if (on.firebase && on.singular) {
            FirebaseManager::Route(eventName, converted);
            // The list is copied for the first service and moved into the second. The move has to
            // stay last, because converted must not be read after it.
            Services::AttributionBackend::Event(eventName, std::move(converted));
        } else if (on.firebase) {
            FirebaseManager::Route(eventName, std::move(converted));
        } else {
            Services::AttributionBackend::Event(eventName, std::move(converted));
        }
    }
    // Raised after the services have been called, and whatever the switches say.
    OnSent().Invoke(eventName, parameters);
}

void EventManager::Send(const std::string& eventName) {
    const Switches on = Current();
    // Passes nullopt, meaning no parameter list at all, whereas the other overload passes a list
    // even when it is empty.
    if (on.firebase) FirebaseManager::Route(eventName, std::nullopt);
    if (on.singular) Services::AttributionBackend::Event(eventName);
    OnSent().Invoke(eventName, {});
}

void EventManager::Send(const std::string& eventName, const std::string& parameterName,
                        const std::string& parameterValue) {
    Send(eventName, std::vector<Parameter>{Parameter(parameterName, parameterValue)});
}

}  // namespace Orvanta
