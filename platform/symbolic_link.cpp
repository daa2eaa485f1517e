/*
 * Makes and removes a symbolic link by examining the link itself, dangling or not.
 */
#include "platform/symbolic_link.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool make_symbolic_link(const std::string& link, const std::string& target) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(link.c_str());
    // symlink never overwrites, so a file kept above makes it fail.
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

void remove_symbolic_link(const std::string& link, const std::string& target) {
    char buf[4096];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    // readlink adds no terminating zero; n bounds the text.
    if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) ::unlink(link.c_str());
}

}  // namespace platform
