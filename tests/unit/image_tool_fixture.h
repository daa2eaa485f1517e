// qbt610-image as a technician runs it: the built binary in a private directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/image.h"
#include "tests/support/child.h"
#include "tests/support/scratch_dir.h"

namespace image_tool_test {

namespace fs = std::filesystem;

using Ran = support::Ran;

inline std::string slurp(const fs::path& p) { return support::ScratchDir::text(p); }

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of a command line, in parts: fixed words and a case's options.
inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> words;
    for (const auto& part : parts) words.insert(words.end(), part.begin(), part.end());
    return words;
}

class ImageTool : public testing::Test {
protected:
    // One command line of a table and the whole answer it is to give.
    struct Call {
        std::vector<std::string> args;
        int status;
        std::string out, err;
        std::string what = {};  // names the case in a failure; the words when empty
    };
    struct AsItIs {
        const Call& operator()(const Call& c) const { return c; }
    };
    struct NothingMore {
        template <class Case>
        void operator()(const Case&) const {}
    };

    // The case loop of the tables: each case makes its call (putting its
    // files first, if it has any), the tool's answer is held against it, and
    // then(c) looks at whatever else the case is to leave behind.
    template <class Cases, class Make = AsItIs, class Then = NothingMore>
    void expect_calls(const Cases& cases, Make make = {}, Then then = {}) {
        for (const auto& c : cases) {
            const Call call = make(c);
            SCOPED_TRACE(call.what.empty() ? testing::PrintToString(call.args) : call.what);
            const Ran r = run(call.args);
            EXPECT_EQ(r.status, call.status);
            EXPECT_EQ(r.out, call.out);
            EXPECT_EQ(r.err, call.err);
            then(c);
        }
    }

    // Runs the tool in the private directory; with memory, in that much
    // address space.
    Ran run(const std::vector<std::string>& args, rlim_t memory = RLIM_INFINITY) {
        support::ChildSetup setup;
        setup.cwd = dir_;
        if (memory != RLIM_INFINITY) setup.memory = memory;
        return support::run_child(support::image_tool(args), setup);
    }

    // The names in the directory, so a test sees any stray temporary file.
    std::vector<std::string> listing() const { return scratch_.names(); }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    std::string default_file(const core::RunSettings& run) const {
        const core::Image img = core::DEFAULT_IMAGE(run);
        return std::string(img.bytes.begin(), img.bytes.end());
    }

    support::ScratchDir scratch_;
    fs::path dir_ = scratch_.path();
};

inline core::RunSettings settings(core::Band band, bool splinter, int first_if) {
    core::RunSettings run;
    core::set_band(run, band);
    run.SPLINTER = splinter;
    run.FIRST_IF = first_if;
    return run;
}

// Byte number and value, written over an image.
using Patch = std::vector<std::pair<int, int>>;

inline std::string patched(const std::string& file, const Patch& patch) {
    std::string bytes = file;
    for (const auto& [n, v] : patch) bytes[static_cast<std::size_t>(n - 1)] = static_cast<char>(v);
    return bytes;
}

inline const core::RunSettings VHF_5K = settings(core::Band::VHF, false, 45);

}  // namespace image_tool_test
