// The repeaters' images kept by themselves: every image received, and the
// image a repeater held before each send, in a folder of their own, each
// file named by its time, the device, the image's name bytes and which of
// the two it is. The program's Receive and the companion keep them alike.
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

// An image received, or the one a repeater held, read before a send replaced it.
enum class BackupKind { RECEIVED, BEFORE_SEND };

// "20261225-153012.345_ttyUSB0_REPTR01_received.QB6" ("_before-send" for the
// other kind): the device's path and the name bytes give only letters,
// digits, '.', '-' and '+' with two hex digits for any other byte, so the
// name holds no folder, no control byte and nothing the reading of it could
// mistake, and two repeaters never share one.
std::string backup_file_name(const platform::LocalTime& when, std::string_view device, const core::Image& image,
                             BackupKind kind);

// What a backup's file name says, its parts read back into what they stood for.
struct Backup {
    std::string stamp;   // sorts as the times do
    std::string device;  // the device as named, without "/dev/"
    std::string name;    // the image's name bytes without their padding; "" for none
    std::string file;
    std::optional<BackupKind> kind;  // none in the names of backups kept before the kind was
};
std::optional<Backup> backup_named(std::string_view file);

// The file's path in the folder.
std::string backup_path(const std::string& folder, const std::string& file);

// Keeps the image in the folder, made when missing, written whole or not at
// all; the path kept, or empty with the reason in error.
std::string keep_backup(const std::string& folder, std::string_view device, const core::Image& image,
                        BackupKind kind, std::string& error);

}  // namespace core
