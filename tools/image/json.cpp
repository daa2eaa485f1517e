// dump --json and build --json: the whole image as text a fleet can keep
// under version control. Every byte comes back: a value the editors could
// not give (an odd divider, a time-out out of range, a name the name check
// refuses) is written as null, and what no value says (spare bits, the
// unused eighth bytes of records 2 to 14, high bits of a tone code, the bytes
// after a name's end) is kept by byte number under "unknown".
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "core/dos_name.h"
#include "core/encoding.h"
#include "tools/image/channel_check.h"
#include "tools/image/channel_text.h"
#include "tools/image/commands.h"
#include "tools/image/image_file.h"
#include "tools/image/json_read.h"
#include "tools/image/problems.h"

namespace image_tool {

namespace {

using core::Common;

// The two words of a one-bit common setting, true first, as the editor shows them.
struct Flag {
    std::string_view key;
    bool Common::*flag;
    std::string_view on, off;  // empty: a JSON true or false
};
constexpr std::array<Flag, 9> FLAGS = {{
    {"cor_polarity", &Common::MCOR, "High", "Low"},
    {"mobile_radio", &Common::TRUNK, "Trunking", "Conventional"},
    {"on_air_polarity", &Common::ONAIR, "High", "Low"},
    {"tx_audio", &Common::DEMP, "De-emp", "Flat"},
    {"rx_audio", &Common::PREMP, "Pre-emp", "Flat"},
    {"local_mic_repeat", &Common::LOCMIC, "", ""},
    {"courtesy_blip", &Common::COURTESY, "", ""},
    {"priority_sampling", &Common::PRISAMP, "", ""},
    {"dual_tone_decode", &Common::DUAL_TONE, "", ""},
}};

// The dividers the program writes, so a step in kHz names them.
struct StandardStep {
    core::Band band;
    int r;
    double khz;
};
constexpr std::array<StandardStep, 4> STEPS = {{
    {core::Band::VHF, 2560, 5}, {core::Band::VHF, 2048, 6.25}, {core::Band::UHF, 1160, 12.5}, {core::Band::B800, 2048, 6.25}}};

// The record bytes of the three tones and their keys.
constexpr std::array<std::pair<int, std::string_view>, 3> TONES = {{{5, "tx_tone"}, {6, "rx_tone"}, {7, "enc_tone"}}};

constexpr int TOT_LOW = 30, TOT_HIGH = 120;
int tot_of_byte(int b) { return b * 256 / 100; }
int byte_of_tot(int tot) { return (tot * 100 + 128) / 256; }

std::string json_frequency(double mhz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", mhz);
    std::string text = buf;
    while (text.size() > text.find('.') + 5 && text.back() == '0') text.pop_back();
    return text;
}

std::string hundredths(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", v / 100, v % 100);
    return buf;
}

bool name_is_named(std::string_view name) { return name.size() <= core::NAME_SIZE && core::DOS_NAME(name); }

// A tone code as the named text and the high bits the text does not say.
std::pair<int, int> tone_split(int v) { return v > 39 ? std::pair{v & 31, v & 0xE0} : std::pair{v, 0}; }

Json image_json(const core::Image& img) {
    core::RunSettings run;
    core::BAND_FROM_IMAGE(img, run);
    const core::Band band = core::band_of(run);
    const Common common = core::DECODE_COMMON(img);
    std::map<int, int> unknown;  // byte number -> bits no value says
    auto keep = [&](int n, int bits) {
        if (bits != 0) unknown[n] = bits;
    };

    Json j;
    j["band"] = std::string(core::band_word(band));
    j["first_if"] = run.FIRST_IF;
    const int r = core::reference_divider(img);
    const auto step = std::find_if(STEPS.begin(), STEPS.end(), [&](const StandardStep& s) { return s.band == band && s.r == r; });
    if (step != STEPS.end()) {
        j["step_khz"] = step->khz;
    } else {
        j["step_khz"] = nullptr;
        keep(core::B_R_HIGH, img(core::B_R_HIGH));
        keep(core::B_R_LOW, img(core::B_R_LOW));
    }
    if (name_is_named(common.FILE)) {
        j["name"] = common.FILE;
        for (int n = core::B_NAME + static_cast<int>(common.FILE.size()) + 1; n < core::B_NAME + core::NAME_SIZE; ++n) keep(n, img(n));
    } else {
        j["name"] = nullptr;
        for (int n = core::B_NAME; n < core::B_NAME + core::NAME_SIZE; ++n) keep(n, img(n));
    }
    const int fw = img(core::B_FIRMWARE);
    j["firmware"] = fw == 0 ? std::string("none") : std::to_string(fw / 16) + "." + std::to_string(fw % 16);
    const int stored = img(core::B_CHECKSUM);
    if (stored == core::CHECKSUM(img)) j["checksum"] = "good";
    else j["checksum"] = stored;
    j["channel_count"] = img(core::B_CHANNELS);

    Json& c = j["common"];
    for (const Flag& f : FLAGS) {
        if (f.on.empty()) c[std::string(f.key)] = common.*f.flag;
        else c[std::string(f.key)] = std::string(common.*f.flag ? f.on : f.off);
    }
    c["system_tone"] = std::string(core::LOCK[static_cast<std::size_t>(common.TONE - 1)]);
    c["interval"] = hundredths(common.RATE);
    if (common.TONE == 3) keep(core::B_FLAGS_A, img(core::B_FLAGS_A) & 32);
    keep(core::B_FLAGS_B, img(core::B_FLAGS_B) & (band == core::Band::VHF ? 0x0E : 0x0C));
    if (common.TOT >= TOT_LOW && common.TOT <= TOT_HIGH) {
        c["time_out"] = common.TOT;
    } else {
        c["time_out"] = nullptr;
        keep(core::B_TOT, img(core::B_TOT));
    }

    Json& channels = j["channels"] = Json::array();
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        Json ch;
        ch["channel"] = k;
        const auto decoded = core::DECODE_CHANNEL(img, run, k);
        for (const bool transmit : {true, false}) {
            const int first = core::record_byte(k, transmit ? 1 : 3);
            const double f = decoded ? (transmit ? decoded->TX_FREQ : decoded->RX_FREQ) : 0;
            const std::string text = json_frequency(f);
            if (decoded && channel_frequency(text, transmit, img, run).value) {
                ch[transmit ? "transmit" : "receive"] = text;
            } else {
                ch[transmit ? "transmit" : "receive"] = nullptr;
                keep(first, img(first));
                keep(first + 1, img(first + 1));
            }
        }
        for (const auto& [b, key] : TONES) {
            const auto [code, high] = tone_split(img(core::record_byte(k, b)));
            ch[std::string(key)] = std::string(trimmed(core::TONE_TEXT(code)));
            keep(core::record_byte(k, b), high);
        }
        if (k > 1) keep(core::record_byte(k, 8), img(core::record_byte(k, 8)));
        channels.push_back(ch);
    }
    if (!unknown.empty()) {
        Json& u = j["unknown"];
        for (const auto& [n, bits] : unknown) u[std::to_string(n)] = bits;
    }
    return j;
}

// Reads a JSON image, gathering every refusal as "path: reason".
class Builder {
public:
    Builder(const Json& j, Problems& problems) : j_(j), problems_(problems) {}

    std::optional<core::Image> build() {
        if (!j_.is_object()) {
            fail("", "an object is expected");
            return std::nullopt;
        }
        keys(j_, "", {"band", "first_if", "step_khz", "name", "firmware", "checksum", "channel_count", "common", "channels", "unknown"});
        header();
        unknown_bytes();
        common();
        // Channels are read in the band and step of the header: not without them.
        if (!problems_.any()) channels();
        cover_check();
        checksum();
        if (problems_.any()) return std::nullopt;
        return img_;
    }

private:
    void fail(const std::string& path, const std::string& why) { problems_.add(0, 0, (path.empty() ? "" : path + ": ") + why); }

    void keys(const Json& o, const std::string& path, std::set<std::string> allowed, std::set<std::string> optional = {"unknown"}) {
        for (const auto& [k, v] : o.items())
            if (!allowed.contains(k)) fail(path + (path.empty() ? "" : ".") + excerpt(k), "unknown key");
        for (const std::string& k : allowed)
            if (!o.contains(k) && !optional.contains(k)) fail(path + (path.empty() ? "" : ".") + k, "missing");
    }

    // The member at key as text, refusing anything else; nullable members give "" for null.
    const Json* member(const Json& o, const std::string& key) { return o.contains(key) ? &o.at(key) : nullptr; }

    std::optional<std::string> text(const Json& o, const std::string& key, const std::string& path) {
        const Json* v = member(o, key);
        if (!v) return std::nullopt;
        if (!v->is_string()) {
            fail(path, "a text in quotes is expected, not " + json_excerpt(*v));
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    std::optional<int> whole(const Json& o, const std::string& key, const std::string& path, int low, int high) {
        const Json* v = member(o, key);
        if (!v) return std::nullopt;
        if (!v->is_number_integer() || v->get<long long>() < low || v->get<long long>() > high) {
            fail(path, json_excerpt(*v) + " is not a whole number " + std::to_string(low) + " to " + std::to_string(high));
            return std::nullopt;
        }
        return v->get<int>();
    }

    void header() {
        if (const auto band = text(j_, "band", "band")) {
            if (*band == "VHF" || *band == "vhf") core::set_band(run_, core::Band::VHF);
            else if (*band == "UHF" || *band == "uhf") core::set_band(run_, core::Band::UHF);
            else if (*band == "800") core::set_band(run_, core::Band::B800);
            else {
                fail("band", "'" + excerpt(*band) + "' is not VHF, UHF or 800");
                return;  // the step and the channels mean nothing without it
            }
        }
        const core::Band band = core::band_of(run_);
        img_(core::B_FLAGS_B) = static_cast<std::uint8_t>(band == core::Band::VHF ? 1 : band == core::Band::B800 ? 2 : 0);
        if (const auto f = whole(j_, "first_if", "first_if", 45, 48)) {
            if (*f != 45 && *f != 48) fail("first_if", std::to_string(*f) + " is not 45 or 48");
            run_.FIRST_IF = *f;
            if (*f == 48) img_(core::B_FLAGS_B) |= 16;
        }
        if (const Json* s = member(j_, "step_khz"); s && !s->is_null()) {
            step_named_ = true;
            const auto it = std::find_if(STEPS.begin(), STEPS.end(), [&](const StandardStep& st) {
                return st.band == band && s->is_number() && s->get<double>() == st.khz;
            });
            if (it == STEPS.end()) {
                fail("step_khz", json_excerpt(*s) + " is not a step of the " + std::string(core::band_word(band)) +
                                     " band (" + (band == core::Band::VHF ? "5 or 6.25" : band == core::Band::UHF ? "12.5" : "6.25") + ")");
            } else {
                img_(core::B_R_HIGH) = static_cast<std::uint8_t>(it->r / 256);
                img_(core::B_R_LOW) = static_cast<std::uint8_t>(it->r % 256);
            }
        }
        if (const auto fw = text(j_, "firmware", "firmware")) {
            int major = 0, minor = 0;
            char end = 0;
            if (*fw == "none") {
            } else if (std::sscanf(fw->c_str(), "%d.%d%c", &major, &minor, &end) == 2 && major >= 0 && major <= 15 &&
                       minor >= 0 && minor <= 15 && fw->find_first_not_of("0123456789.") == std::string::npos && !(major == 0 && minor == 0)) {
                img_(core::B_FIRMWARE) = static_cast<std::uint8_t>(major * 16 + minor);
            } else {
                fail("firmware", "'" + excerpt(*fw) + "' is not none or a version such as 3.0 (each part 0 to 15)");
            }
        }
        if (const auto n = whole(j_, "channel_count", "channel_count", 0, 255)) img_(core::B_CHANNELS) = static_cast<std::uint8_t>(*n);
    }

    void unknown_bytes() {
        const Json* u = member(j_, "unknown");
        if (!u) return;
        if (!u->is_object()) {
            fail("unknown", "an object of byte numbers is expected");
            return;
        }
        for (const auto& [key, v] : u->items()) {
            const std::string path = "unknown." + excerpt(key);
            int n = 0;
            if (key.empty() || key.size() > 3 || key.find_first_not_of("0123456789") != std::string::npos ||
                (n = std::stoi(key)) < 1 || n > core::IMAGE_SIZE) {
                fail(path, "unknown key: a byte number 1 to 128 is expected");
                continue;
            }
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255) {
                fail(path, json_excerpt(v) + " is not a byte value 0 to 255");
                continue;
            }
            unknown_[n] = v.get<int>();
            img_(n) |= static_cast<std::uint8_t>(unknown_[n]);
        }
    }

    void common() {
        const Json* c = member(j_, "common");
        if (!c) return;
        if (!c->is_object()) {
            fail("common", "an object is expected");
            return;
        }
        std::set<std::string> allowed = {"system_tone", "interval", "time_out"};
        for (const Flag& f : FLAGS) allowed.insert(std::string(f.key));
        keys(*c, "common", allowed, {});
        Common common;
        for (const Flag& f : FLAGS) {
            const std::string key(f.key), path = "common." + key;
            const Json* v = member(*c, key);
            if (!v) continue;
            if (f.on.empty()) {
                if (v->is_boolean()) common.*f.flag = v->get<bool>();
                else fail(path, json_excerpt(*v) + " is not true or false");
            } else if (v->is_string() && (v->get<std::string>() == f.on || v->get<std::string>() == f.off)) {
                common.*f.flag = v->get<std::string>() == f.on;
            } else {
                fail(path, json_excerpt(*v) + " is not \"" + std::string(f.on) + "\" or \"" + std::string(f.off) + "\"");
            }
        }
        if (const auto t = text(*c, "system_tone", "common.system_tone")) {
            const auto it = std::find(core::LOCK.begin(), core::LOCK.end(), *t);
            if (it == core::LOCK.end()) fail("common.system_tone", "'" + excerpt(*t) + "' is not 832.5, 847.5 or 682.5");
            else common.TONE = static_cast<int>(it - core::LOCK.begin()) + 1;
        }
        tone3_ = common.TONE == 3;
        if (const auto t = text(*c, "interval", "common.interval")) {
            // Whole hundredths of a second, as byte 5 holds them.
            unsigned whole_s = 0, cents = 0;
            char end = 0;
            if (t->size() == 4 && std::sscanf(t->c_str(), "%1u.%2u%c", &whole_s, &cents, &end) == 2 &&
                t->find_first_not_of("0123456789.") == std::string::npos && whole_s * 100 + cents <= 255) {
                common.RATE = static_cast<int>(whole_s * 100 + cents);
            } else {
                fail("common.interval", "'" + excerpt(*t) + "' is not an interval in seconds with two decimals, 0.00 to 2.55");
            }
        }
        const Json* tot = member(*c, "time_out");
        tot_named_ = tot && !tot->is_null();
        if (tot_named_) {
            if (const auto s = whole(*c, "time_out", "common.time_out", TOT_LOW, TOT_HIGH)) {
                common.TOT = *s;
                // The timer counts 2.56 s: a value that would read back as another is refused, not moved.
                if (tot_of_byte(byte_of_tot(*s)) != *s) {
                    int below = *s, above = *s;
                    while (tot_of_byte(byte_of_tot(below)) != below) --below;
                    while (tot_of_byte(byte_of_tot(above)) != above) ++above;
                    fail("common.time_out", std::to_string(*s) + " would read back as " + std::to_string(tot_of_byte(byte_of_tot(*s))) +
                                                " (the timer counts 2.56 s): " + std::to_string(below) + " or " + std::to_string(above) + " are kept");
                }
            }
        }
        const Json* name = member(j_, "name");
        name_named_ = name && !name->is_null();
        if (name_named_) {
            if (const auto n = text(j_, "name", "name")) {
                if (!name_is_named(*n)) fail("name", "'" + excerpt(*n) + "' is not a name of up to 8 characters A-Z, 0-9, - and _");
                else common.FILE = *n;
                name_size_ = static_cast<int>(n->size());
            }
        }
        const core::Image before = img_;
        core::ENCODE_COMMON(img_, common);
        // Bytes a null leaves to "unknown" keep what it gave them.
        if (!tot_named_) img_(core::B_TOT) = before(core::B_TOT);
        if (!name_named_)
            for (int n = core::B_NAME; n < core::B_NAME + core::NAME_SIZE; ++n) img_(n) = before(n);
        else
            for (int n = core::B_NAME + name_size_ + 1; n < core::B_NAME + core::NAME_SIZE; ++n) img_(n) = before(n);
        img_(core::B_FLAGS_A) |= before(core::B_FLAGS_A) & (tone3_ ? 32 : 0);
    }

    void channels() {
        const Json* list = member(j_, "channels");
        if (!list) return;
        if (!list->is_array() || list->size() != core::CHANNEL_COUNT) {
            fail("channels", "a list of the 14 channels is expected");
            return;
        }
        for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
            const std::string path = "channels[" + std::to_string(k - 1) + "]";
            const Json& ch = (*list)[static_cast<std::size_t>(k - 1)];
            if (!ch.is_object()) {
                fail(path, "an object is expected");
                continue;
            }
            keys(ch, path, {"channel", "transmit", "receive", "tx_tone", "rx_tone", "enc_tone"}, {});
            if (const auto n = whole(ch, "channel", path + ".channel", 1, core::CHANNEL_COUNT); n && *n != k)
                fail(path + ".channel", std::to_string(*n) + " where channel " + std::to_string(k) + " belongs");
            auto decoded = core::DECODE_CHANNEL(img_, run_, k);
            bool fine = true, any = false;
            for (const bool transmit : {true, false}) {
                const std::string key = transmit ? "transmit" : "receive";
                const Json* v = member(ch, key);
                if (!v || v->is_null()) continue;
                words_named_.insert(core::record_byte(k, transmit ? 1 : 3));
                any = true;
                const auto f = text(ch, key, path + "." + key);
                if (!f) {
                    fine = false;
                    continue;
                }
                const auto checked = channel_frequency(*f, transmit, img_, run_);
                if (!checked.value) {
                    fail(path + "." + key, checked.error);
                    fine = false;
                } else if (decoded) {
                    (transmit ? decoded->TX_FREQ : decoded->RX_FREQ) = *checked.value;
                }
            }
            if (any && fine && decoded) {
                const core::EncodeResult r = core::ENCODE_CHANNEL(img_, run_, k, *decoded, false);
                if (r != core::EncodeResult::OK) fail(path, encode_failure(r, *decoded));
            }
            for (const auto& [b, key] : TONES) {
                const auto t = text(ch, std::string(key), path + "." + std::string(key));
                if (!t) continue;
                const auto tone = channel_tone(*t);
                if (!tone.value) {
                    fail(path + "." + std::string(key), tone.error);
                    continue;
                }
                const int n = core::record_byte(k, b);
                const int code = *core::TONE_CODE(*tone.value);
                const int high = unknown_.contains(n) ? unknown_[n] : 0;
                img_(n) = static_cast<std::uint8_t>(code | high);
                if (tone_split(code | high) != std::pair{code, high})
                    fail("unknown." + std::to_string(n), std::to_string(high) + " would make " + path + "." + std::string(key) + " read as " +
                                                         std::string(trimmed(core::TONE_TEXT(code | high))));
                tone_bytes_.insert(n);
            }
        }
    }

    // Bits that a named value says too would be said twice.
    void cover_check() {
        const bool vhf = core::band_of(run_) == core::Band::VHF;
        for (const auto& [n, bits] : unknown_) {
            if (tone_bytes_.contains(n)) continue;  // checked with the tone
            int said = 0xFF;
            if (n == core::B_FLAGS_A) said = tone3_ ? 0xFF & ~32 : 0xFF;
            else if (n == core::B_FLAGS_B) said = vhf ? 0xF1 : 0xF3;
            else if (n == core::B_R_HIGH || n == core::B_R_LOW) said = step_named_ ? 0xFF : 0;
            else if (n == core::B_TOT) said = tot_named_ ? 0xFF : 0;
            else if (n >= core::B_NAME) said = !name_named_ || n > core::B_NAME + name_size_ ? 0 : 0xFF;
            else if (n > core::B_CHECKSUM) {
                const int k = (n - 1) / core::RECORD_SIZE, b = n - core::RECORD_SIZE * k;
                if (b == 8) said = 0;
                else if (b <= 4) said = words_named_.contains(core::record_byte(k, b <= 2 ? 1 : 3)) ? 0xFF : 0;
            }
            if ((bits & said) != 0) fail("unknown." + std::to_string(n), "bits " + std::to_string(bits & said) + " are said by a named value");
        }
    }

    void checksum() {
        const Json* c = member(j_, "checksum");
        if (!c) return;
        if (c->is_string() && c->get<std::string>() == "good") img_(core::B_CHECKSUM) = core::CHECKSUM(img_);
        else if (c->is_number_integer() && c->get<long long>() >= 0 && c->get<long long>() <= 255) img_(core::B_CHECKSUM) = c->get<std::uint8_t>();
        else fail("checksum", json_excerpt(*c) + " is not \"good\" or a byte value 0 to 255");
    }

    const Json& j_;
    core::Image img_;
    core::RunSettings run_;
    std::map<int, int> unknown_;
    std::set<int> tone_bytes_, words_named_;
    bool step_named_ = false, tot_named_ = false, name_named_ = false, tone3_ = false;
    int name_size_ = 0;
    Problems& problems_;
};

}  // namespace

int run_dump(const DumpCommand& cmd, std::ostream& out, std::ostream& err) {
    const auto image = load_image(cli::file_to_read(cmd.path), err);
    if (!image) return TROUBLE;
    out << image_json(*image).dump(2) << "\n";
    return 0;
}

int run_build(const BuildCommand& cmd, std::ostream& out, std::ostream& err) {
    const std::string path = cli::file_to_read(cmd.json);
    std::string error;
    const auto text = read_text_file(path, error);
    if (!text) {
        err << error << "\n";
        return TROUBLE;
    }
    Problems problems(path);
    std::optional<core::Image> image;
    if (const auto j = read_json(*text, error)) image = Builder(*j, problems).build();
    else problems.add(0, 0, error);
    if (!image) {
        problems.tell(err);
        err << cmd.path << ": not written\n";
        return TROUBLE;
    }
    if (const std::string failure = write_image_file(cmd.path, *image, cmd.force); !failure.empty()) {
        err << cmd.path << ": " << failure << "\n";
        return TROUBLE;
    }
    out << cmd.path << ": built from " << path << "\n";
    return 0;
}

}  // namespace image_tool
