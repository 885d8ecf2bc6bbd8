/*
 * Reads JSON text into a tree of JsonValue by recursive descent. ParseJson makes a Parser over the
 * text and calls Document, which reads one value and then requires that only whitespace follows.
 * Value looks at the first character and hands off to Object, Array, String, Literal or Number.
 * Object and Array call back into Value one level deeper, up to kMaxDepth. The first Fail records
 * the reason, and Document adds the byte offset where reading stopped. The Parser keeps only a
 * view of the text, so the text must live as long as the Parser does.
 */
#include "tools/mapgen/json.h"

#include <cstdlib>
#include <string>

namespace mapgen {

// std::map::find needs a std::string key here, so the name is copied. The pointer returned points
// into `members` and stays valid only while this value is not changed.
const JsonValue* JsonValue::Find(std::string_view name) const {
    if (kind != Kind::Object) return nullptr;
    const auto it = members.find(std::string(name));
    return it == members.end() ? nullptr : &it->second;
}

namespace {

// The limit bounds the recursion through Value, Array and Object, so deeply nested input cannot
// exhaust the stack.
constexpr int kMaxDepth = 200;

class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    bool Document(JsonValue& out, std::string& error) {
        // Through the comma operator, SkipSpace runs only after Value has succeeded, and then at_
        // must reach the end. When the value itself was good, why_ is still empty, so "1 x"
        // reports "text after the value at byte 2".
        if (!Value(out, 0) || (SkipSpace(), at_ != s_.size())) {
            if (why_.empty()) why_ = "text after the value";
            error = why_ + " at byte " + std::to_string(at_);
            return false;
        }
        return true;
    }

  private:
    // Only the first reason is kept. Nested calls fail before their callers, so the message names
    // the innermost failure.
    bool Fail(const char* why) {
        if (why_.empty()) why_ = why;
        return false;
    }
    void SkipSpace() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
            ++at_;
    }
    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a truncated word such as "tru" fails to match
        // instead of reading past the end.
        if (s_.substr(at_, word.size()) != word) return Fail("unknown word");
        at_ += word.size();
        return true;
    }

    // The depth is counted per nesting level, and the top value is at depth 0. "null" leaves the
    // kind at its default, Null. Any other first character is tried as a number.
    bool Value(JsonValue& v, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        SkipSpace();
        if (at_ >= s_.size()) return Fail("the text ends before a value");
        const char c = s_[at_];
        if (c == '{') return Object(v, depth);
        if (c == '[') return Array(v, depth);
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') return Literal("null");
        return Number(v);
    }

    // The scan collects every character that can belong to a number, and strtod must then use all
    // of them. "1.5e3" gives 1500, but "1-2" stops strtod at '-' and fails with "bad number".
    bool Number(JsonValue& v) {
        const size_t start = at_;
        while (at_ < s_.size() &&
               (std::string_view("+-.eE0123456789").find(s_[at_]) != std::string_view::npos))
            ++at_;
        if (at_ == start) return Fail("not a value");
        const std::string digits(s_.substr(start, at_ - start));
        char* end = nullptr;
        v.number = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size()) return Fail("bad number");
        v.kind = JsonValue::Kind::Number;
        return true;
    }

    // The call starts with at_ on the opening quote and ends with at_ just past the closing quote.
    bool String(std::string& out) {
        ++at_;  // the opening quote
        out.clear();
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as an
            // unterminated string.
            if (at_ >= s_.size()) break;
            const char e = s_[at_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    // Kept as UTF-8 for the basic plane; the map data's names need no more.
                    if (at_ + 4 > s_.size()) return Fail("short \\u escape");
                    const unsigned long code =
                        std::strtoul(std::string(s_.substr(at_, 4)).c_str(), nullptr, 16);
                    at_ += 4;
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xc0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3f));
                    } else {
                        out += static_cast<char>(0xe0 | (code >> 12));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                        out += static_cast<char>(0x80 | (code & 0x3f));
                    }
                    break;
                }
                default:
                    // Any other escaped character stands for itself.
                    out += e;  // \" \\ \/
            }
        }
        return Fail("unterminated string");
    }

    // Each element is added to `items` first and then parsed in place. A trailing comma, as in
    // "[1,]", reaches Number at ']' and fails with "not a value".
    bool Array(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Array;
        ++at_;
        SkipSpace();
        if (at_ < s_.size() && s_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            v.items.emplace_back();
            if (!Value(v.items.back(), depth + 1)) return false;
            SkipSpace();
            if (at_ >= s_.size()) return Fail("unterminated array");
            const char c = s_[at_++];
            if (c == ']') return true;
            if (c != ',') return Fail("expected , or ]");
        }
    }

    // Members are kept in a std::map, so their order in the text is not kept.
    bool Object(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Object;
        ++at_;
        SkipSpace();
        if (at_ < s_.size() && s_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (at_ >= s_.size() || s_[at_] != '"') return Fail("expected a member name");
            std::string name;
            if (!String(name)) return false;
            SkipSpace();
            if (at_ >= s_.size() || s_[at_] != ':') return Fail("expected :");
            ++at_;
            if (!Value(v.members[name], depth + 1)) return false;
            SkipSpace();
            if (at_ >= s_.size()) return Fail("unterminated object");
            const char c = s_[at_++];
            if (c == '}') return true;
            if (c != ',') return Fail("expected , or }");
        }
    }

    // s_ is the whole text, at_ is the byte offset of the next unread character, and why_ is the
    // first failure reason.
    std::string_view s_;
    size_t at_ = 0;
    std::string why_;
};

}  // namespace

bool ParseJson(std::string_view text, JsonValue& out, std::string& error) {
    // `out` is cleared before parsing and again after a failure, so a failed parse leaves a Null
    // value, not a partly built tree.
    out = JsonValue{};
    Parser p(text);
    if (p.Document(out, error)) return true;
    out = JsonValue{};
    return false;
}

}  // namespace mapgen
