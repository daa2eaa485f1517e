// A fresh directory that is the current directory for one test, with its
// files read and written as bytes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace apptest {

using Bytes = std::vector<std::uint8_t>;

// The constructor makes the directory and enters it; the destructor goes back and deletes it. The
// static functions take names relative to the current directory, so they reach this one while an
// object is alive. The current directory belongs to the whole process, so nested objects must end
// in reverse order.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the final name over the X's, so it needs a string it can change.
        std::string pattern = (std::filesystem::temp_directory_path() / "qbt610-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        // Leaves first, so that the process does not stand in a directory being deleted.
        std::filesystem::current_path(home_);
        // With an error code a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same directory a second time.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Replaces what the file held, so empty bytes empty it.
    static void write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void write(const std::string& name, std::string_view bytes) {
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A missing file reads as empty, like an empty one.
    static Bytes read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The same bytes as a string.
    static std::string text(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The help file that ships with the program, copied in.
    static void install_help() {
        std::filesystem::copy_file(std::filesystem::path(QBT610_SOURCE_DIR) / "data" / "QBT610.HLP", "QBT610.HLP",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The names in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(path_)) all.push_back(e.path().filename().string());
        // The iterator gives names in no set order.
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path home_;
};

}  // namespace apptest
