// An environment variable set (or, given none, unset) for the life of the
// object, as it was again after.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace support {

class EnvAt {
public:
    EnvAt(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvAt() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvAt(const EnvAt&) = delete;
    EnvAt& operator=(const EnvAt&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Both serial ports named after devices that do not exist: the program runs
// with no repeater and no port of the machine.
struct NoPorts {
    EnvAt com1{"QBT610_COM1", "/nonexistent/qbt610-com1"};
    EnvAt com2{"QBT610_COM2", "/nonexistent/qbt610-com2"};
};

}  // namespace support
