// A fresh temporary directory as the current directory for one test, since the
// program keeps its settings, help and data files in the current directory.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace apptest {

class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qbt610-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~Scratch() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    static void write(const std::string& name, std::string_view bytes) {
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The help file that ships with the program, copied in.
    static void install_help() {
        std::filesystem::copy_file(std::filesystem::path(QBT610_SOURCE_DIR) / "data" / "QBT610.HLP", "QBT610.HLP",
                                      std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path dir_, previous_;
};

}  // namespace apptest
