// A small JSON reader: enough for the TopoJSON files of the map data. The whole text
// becomes a tree of values; numbers are doubles.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mapgen {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;              // Array
    std::map<std::string, JsonValue> members;  // Object

    // The member of that name, or nullptr (also when this is not an object).
    const JsonValue* Find(std::string_view name) const;
    bool IsArray() const { return kind == Kind::Array; }
    bool IsNumber() const { return kind == Kind::Number; }
};

// Parses the whole text; false, with where and why in `error`, on anything that is not
// one JSON value (nesting deeper than 200 levels is refused too).
bool ParseJson(std::string_view text, JsonValue& out, std::string& error);

}  // namespace mapgen
