// Files and directories as the program uses them: plain descriptors, nothing
// buffered, interrupted calls retried. Failures come back as -1 or false, with
// errno saying why.
//
// Nothing here waits on a file that is not an ordinary one: the files the
// program reads and keeps are ordinary files, and a FIFO or a device in their
// place (one that never ends, or whose other end nobody opens) is refused
// (NOT_ORDINARY), never waited on. Writing never raises a signal: from the
// first write on, the process ignores SIGXFSZ and SIGPIPE, so a file-size
// limit or a reader gone comes back as a failed write.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why an open was refused when the name is neither an ordinary file nor a
// directory (EISDIR), such as a FIFO or a device.
inline constexpr int NOT_ORDINARY = EINVAL;

// How an existing file is opened: the access codes of the file primitives.
enum class Access { READ = 0, WRITE = 1, READ_WRITE = 2 };

// An existing ordinary file (a link is followed).
int open_file(const std::string& path, Access access);
// Creates the file, or empties an existing ordinary one, open for reading and
// writing. With read_only the file refuses later opens for writing.
int create_file(const std::string& path, bool read_only);
// A log to append to: an ordinary file, made when missing, or a FIFO that a
// reader holds open (written without waiting); never a terminal or a device.
int open_for_append(const std::string& path);
bool close_file(int fd);

// Bytes read, 0 at the end of the file, -1 on an error.
long read_some(int fd, void* buffer, std::size_t size);
// Reads until size bytes are in or the file ends; -1 on an error.
long read_fully(int fd, void* buffer, std::size_t size);
// Bytes written, -1 on an error.
long write_some(int fd, const void* buffer, std::size_t size);
bool write_fully(int fd, std::string_view bytes);
// Writes to a descriptor opened without blocking, waiting for room until the
// deadline (monotonic ms); the count written before the deadline, an error or
// a hang-up ended it.
std::size_t write_until(int fd, std::string_view bytes, std::int64_t deadline_ms);
// Origin 0 from the start, 1 from the current position, 2 from the end; the
// new offset, or -1.
std::int64_t seek(int fd, std::int64_t offset, int origin);

// Whether a name exists in any form; a link counts itself, not its target.
bool name_exists(const std::string& path);
// The names of the ordinary files of the current directory, unsorted.
std::vector<std::string> regular_files_here();

// Puts bytes at path as a whole: they go into a new file beside it, which is
// flushed to the disk and then takes path's place (with replace, over an
// existing file; without, never: an existing name is kept and EEXIST
// reported). The signals that end the program wait meanwhile. On any failure
// path is as it was and no other file is left, and errno says why: the new
// file could not be made at all, or it was made and failed afterwards (a
// write, the flush, taking path's place).
enum class WholeFile { WRITTEN, NOT_CREATED, NOT_WRITTEN };
WholeFile write_whole_file(const std::string& path, std::string_view bytes, bool replace);

// Lets this process hold at least n descriptors open at once where the hard
// limit allows, raising only its soft limit.
void allow_open_files(std::size_t n);

// Whether the descriptor is a terminal (standard error shown to a person).
bool is_terminal(int fd);

// The system's words for an error number.
std::string error_text(int error);

}  // namespace platform
