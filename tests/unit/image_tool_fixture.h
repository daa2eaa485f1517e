// qbt610-image as a technician runs it: the built binary in a private directory.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/image.h"

namespace image_tool_test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ImageTool : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qbt610-image-test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool in the private directory with its output in two files;
    // with memory, in that much address space.
    Outcome run(const std::vector<std::string>& args, rlim_t memory = RLIM_INFINITY) {
        const fs::path out = dir_ / "..out", err = dir_ / "..err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            const rlimit limit{memory, memory};
            if (memory != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv;
            std::string binary = QBT610_BINARY_DIR "/qbt610-image";
            argv.push_back(binary.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        Outcome r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        fs::remove(out);
        fs::remove(err);
        return r;
    }

    // The names in the directory, so a test sees any stray temporary file.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    std::string default_file(const core::RunSettings& run) const {
        const core::Image img = core::DEFAULT_IMAGE(run);
        return std::string(img.bytes.begin(), img.bytes.end());
    }

    fs::path dir_;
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
