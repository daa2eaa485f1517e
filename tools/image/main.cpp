// qbt610-image: makes, shows, checks, compares and exports the technicians' data files,
// and sends them to repeaters, receives and verifies them over serial lines.
#include <iostream>

#include "platform/system_clock.h"
#include "tools/image/commands.h"
#include "tools/image/online.h"

namespace {

core::Date today() {
    const std::tm local = platform::local_time_now().date;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // The commands on a serial line parse their own options.
    if (!args.empty() && image_tool::is_online_command(args[0])) {
        return image_tool::run_online(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    }
    const image_tool::Parsed parsed = image_tool::parse_args(args);
    if (const auto* cmd = std::get_if<image_tool::NewCommand>(&parsed)) return image_tool::run_new(*cmd, std::cout, std::cerr);
    if (const auto* cmd = std::get_if<image_tool::ShowCommand>(&parsed)) {
        return image_tool::run_show(*cmd, today(), std::cout, std::cerr);
    }
    if (const auto* cmd = std::get_if<image_tool::CheckCommand>(&parsed)) return image_tool::run_check(*cmd, std::cout, std::cerr);
    if (const auto* cmd = std::get_if<image_tool::DiffCommand>(&parsed)) {
        return image_tool::run_diff(*cmd, std::cout, std::cerr);
    }
    if (const auto* cmd = std::get_if<image_tool::ExportCommand>(&parsed)) {
        return image_tool::run_export(*cmd, std::cout, std::cerr);
    }
    if (std::holds_alternative<image_tool::HelpCommand>(parsed)) {
        std::cout << image_tool::USAGE << image_tool::ONLINE_USAGE;
        return 0;
    }
    std::cerr << "qbt610-image: " << std::get<image_tool::UsageError>(parsed).message << "\n" << image_tool::USAGE << image_tool::ONLINE_USAGE;
    return 2;
}
