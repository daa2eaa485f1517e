// What the screen-level fuzz targets share: one scratch directory per process,
// emptied after every input and removed at exit, and the program's state on
// the headless terminal, set up as start-up leaves it.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "../app/program_setup.h"
#include "check.h"
#include "core/image.h"
#include "core/session.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "ui/ui.h"

namespace fuzz {

class ScratchDir {
public:
    // The directory, made on first use.
    static const std::filesystem::path& get() {
        static ScratchDir dir;
        return dir.path_;
    }
    // Everything in it goes, the directory stays for the next input.
    static void empty() {
        for (const auto& e : std::filesystem::directory_iterator(get())) std::filesystem::remove_all(e.path());
    }
    static void write(const std::filesystem::path& file, std::string_view bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        check(out.good(), "scratch file written");
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qbt610-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "scratch directory made");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path path_;
};

// The scratch directory as the current directory for one input; the fuzzer
// itself reads its corpus by names relative to the one it started in.
class InScratch {
public:
    InScratch() : home_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        check(home_ >= 0 && ::chdir(ScratchDir::get().c_str()) == 0, "scratch directory entered");
    }
    ~InScratch() {
        check(::fchdir(home_) == 0, "back in the fuzzer's directory");
        ::close(home_);
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    int home_;
};

// The whole program on a headless terminal; a wait on a dry script gives up
// after a few seconds of fake time, which a target reads as a hang.
struct Program {
    explicit Program(bool color = true) : term(color, true), pc(term, term), ui(pc, color), session(&pc) {
        term.idle_limit_ms = 5000;
        apptest::as_after_startup(ui, session);
    }

    platform::Headless term;
    platform::Machine pc;
    ui::Ui ui;
    core::Session session;
};

}  // namespace fuzz
