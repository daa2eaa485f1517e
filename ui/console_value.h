// The value of a wait's variable: a text or a number, as the program's
// variables hold them (a choice variable may hold either).
#pragma once
#include <string>
#include <utility>
#include <variant>

namespace ui {

class Value {
public:
    Value() : value_(std::string{}) {}
    Value(std::string text) : value_(std::move(text)) {}
    Value(const char* text) : value_(std::string(text)) {}
    Value(double number) : value_(number) {}
    Value(int number) : value_(static_cast<double>(number)) {}

    bool is_number() const { return std::holds_alternative<double>(value_); }
    // The text, or "" for a number; the number, or 0 for a text.
    const std::string& text() const;
    double number() const { return is_number() ? std::get<double>(value_) : 0.0; }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::string, double> value_;
};

inline const std::string& Value::text() const {
    static const std::string none;
    return is_number() ? none : std::get<std::string>(value_);
}

}  // namespace ui
