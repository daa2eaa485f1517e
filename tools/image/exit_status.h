// The exit statuses of every qbt610-image command, each worse than the one
// before: a fleet ends with the largest of its lines'.
#pragma once
#include <array>
#include <string_view>

namespace image_tool {

enum Status : int {
    DONE = 0,            // or alike, for diff and verify
    DIFFERENT = 1,       // diff, verify or a dry run found differences; check found a file not sound
    TROUBLE = 2,         // a wrong command line; a file missing, unreadable, refused or not writable
    NOT_RESPONDING = 3,
    TIMED_OUT = 4,
    CHECKSUM_FAILED = 5,
    NO_PORT = 6,         // the serial port could not be opened
};

struct StatusMeaning {
    Status status;
    std::string_view words;
};

// As --help tells them.
inline constexpr std::array<StatusMeaning, 7> STATUS_MEANINGS = {{
    {DONE, "done (alike, for diff, verify and send --dry-run)"},
    {DIFFERENT, "differences found (diff, verify, send --dry-run), a file not sound (check, show --brief)"},
    {TROUBLE, "a wrong command line, or a file missing, unreadable, refused or not writable"},
    {NOT_RESPONDING, "the repeater is not responding"},
    {TIMED_OUT, "time-out"},
    {CHECKSUM_FAILED, "checksum error"},
    {NO_PORT, "the port could not be opened"},
}};

}  // namespace image_tool
