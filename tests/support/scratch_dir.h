// A fresh temporary directory that is the current directory for the life of
// the object, so the files the program looks for in the current directory stay
// out of the tree; it goes again with all it holds.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace support {

using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qbt610-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        path_ = pattern;
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::current_path(home_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full path of a name in it, for a child that may work elsewhere.
    std::string at(std::string_view name) const { return (path_ / name).string(); }

    // Files by name, relative to the current directory, as bytes.
    static void write(const std::filesystem::path& name, std::string_view bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + name.string());
    }
    static void write(const std::filesystem::path& name, const Bytes& bytes) {
        write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    static Bytes read(const std::filesystem::path& name) {
        std::ifstream in(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The same bytes as a string.
    static std::string text(const std::filesystem::path& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
#ifdef QBT610_SOURCE_DIR
    // The help file that ships with the program, copied in.
    static void install_help() {
        std::filesystem::copy_file(std::filesystem::path(QBT610_SOURCE_DIR) / "data" / "QBT610.HLP", "QBT610.HLP",
                                   std::filesystem::copy_options::overwrite_existing);
    }
#endif
    // The names in the directory, sorted, so a test sees any stray file.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(path_)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path home_;
};

// Where an open file's descriptor stands, read without moving it.
inline off_t position(int handle) { return ::lseek(handle, 0, SEEK_CUR); }

}  // namespace support
