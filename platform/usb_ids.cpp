/*
 * Streams a USB id database line by line and collects the names of the ids asked for. The ending
 * of the file name picks one of two line readers, and both carry the last heading seen from one
 * call to the next, so lines must arrive in file order. Names are filtered as they are read, so
 * only matches are stored and not the whole database. Keys are compared in lower case throughout.
 */
#include "platform/usb_ids.h"

#include <cctype>
#include <functional>
#include <string_view>

#include "platform/files.h"
#include "platform/letters.h"

namespace platform {
namespace {

// Looks at the first four characters only, so callers check what follows them. The cast matters:
// isxdigit is undefined for negative char values.
bool is_hex4(std::string_view text) {
    return text.size() >= 4 && std::isxdigit(static_cast<unsigned char>(text[0])) &&
           std::isxdigit(static_cast<unsigned char>(text[1])) && std::isxdigit(static_cast<unsigned char>(text[2])) &&
           std::isxdigit(static_cast<unsigned char>(text[3]));
}

// Every line of an ordinary file, up to USB_IDS_MAX bytes; false when it
// cannot be opened.
bool each_line(const std::string& path, const std::function<void(std::string_view)>& visit) {
    const int fd = open_file(path, Access::READ);
    if (fd < 0) return false;
    std::string pending, chunk(64 * 1024, '\0');
    std::size_t total = 0;
    for (long n; total < USB_IDS_MAX && (n = read_some(fd, chunk.data(), chunk.size())) > 0;) {
        total += static_cast<std::size_t>(n);
        pending.append(chunk.data(), static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            visit(std::string_view(pending).substr(start, end - start));
        // The start of a line cut by the chunk's end stays for the next read. The views handed to
        // visit die here, so a visitor must copy what it keeps.
        pending.erase(0, start);
    }
    close_file(fd);
    return true;
}

// What one database says of the ids asked: vendor names by "vvvv", product
// names by "vvvv:pppp".
struct Names {
    std::set<std::string> wanted;  // the ids and their vendors
    std::map<std::string, std::string> vendors, products;
    void keep(std::map<std::string, std::string>& in, const std::string& key, std::string_view name) const {
        if (wanted.contains(key)) in[key] = name;
    }
};

// udev's: "usb:v1A86p7523*" and on the next line " ID_MODEL_FROM_DATABASE=...".
void read_hwdb_line(std::string_view line, std::string& key, Names& names) {
    constexpr std::string_view VENDOR = " ID_VENDOR_FROM_DATABASE=", MODEL = " ID_MODEL_FROM_DATABASE=";
    if (line.starts_with("usb:v") && is_hex4(line.substr(5))) {
        const std::string_view rest = line.substr(9);
        key = lower(line.substr(5, 4));
        // "usb:v1A86p7523*" gives "1a86:7523" and "usb:v1A86*" gives "1a86"; the lengths 9 and 4
        // tell below which kind of name may follow. A pattern that goes on after the product
        // clears the key, so its names are not kept.
        if (rest.starts_with("p") && is_hex4(rest.substr(1)) && rest.substr(5) == "*") key += ":" + lower(rest.substr(1, 4));
        else if (rest != "*") key.clear();
    } else if (!key.empty() && line.starts_with(VENDOR) && key.size() == 4) {
        names.keep(names.vendors, key, line.substr(VENDOR.size()));
    } else if (!key.empty() && line.starts_with(MODEL) && key.size() == 9) {
        names.keep(names.products, key, line.substr(MODEL.size()));
    } else if (line.empty()) {
        key.clear();
    }
}

// usbutils': "1a86  QinHeng Electronics", then "\t7523  CH340 serial converter".
void read_usb_ids_line(std::string_view line, std::string& vendor, Names& names) {
    if (is_hex4(line) && line.substr(4).starts_with("  ")) {
        vendor = lower(line.substr(0, 4));
        names.keep(names.vendors, vendor, line.substr(6));
    } else if (!vendor.empty() && line.starts_with('\t') && is_hex4(line.substr(1)) && line.substr(5).starts_with("  ")) {
        // After the tab, four digits and two spaces the name starts at 7. A line with two tabs
        // fails is_hex4 and leaves the vendor standing.
        names.keep(names.products, vendor + ":" + lower(line.substr(1, 4)), line.substr(7));
    } else if (!line.empty() && line[0] != '#' && line[0] != '\t') {
        vendor.clear();  // the device classes and the rest that follow the vendors
    }
}

}  // namespace

std::map<std::string, std::string> usb_names(const std::set<std::string>& ids, const std::vector<std::string>& databases) {
    std::map<std::string, std::string> found;
    if (ids.empty()) return found;
    for (const std::string& path : databases) {
        Names names;
        for (const std::string& id : ids) names.wanted.insert({lower(id), lower(id).substr(0, 4)});
        std::string key;
        const bool hwdb = path.ends_with(".hwdb");
        if (!each_line(path, [&](std::string_view line) {
                hwdb ? read_hwdb_line(line, key, names) : read_usb_ids_line(line, key, names);
            }))
            continue;
        for (const std::string& id : ids) {
            const std::string wanted = lower(id);
            const auto vendor = names.vendors.find(wanted.substr(0, 4));
            if (vendor == names.vendors.end()) continue;
            const auto product = names.products.find(wanted);
            // Keyed by the id as the caller spelled it, not by its lower-case form.
            found[id] = vendor->second + (product == names.products.end() ? "" : " " + product->second);
        }
        // The first database that opens decides, even when it names none of the ids.
        return found;
    }
    return found;
}

}  // namespace platform
