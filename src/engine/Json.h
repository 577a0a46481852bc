#pragma once
// JSON helpers over nlohmann-json.
// FillFromJson reads a record that was built with its defaults: members present overwrite, members absent
// keep their default, unknown members are ignored. A text that is not JSON, a member of the wrong type or
// an integer outside the 32-bit range makes the whole text unreadable (the record is left untouched).
//
// A record describes its members once:
//   struct Settings { int count = 3; std::string name = "x"; std::vector<int> list; };
//   template <class V> void VisitFields(Settings& s, V&& v) { v("count", s.count); v("name", s.name); v("list", s.list); }
// Supported member types: bool, int, int64_t, float, double, std::string, nested records with VisitFields,
// and std::vector of any of these.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

// Parses without throwing; false for anything that is not JSON.
bool ParseJson(std::string_view text, Json& out);

template <class T>
bool FillFromJson(const Json& j, T& record);
template <class T>
bool FillFromJson(std::string_view text, T& record);
template <class T>
Json ToJson(const T& record);

}  // namespace engine

#include "engine/JsonImpl.h"
