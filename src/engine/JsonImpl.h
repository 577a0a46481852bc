#pragma once
// Templates behind Json.h: reading members into a record and writing a record out.
// Included by Json.h only.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {
namespace json_detail {

// A visitor that accepts any member; only used to ask whether a type describes its members.
struct AnyVisitor {
    template <class M>
    void operator()(std::string_view, M&) const {}
};

template <class T>
concept Record = std::is_class_v<T> && requires(T& t, AnyVisitor& v) { VisitFields(t, v); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
bool Read(const Json& j, T& out);

template <class I>
bool ReadInteger(const Json& j, I& out) {
    // A JSON integer that does not fit the member (2147483648 for an int) is a wrong value, not a
    // value to wrap or clamp.
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (!std::in_range<I>(v)) return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (!std::in_range<I>(v)) return false;
        out = static_cast<I>(v);
        return true;
    }
    return false;
}

// Members are read into the copy that FillFromJson works on, so an early false leaves the caller's record
// as it was.
template <class R>
bool ReadRecord(const Json& j, R& record) {
    if (!j.is_object()) return false;
    bool ok = true;
    VisitFields(record, [&](std::string_view name, auto& member) {
        if (!ok) return;
        auto it = j.find(name);
        if (it != j.end() && !Read(*it, member)) ok = false;
    });
    return ok;
}

template <class T>
bool Read(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> v{};
        if (!ReadInteger(j, v)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Any JSON number will do for a float member, integers included, as long as it fits.
        if (!j.is_number()) return false;
        double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T items;
        items.reserve(j.size());
        for (const Json& element : j) {
            // Elements start from their own defaults, like a record built from nothing.
            typename T::value_type item{};
            if (!Read(element, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (Record<T>) {
        return ReadRecord(j, out);
    } else {
        static_assert(sizeof(T) == 0, "FillFromJson: unsupported member type (see Json.h)");
        return false;
    }
}

template <class T>
Json Write(const T& value);

template <class R>
Json WriteRecord(const R& record) {
    Json j = Json::object();
    // VisitFields takes a mutable record; the writer only reads through it.
    VisitFields(const_cast<R&>(record), [&](std::string_view name, auto& member) {
        j[std::string(name)] = Write(member);
    });
    return j;
}

Json WriteFloat(float value);
Json WriteDouble(double value);

template <class T>
Json Write(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return Json(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return WriteDouble(static_cast<double>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& item : value) a.push_back(Write(item));
        return a;
    } else if constexpr (Record<T>) {
        return WriteRecord(value);
    } else {
        static_assert(sizeof(T) == 0, "ToJson: unsupported member type (see Json.h)");
        return {};
    }
}

}  // namespace json_detail

template <class T>
bool FillFromJson(const Json& j, T& record) {
    T copy = record;
    if (!json_detail::Read(j, copy)) return false;
    record = std::move(copy);
    return true;
}

template <class T>
bool FillFromJson(std::string_view text, T& record) {
    Json j;
    return ParseJson(text, j) && FillFromJson(j, record);
}

template <class T>
bool FillFromJson(const std::string& text, T& record) {
    return FillFromJson(std::string_view(text), record);
}

template <class T>
bool FillFromJson(const char* text, T& record) {
    return FillFromJson(std::string_view(text), record);
}

template <class T>
Json ToJson(const T& record) {
    return json_detail::Write(record);
}

}  // namespace engine
