// What a check of the repeater's rules says about a value it cannot take as
// it stands: where, and why in the editors' words.
#pragma once
#include <optional>
#include <string>

namespace core {

struct Finding {
    std::string path;    // the setting's key; a caller that holds many places it ("common.time_out")
    std::string reason;  // "45 would read back as 46 (the timer counts 2.56 s)"

    friend bool operator==(const Finding&, const Finding&) = default;
};

// Nothing to say, or what was found.
using Check = std::optional<Finding>;

}  // namespace core
