/*
 * Parses JSON text into an ordered document while refusing repeated keys, deep nesting and NUL
 * bytes, with messages that name the place. read_json hands the text to the parser, which calls
 * Reader for each value, key and bracket. An opening bracket pushes a frame, values go into the
 * innermost open frame, and a closing bracket pops it. The first failure is kept and returns
 * false, which stops the parse.
 */
#include "tools/image/json_read.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "tools/image/problems.h"

namespace image_tool {

namespace {

// Builds the document as the parser reports it. The ordered object's own
// insertion looks for the key by a linear search; here a hash set per open
// object finds a repeated key, and a new one goes straight onto the end.
class Reader : public nlohmann::json_sax<Json> {
public:
    // Moves the document out, so it can be called only once.
    std::optional<Json> document() { return error_.empty() ? std::optional<Json>(std::move(root_)) : std::nullopt; }
    const std::string& error() const { return error_; }

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Frame& f = open_.back();
        f.key = std::move(k);
        // The key is stored in the frame before this test, so that next_path names the repeated
        // key.
        if (!f.keys.insert(f.key).second) return fail(next_path() + ": named twice");
        return true;
    }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) override {
        if (e.id == 406) return fail(next_path() + ": " + excerpt(token) + " is a number out of range");
        std::string what = e.what();
        // Cuts the library's own bracketed prefix from the message, up to and including the "] ".
        if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        return fail(what);
    }

private:
    struct Frame {
        // Points into the document. It stays valid because nothing is added to a container while
        // one inside it is open, so the inner one is not moved.
        Json* value;
        std::string path, key;
        std::unordered_set<std::string> keys;
    };

    bool fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }

    // The key path of the value the parser reads next.
    std::string next_path() const {
        if (open_.empty()) return "";
        const Frame& f = open_.back();
        // The size is the index of the element to come: with two elements read, the next is
        // channels[2].
        if (f.value->is_array()) return f.path + "[" + std::to_string(f.value->size()) + "]";
        return f.path + (f.path.empty() ? "" : ".") + excerpt(f.key);
    }

    Json* place(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = open_.back();
        if (f.value->is_array()) {
            f.value->get_ref<Json::array_t&>().push_back(std::move(v));
            return &f.value->back();
        }
        auto& members = f.value->get_ref<Json::object_t&>();
        // Appends without looking for the key, which is correct only because key() has refused
        // repeats.
        members.Container::emplace_back(f.key, std::move(v));
        return &members.back().second;
    }

    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }

    bool open(Json&& v) {
        // Taken before place adds the value; afterwards an array's size would give an index one
        // too high.
        std::string path = next_path();
        if (static_cast<int>(open_.size()) >= JSON_DEPTH)
            return fail((path.empty() ? "" : path + ": ") + "nested deeper than " + std::to_string(JSON_DEPTH) + " levels");
        Json* at = place(std::move(v));
        open_.push_back({at, std::move(path), {}, {}});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Frame> open_;
    std::string error_;
};

}  // namespace

std::optional<Json> read_json(std::string_view text, std::string& error) {
    // The parser takes a NUL byte for the end of the text; JSON has none outside a string.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const auto line_start = before.rfind('\n');
        const std::size_t column = line_start == std::string_view::npos ? nul + 1 : nul - line_start;
        error = "parse error at line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", column " +
                std::to_string(column) + ": a NUL byte";
        return std::nullopt;
    }
    Reader reader;
    if (!Json::sax_parse(text, &reader)) {
        error = reader.error();
        return std::nullopt;
    }
    return reader.document();
}

std::string json_excerpt(const Json& value) { return excerpt(value.dump()); }

}  // namespace image_tool
