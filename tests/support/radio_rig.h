// The program with a repeater on the other end of its serial port: the
// program's state as start-up leaves it, with port 1 opened on the device a
// test names, the boxes that end a transfer, and the consoles the transfers
// run on.
#pragma once
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "platform/headless.h"
#include "screens/port.h"
#include "screens/radio.h"
#include "tests/support/env_at.h"
#include "tests/support/images.h"
#include "tests/support/program_rig.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace support {

// The texts of the boxes that end a transfer, row 11.
inline const std::string NOT_RESPONDING = "QBT-610 not responding   ";
inline const std::string TIMEOUT = "   QBT-610 Timeout       ";
inline const std::string CHECKSUM_ERROR = "   Checksum Error.       ";
inline const std::string COMPLETE = "      Complete.          ";

template <class Terminal>
class RadioRig : public ProgramRig<Terminal> {
protected:
    ~RadioRig() override { ::unsetenv("QBT610_COM1"); }

    void SetUp() override {
        ProgramRig<Terminal>::SetUp();
        this->session.settings.PC_COM = 1;
    }

    void open_port(const std::string& device) {
        ::setenv("QBT610_COM1", device.c_str(), 1);
        ASSERT_EQ(core::open_port(this->session), 0) << device;
    }

    void radio(int choice) {
        screens::RADIO(this->ui, this->session, choice);
    }

    // The files in the folder the program keeps received images in.
    std::vector<std::filesystem::path> backups() const {
        std::vector<std::filesystem::path> files;
        std::error_code none;
        for (const auto& e : std::filesystem::directory_iterator(state_.path() / "state/qbt610/backups", none))
            files.push_back(e.path());
        return files;
    }

    // The attribute a scheme writes ordinary text in.
    std::uint8_t standard(std::string_view ui::Schemes::*scheme) const {
        return ui::parse_color({}, this->ui.schemes.*scheme).standard;
    }

    // Every Receive keeps its image: in a folder of the test's own.
    ScratchDir state_;
    EnvAt state_home_{"XDG_STATE_HOME", state_.at("state")};
};

// A Send or a Receive against a repeater whose image lives in a scratch
// directory; the box that ends the transfer is answered as soon as it shows.
template <class Terminal>
class TransferRig : public RadioRig<Terminal> {
protected:
    void SetUp() override {
        RadioRig<Terminal>::SetUp();
        this->term.on_wait = [this] {
            const std::string text = this->row(11, 34, 25);
            for (const std::string* box : {&NOT_RESPONDING, &TIMEOUT, &CHECKSUM_ERROR, &COMPLETE})
                if (box_.empty() && text == *box) {
                    box_ = text;
                    this->term.key(ui::key::ENTER);
                }
        };
    }

    // The repeater's options with its image file, which holds held when given
    // (else the repeater starts with its default image).
    std::vector<std::string> repeater_options(std::vector<std::string> options, const std::optional<core::Image>& held) {
        if (held) ScratchDir::write(image_file(), bytes_of(*held));
        options.insert(options.end(), {"--image", image_file()});
        return options;
    }
    // Starts the transfer at once, or after ms of the prompt.
    void run(int choice, int after_ms = 0) {
        this->term.key(ui::key::ENTER, after_ms ? this->term.monotonic_ms() + after_ms : -1);
        this->radio(choice);
    }
    // What the repeater stored; nothing when no whole image came in.
    std::optional<core::Image> stored() const {
        if (!std::filesystem::exists(image_file())) return std::nullopt;
        return image_of(ScratchDir::text(image_file()));
    }
    std::string image_file() const { return dir_.at("radio.qb6"); }

    // A Send whose image differs from the repeater's default.
    core::Image prepare_send() {
        this->session.MAP(core::B_NAME) = 'T';
        core::Image sent = this->session.MAP;
        sent(core::B_CHECKSUM) = core::CHECKSUM(sent);
        return sent;
    }

    ScratchDir dir_;
    std::string box_;
};

// The headless console whose fake clock follows the real one, for the runs
// against the qbt610-radio binary, which keeps real time itself.
class RealTimeTerminal : public platform::Headless {
public:
    explicit RealTimeTerminal(bool color = true, bool mouse = true) : Headless(color, mouse) { sync(); }

    // Runs at every wait, before anything is delivered: a test may script a
    // key for what the screen shows.
    std::function<void()> on_wait;

    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        sync();
        if (on_wait) on_wait();
        Headless::wait(0, fds, events, ready);  // ready descriptors and due keys, without waiting
        if (!events.empty() || !ready.empty()) return;
        if (timeout_ms > 0 && arrive(monotonic_ms(), true, events)) return;  // keys typed once it waits
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        const std::int64_t before = monotonic_ms();
        ::poll(p.data(), p.size(), timeout_ms);
        sync();
        for (const pollfd& q : p)
            if (q.revents) ready.push_back(q.fd);
        if (script_done() && fds.empty() && (idle_ms_ += monotonic_ms() - before) > IDLE_LIMIT_MS)
            script_end();
    }

private:
    static constexpr std::int64_t IDLE_LIMIT_MS = 30'000;
    static std::int64_t real_ms() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sync() {
        const std::int64_t now = real_ms();
        // The real clock's zero is the machine's boot: any value may be below the fake one.
        if (!start_) start_ = now - monotonic_ms();
        if (now - *start_ > monotonic_ms()) advance(now - *start_ - monotonic_ms());
    }
    std::optional<std::int64_t> start_;
    std::int64_t idle_ms_ = 0;
};

}  // namespace support
