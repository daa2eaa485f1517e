// A JSON document as build reads it: keys in the file's order, each object
// read in time linear in its size, and a document refused whole, with the
// key path of the fault, when it names a key twice, nests deeper than an
// image ever does, holds a number no double can hold, or has anything after
// its end.
#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace image_tool {

using Json = nlohmann::ordered_json;

// Far deeper than an image's three levels, far short of what would strain
// the stack of anything that walks the value.
constexpr int JSON_DEPTH = 32;

// The document, or nothing with why in error ("channels[2]: nested deeper
// than 32 levels", "parse error at line 2, column 1: ...").
std::optional<Json> read_json(std::string_view text, std::string& error);

// The value as a message quotes it: its JSON text, cut short.
std::string json_excerpt(const Json& value);

}  // namespace image_tool
