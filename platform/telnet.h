// The telnet side of a serial device server: option negotiation, IAC
// doubling, and the COM-PORT-OPTION commands that set a line and purge its
// buffers. Pure byte work, so it is tested on fixtures and fuzzed; the socket
// is the remote line's.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::telnet {

constexpr std::uint8_t IAC = 255;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t SB = 250;
constexpr std::uint8_t SE = 240;

constexpr std::uint8_t BINARY = 0;
constexpr std::uint8_t SUPPRESS_GO_AHEAD = 3;
constexpr std::uint8_t COM_PORT = 44;

// Commands we send; the server answers each with its code plus SERVER.
enum Command : std::uint8_t {
    SET_BAUDRATE = 1,
    SET_DATASIZE = 2,
    SET_PARITY = 3,
    SET_STOPSIZE = 4,
    SET_CONTROL = 5,
    PURGE_DATA = 12,
};
constexpr std::uint8_t SERVER = 100;

constexpr std::uint8_t DTR_ON = 8;
constexpr std::uint8_t RTS_ON = 11;
constexpr std::uint8_t PURGE_RECEIVE = 1;   // what the server has read from the line
constexpr std::uint8_t PURGE_TRANSMIT = 2;  // what it has not yet written to it

// A COM-PORT-OPTION message from the server: its command (SERVER added) and value.
// at is where it came in the line's bytes: what came before it, after it.
struct Answer {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> value;
    std::size_t at = 0;  // the size of Decoded::data when it ended
};

// What the server sent, taken apart.
struct Decoded {
    std::string data;             // the line's own bytes, IAC undoubled
    std::string reply;            // our answers to its negotiation, to send back
    std::vector<Answer> answers;  // COM-PORT-OPTION messages, in order
};

// Reads the server's stream in whatever pieces it comes. A command split
// across reads is held until its end arrives.
class Decoder {
public:
    void feed(std::span<const std::uint8_t> bytes, Decoded& out);
    // The server agreed to take COM-PORT-OPTION commands.
    bool com_port_agreed() const { return ours_[COM_PORT] == State::ON; }

private:
    enum class Mode { DATA, COMMAND, OPTION, SB_OPTION, SB_DATA, SB_IAC };
    enum class State : std::uint8_t { OFF, ASKED, ON, REFUSED };

    void negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply);
    void end_subnegotiation(Decoded& out);

    // A subnegotiation longer than any COM-PORT-OPTION answer is cut here.
    static constexpr std::size_t SB_LIMIT = 32;

    Mode mode_ = Mode::DATA;
    std::uint8_t verb_ = 0;
    std::uint8_t sb_option_ = 0;
    std::vector<std::uint8_t> sb_;
    // Options on our side (DO/DONT) and on the server's (WILL/WONT). We ask
    // for ours and its binary at the start; anything else is refused once.
    std::array<State, 256> ours_ = asked_ours();
    std::array<State, 256> theirs_ = asked_theirs();

    static std::array<State, 256> asked_ours();
    static std::array<State, 256> asked_theirs();
};

// What the client says first: binary both ways and COM-PORT-OPTION.
std::string opening();
// The line's bytes with IAC doubled.
std::string escaped(std::string_view data);
// One COM-PORT-OPTION command with its value, IAC doubled in the value.
std::string command(Command command, std::span<const std::uint8_t> value);
// SET-BAUDRATE, SET-DATASIZE, SET-PARITY and SET-STOPSIZE, sent together.
// Parity is the letter of the line settings (N, O, E, M, S), stop bits 1 or 2.
std::string line_setup(int baud, int data_bits, char parity, int stop_bits);
// The value a SET-PARITY takes for a parity letter.
std::uint8_t parity_code(char parity);
// DTR and RTS raised, as a local line raises them.
std::string modem_lines_on();

}  // namespace platform::telnet
