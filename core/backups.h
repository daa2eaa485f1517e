// The repeaters' images kept by themselves: every image received, and the
// image a repeater held before each send, in a folder of their own, each
// file named by its time, the device and the image's name bytes. The
// program's Receive and the companion keep them alike.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/image.h"
#include "platform/system_clock.h"

namespace core {

// The folder given, else $XDG_STATE_HOME/qbt610/backups (an absolute
// XDG_STATE_HOME only), else ~/.local/state/qbt610/backups; empty when
// there is no home to put it in.
std::string backup_folder(const std::optional<std::string>& given);

// "20261225-153012.345": sorts as the times do.
std::string backup_stamp(const platform::LocalTime& when);

// "20261225-153012.345_ttyUSB0_REPTR01.QB6": the device's path and the name
// bytes give only letters, digits, '.', '-' and '+' with two hex digits for
// any other byte, so the name holds no folder, no control byte and nothing
// the reading of it could mistake, and two repeaters never share one.
std::string backup_file_name(const platform::LocalTime& when, std::string_view device, const core::Image& image);

// What a backup's file name says.
struct Backup {
    std::string stamp;
    std::string device, name, file;
};
std::optional<Backup> backup_named(std::string_view file);

// The file's path in the folder.
std::string backup_path(const std::string& folder, const std::string& file);

// Keeps the image in the folder, made when missing, written whole or not at
// all; the path kept, or empty with the reason in error.
std::string keep_backup(const std::string& folder, std::string_view device, const core::Image& image,
                        std::string& error);

}  // namespace core
