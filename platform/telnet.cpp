/*
 * Separates a telnet byte stream into line data, negotiation replies and COM-PORT-OPTION answers,
 * and builds the messages for the other direction. Decoder is a byte-driven state machine whose
 * members carry a half-read command from one feed to the next, so one object must see a
 * connection's bytes in order. Its option tables start out as if opening() had been sent; the
 * caller has to send that text, and whatever feed puts in reply.
 */
#include "platform/telnet.h"

namespace platform::telnet {

// ASKED stands for the WILLs that opening() sends, so the server's DO counts as the answer and
// gets no reply. The two must change together.
std::array<Decoder::State, 256> Decoder::asked_ours() {
    std::array<State, 256> s{};
    s[BINARY] = State::ASKED;
    s[COM_PORT] = State::ASKED;
    return s;
}

std::array<Decoder::State, 256> Decoder::asked_theirs() {
    std::array<State, 256> s{};
    s[BINARY] = State::ASKED;
    return s;
}

// Adds to out and never clears it, so an answer's position counts from the start of whatever data
// the caller left there.
void Decoder::feed(std::span<const std::uint8_t> bytes, Decoded& out) {
    for (const std::uint8_t b : bytes) {
        switch (mode_) {
        case Mode::DATA:
            if (b == IAC) mode_ = Mode::COMMAND;
            else out.data.push_back(static_cast<char>(b));
            break;
        case Mode::COMMAND:
            if (b == IAC) {
                out.data.push_back(static_cast<char>(IAC));
                mode_ = Mode::DATA;
            } else if (b >= WILL && b <= DONT) {
                // Kept in a member because the option byte may come in a later read.
                verb_ = b;
                mode_ = Mode::OPTION;
            } else if (b == SB) {
                mode_ = Mode::SB_OPTION;
            } else {
                mode_ = Mode::DATA;  // NOP, GA, break and the like carry nothing for us
            }
            break;
        case Mode::OPTION:
            negotiate(verb_, b, out.reply);
            mode_ = Mode::DATA;
            break;
        case Mode::SB_OPTION:
            sb_option_ = b;
            sb_.clear();
            mode_ = Mode::SB_DATA;
            break;
        case Mode::SB_DATA:
            // Bytes past SB_LIMIT are dropped but still scanned, so the closing IAC SE is found
            // and the stream stays in step.
            if (b == IAC) mode_ = Mode::SB_IAC;
            else if (sb_.size() < SB_LIMIT) sb_.push_back(b);
            break;
        case Mode::SB_IAC:
            if (b == IAC) {
                if (sb_.size() < SB_LIMIT) sb_.push_back(b);
                mode_ = Mode::SB_DATA;
            } else {
                // SE ends it; anything else is a broken message, ended all the same.
                if (b == SE) end_subnegotiation(out);
                mode_ = Mode::DATA;
            }
            break;
        }
    }
}

void Decoder::end_subnegotiation(Decoded& out) {
    if (sb_option_ != COM_PORT || sb_.empty()) return;
    // The first byte is the command: IAC SB 44 101 0 0 37 128 IAC SE gives command 101 with the
    // value 0 0 37 128, a speed of 9600.
    out.answers.push_back({sb_[0], std::vector<std::uint8_t>(sb_.begin() + 1, sb_.end()), out.data.size()});
}

void Decoder::negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply) {
    const bool about_ours = verb == DO || verb == DONT;
    State& state = (about_ours ? ours_ : theirs_)[option];
    const bool wanted = option == BINARY || (about_ours ? option == COM_PORT : option == SUPPRESS_GO_AHEAD);
    const auto say = [&reply, option](std::uint8_t v) {
        reply += static_cast<char>(IAC);
        reply += static_cast<char>(v);
        reply += static_cast<char>(option);
    };
    const bool yes = verb == DO || verb == WILL;
    // Only a change of state is answered, so two ends never loop.
    if (yes && wanted) {
        // From ASKED, this yes answers our own request and needs no reply.
        if (state == State::OFF || state == State::REFUSED) say(about_ours ? WILL : DO);
        state = State::ON;
    } else if (yes) {
        if (state != State::REFUSED) say(about_ours ? WONT : DONT);
        state = State::REFUSED;
    } else {
        // A no is confirmed only if the option was on; from ASKED it is the server turning our
        // request down.
        if (state == State::ON) say(about_ours ? WONT : DONT);
        state = State::REFUSED;
    }
}

std::string opening() {
    return {static_cast<char>(IAC), static_cast<char>(WILL), static_cast<char>(BINARY),
            static_cast<char>(IAC), static_cast<char>(DO),   static_cast<char>(BINARY),
            static_cast<char>(IAC), static_cast<char>(WILL), static_cast<char>(COM_PORT)};
}

std::string escaped(std::string_view data) {
    std::string out;
    out.reserve(data.size() + 4);
    for (const char c : data) {
        out += c;
        // Where char is signed, byte 255 reads as -1 and would not equal IAC without the cast.
        if (static_cast<std::uint8_t>(c) == IAC) out += c;
    }
    return out;
}

std::string command(Command command, std::span<const std::uint8_t> value) {
    std::string out{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(COM_PORT),
                    static_cast<char>(command)};
    // Only the value is doubled; the IACs of the frame must stay single to be read as commands.
    out += escaped({reinterpret_cast<const char*>(value.data()), value.size()});
    out += static_cast<char>(IAC);
    out += static_cast<char>(SE);
    return out;
}

std::uint8_t parity_code(char parity) {
    switch (parity) {
    case 'O': case 'o': return 2;
    case 'E': case 'e': return 3;
    case 'M': case 'm': return 4;
    case 'S': case 's': return 5;
    // N and any letter not listed above.
    default: return 1;
    }
}

std::string line_setup(int baud, int data_bits, char parity, int stop_bits) {
    const auto u = static_cast<std::uint32_t>(baud);
    // The speed goes high byte first: 115200 is sent as 0, 1, 194, 0.
    const std::uint8_t speed[] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                                  static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    const std::uint8_t size[] = {static_cast<std::uint8_t>(data_bits)};
    const std::uint8_t par[] = {parity_code(parity)};
    const std::uint8_t stop[] = {static_cast<std::uint8_t>(stop_bits)};
    return command(SET_BAUDRATE, speed) + command(SET_DATASIZE, size) + command(SET_PARITY, par) +
           command(SET_STOPSIZE, stop);
}

std::string modem_lines_on() {
    const std::uint8_t dtr[] = {DTR_ON};
    const std::uint8_t rts[] = {RTS_ON};
    return command(SET_CONTROL, dtr) + command(SET_CONTROL, rts);
}

}  // namespace platform::telnet
