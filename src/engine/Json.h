#pragma once
// JSON helpers over nlohmann-json.
// FillFromJson reads a record that was built with its defaults: members present overwrite, members absent
// keep their default, unknown members are ignored. A text that is not JSON, a member of the wrong type
// (null included) or an integer that does not fit its member (2147483648 for an int) makes the whole
// text unreadable: the call returns false and the record is left untouched. Float members accept JSON
// integers; integer members do not accept 3.0. Array members are replaced as a whole, each element
// starting from its own defaults.
//
// A record describes its members once, with a free function found by argument-dependent lookup:
//   struct Settings { int count = 3; std::string name = "x"; std::vector<int> list; };
//   template <class V> void VisitFields(Settings& s, V&& v) { v("count", s.count); v("name", s.name); v("list", s.list); }
// Supported member types: bool, int, int64_t (any integer type, range-checked), float, double,
// std::string, enumerations (as their integer value), nested records with VisitFields,
// and std::vector of any of these.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

// How deep arrays and objects may nest in any text read from outside. Every reader of outside JSON goes
// through ParseJson (or FillFromJson of a text, or Resources::LoadJson, which call it): the depth is
// checked by a linear scan before the parser runs, so no deeply nested text ever reaches code that
// recurses over it (writing it back out, destroying it, reading it into records).
inline constexpr int MAX_JSON_DEPTH = 64;

// Whether arrays and objects in text nest deeper than maxDepth (brackets inside strings do not count).
// Linear, no recursion; says nothing about whether the text is otherwise valid JSON.
bool JsonNestingExceeds(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

// Parses without throwing; false for anything that is not JSON (out is then left as it was). A text nested
// deeper than MAX_JSON_DEPTH is refused with a warning naming `what` (the file or the value it came from).
bool ParseJson(std::string_view text, Json& out, std::string_view what = "JSON text");

// Serialises without throwing: invalid UTF-8 in strings is replaced with U+FFFD instead of failing.
// indent < 0 gives the compact form.
std::string DumpJson(const Json& j, int indent = -1);

template <class T>
bool FillFromJson(const Json& j, T& record);
template <class T>
bool FillFromJson(std::string_view text, T& record);
// Overloads for texts that would otherwise convert to Json and string_view alike.
template <class T>
bool FillFromJson(const std::string& text, T& record);
template <class T>
bool FillFromJson(const char* text, T& record);
// Every member of the record; a float is written with the shortest digits of the float (0.1f -> 0.1).
// NaN and infinities, which JSON cannot hold, are written as 0 so that the rest stays readable.
template <class T>
Json ToJson(const T& record);

}  // namespace engine

#include "engine/JsonImpl.h"
