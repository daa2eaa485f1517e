// Names of USB vendors and products from the system's ID database, for
// adapters whose own strings are blank: udev's hardware database source, or
// the usb.ids file of usbutils.
#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The most of a database read: usb.ids is under a megabyte, udev's file under two.
inline constexpr std::size_t USB_IDS_MAX = 8u << 20;

// "vendor product" for each "vvvv:pppp" asked (hex, either case) that the
// first database there names, the vendor alone where the product is not in
// it. Each file is read once, only while it is an ordinary file, at most
// USB_IDS_MAX bytes.
std::map<std::string, std::string> usb_names(const std::set<std::string>& ids, const std::vector<std::string>& databases);

}  // namespace platform
