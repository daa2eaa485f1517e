// What the repeater sends back is outside input: a Receive through a pseudo-
// terminal, whose far end answers the request with the fuzz bytes, must take
// an image only after an acknowledgement and only when all 128 bytes came,
// judge its checksum, read band and first IF from it, and otherwise keep the
// image in memory.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/protocol.h"
#include "platform/serial_device.h"
#include "screens/radio.h"
#include "session.h"
#include "ui/keys.h"

namespace {

using fuzz::check;
namespace protocol = core::protocol;

// The far end of the cable. It answers when the program first waits for
// input, that is after the request went out and the line was cleared, and
// returns only once the kernel has handed every byte to the program's end,
// so the fake clock never runs out on bytes still in flight.
class Repeater : public platform::Headless {
public:
    Repeater(int master, std::string answer) : master_(master), answer_(std::move(answer)) {}

    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        if (!fds.empty() && !answered_) {
            answered_ = true;
            char heard[64];
            while (::read(master_, heard, sizeof heard) > 0) {
            }
            check(::write(master_, answer_.data(), answer_.size()) == static_cast<ssize_t>(answer_.size()),
                  "the answer written");
            arrived(fds[0]);
        }
        Headless::wait(timeout_ms, fds, events, ready);
    }

private:
    void arrived(int fd) const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int waiting = 0; waiting < static_cast<int>(answer_.size());) {
            check(::ioctl(fd, FIONREAD, &waiting) == 0, "the line's input counted");
            check(std::chrono::steady_clock::now() < give_up, "the answer reached the program's end");
            if (waiting < static_cast<int>(answer_.size())) std::this_thread::yield();
        }
    }

    int master_;
    std::string answer_;
    bool answered_ = false;
};

// One pair for the process; the program opens its end as serial port 1.
const platform::PseudoTerminal& line() {
    static platform::PseudoTerminal pty;
    static const bool opened = [] {
        check(pty.open(), "pseudo-terminal opened");
        return ::setenv("QBT610_COM1", pty.slave_path().c_str(), 1) == 0;
    }();
    check(opened, "the port's device named");
    return pty;
}

constexpr std::size_t MAX_ANSWER = 3 * core::IMAGE_SIZE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0: bit 0 the diagnostic display, bit 1 monochrome. The rest is
    // everything the repeater says after the request.
    if (size < 1) return 0;
    const std::string answer(reinterpret_cast<const char*>(data) + 1, std::min(size - 1, MAX_ANSWER));

    // The state is built on a terminal that is also the repeater.
    Repeater term(line().fd(), answer);
    platform::Machine pc(term, term);
    const bool color = (data[0] & 2) == 0;
    ui::Ui ui(pc, color);
    core::Session session(&pc);
    term.idle_limit_ms = 5000;
    support::as_after_startup(ui, session);
    session.DEBUG = (data[0] & 1) != 0;
    session.settings.PC_COM = 1;
    check(session.port.TP_OPEN(1, "", "", protocol::BAUD, protocol::DATA_BITS, protocol::PARITY, protocol::STOP_BITS) == 0,
          "the port opened");

    // What the program must make of the answer: our own echo of the request
    // comes first on a half-duplex cable, then the acknowledgement, then the image.
    const core::Image before = session.MAP;
    const std::string zones = ui.mouse.MT_SAVE();
    const core::RunSettings run_before = session.run;
    std::size_t at = !answer.empty() && static_cast<std::uint8_t>(answer[0]) == protocol::REQUEST_RECEIVE ? 1 : 0;
    const bool acknowledged = at < answer.size() && static_cast<std::uint8_t>(answer[at]) == protocol::ACK;
    ++at;
    const bool whole = acknowledged && answer.size() >= at + core::IMAGE_SIZE;
    core::Image expected = before;
    core::RunSettings expected_run = run_before;
    std::string expected_topic = "~!RESPONSE";
    if (acknowledged) expected_topic = "~TIMEOUT";
    if (whole) {
        std::copy_n(answer.begin() + static_cast<std::ptrdiff_t>(at), core::IMAGE_SIZE, expected.bytes.begin());
        core::BAND_FROM_IMAGE(expected, expected_run);
        expected_topic = core::CHECKSUM(expected) == expected(core::B_CHECKSUM) ? "~UPLOAD" : "~CHECKSUM";
    }

    term.key(ui::key::ENTER);                                     // the cable is in
    for (int i = 0; i < 3; ++i) term.key(ui::key::ESC);           // the box that ends it
    try {
        screens::RADIO(ui, session, 2);
    } catch (const platform::ScriptExhausted&) {
        check(false, "the Receive ends");
    }
    check(session.MAP == expected, whole ? "the image received is the image" : "the image in memory stays");
    check(session.run == expected_run, "the band follows the image received");
    check(ui.HELPIDX == expected_topic, "the outcome the answer deserves");
    check(ui.mouse.MT_SAVE() == zones, "the hot zones are back");
    return 0;
}
