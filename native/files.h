// Unbuffered file primitives on operating-system descriptors, plus the
// forward text search and line reader the help viewer works with.
//
// Nothing is buffered between calls: every call acts on the descriptor's own
// file position, so the position one primitive leaves is where the next one
// starts. Failures never throw; they come back as -1, -2, false, 0 or the
// empty string, and most of them record the operating system's error code in
// the last file error, which exists for diagnostics only.
//
// Handles, modes, attributes, origins and values are taken as 16-bit signed
// numbers (their low 16 bits), as everywhere across this library; the offset
// of F_SEEK is 32-bit. An optional trailing argument counts only when passed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace native {

class Files {
public:
    // Mode: 0 read only, 1 write only, 2 read and write (the default).
    // Returns the handle, or -1.
    std::int16_t F_OPEN(std::string_view name, std::optional<std::int64_t> mode = {});
    // Creates the file, or empties an existing one, open for reading and
    // writing. Attribute bit 0 makes a new file read-only for later opens.
    // Kept for the documented interface of this library; the program does not call it.
    std::int16_t F_CREATE(std::string_view name, std::optional<std::int64_t> attribute = {});
    // F_CLOSE(-1), as start-up calls it after a failed open, is an ordinary
    // failure: false, error recorded.
    bool F_CLOSE(std::int64_t handle);
    // True when the file can be opened read-only; it is closed again at once.
    bool F_EXIST(std::string_view name);
    // The next byte 0-255; -1 on an error. At end of file the read cell: the
    // byte of the last successful F_READB on any handle, 32 before the first.
    std::int16_t F_READB(std::int64_t handle);
    // Writes the low 8 bits of value. 1 when the system reported no error
    // (even if it wrote nothing), 0 otherwise.
    // Kept for the documented interface of this library; the program does not call it.
    std::int16_t F_WRITEB(std::int64_t handle, std::int64_t value);
    bool F_TOP(std::int64_t handle);
    // Origin: 0 from the start (the default), 1 from the current position,
    // 2 from the end. The new position is not returned.
    bool F_SEEK(std::int64_t handle, std::int64_t offset, std::optional<std::int64_t> origin = {});

    // Searches forward from the current position, 4096 bytes at a time, for
    // key. Found: the absolute offset, and the file is left there. Not found:
    // -2 with the position restored. -1 when the work buffer cannot be had.
    // With fold, letters of the file (not of the key) are upper-cased first,
    // so a case-blind search needs an upper-case key. An empty key is found
    // at once at the current position. Records no error.
    std::int32_t F_LOCATE(std::int64_t handle, std::string_view key, std::optional<bool> fold = {});
    // The next line without its CR LF, at most 512 bytes (a longer line comes
    // in pieces); a 0x1A mark just before the line end is dropped. The empty
    // string at end of file, and after an error (recorded). The last piece of
    // a file without a line end comes back as the bytes read, less a final
    // 0x1A mark.
    std::string F_READLN(std::int64_t handle);

    // The errno of the last failure recorded, 0 before any.
    std::int16_t last_error() const { return error_; }

private:
    void record_error(int code);

    std::int16_t read_cell_ = 32;
    std::int16_t error_ = 0;
};

}  // namespace native
