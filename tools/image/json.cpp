// dump --json and build --json: the whole image as text a fleet can keep
// under version control. Every byte comes back: a value the editors could
// not give (an odd divider, a time-out out of range, a name the name check
// refuses) is written as null, and what no value says (spare bits, the
// unused eighth bytes of records 2 to 14, high bits of a tone code, the bytes
// after a name's end) is kept by byte number under "unknown".
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "core/dos_name.h"
#include "core/encoding.h"
#include "core/rules_channel.h"
#include "core/rules_common.h"
#include "core/tables.h"
#include "tools/image/channel_check.h"
#include "tools/image/channel_text.h"
#include "tools/image/commands.h"
#include "tools/image/image_file.h"
#include "tools/image/json_read.h"
#include "tools/image/problems.h"

namespace image_tool {

namespace {

using core::Common;
using core::Setting;

std::string key_of(Setting s) { return std::string(core::setting(s).json_key); }

// The settings under "common", in the table's order; the name is a header field.
bool under_common(const core::CommonSetting& s) { return s.key != Setting::NAME; }

// A flag's two words as a dump writes them: the editor's, trimmed.
std::string_view flag_word(const core::CommonSetting& s, bool on) { return trimmed(on ? s.editor.on : s.editor.off); }

// Six decimals are printed, then trailing zeros are dropped while more than four decimals remain,
// since a text with four ends five places after the dot's position. So 146.52 gives 146.5200 and
// 146.50625 stays 146.50625.
std::string json_frequency(double mhz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", mhz);
    std::string text = buf;
    while (text.size() > text.find('.') + 5 && text.back() == '0') text.pop_back();
    return text;
}

// The bits of a tone code that its text does not say.
int tone_high_bits(int code) { return core::tone_code_read(code) == code ? 0 : code & core::TONE_HIGH_BITS; }

// Byte 6's bits that no value says.
int flags_b_unsaid(core::Band band) { return core::SPARE_BITS.mask | core::band_code_free(band); }

// Each part is written as its value, or as null with its raw bytes passed to keep. The order of
// the assignments is the order of the keys in the text, because Json is an ordered object, and
// "unknown" comes last as it is gathered on the way.
Json image_json(const core::Image& img) {
    core::RunSettings run;
    core::BAND_FROM_IMAGE(img, run);
    const core::Band band = core::band_of(run);
    const Common common = core::DECODE_COMMON(img);
    std::map<int, int> unknown;  // byte number -> bits no value says
    // A byte with no bits set gets no entry. A second call for the same byte would replace the
    // first, not add to it, so all the bits of a byte have to be given in one call.
    auto keep = [&](int n, int bits) {
        if (bits != 0) unknown[n] = bits;
    };

    Json j;
    j["band"] = std::string(core::band_word(band));
    j["first_if"] = run.FIRST_IF;
    const int r = core::reference_divider(img);
    // The divider is looked up among the steps of this band only, so one that belongs to another
    // band also counts as odd. The divider is spread over two bytes, and both are kept when it
    // matches no step.
    if (const core::BandStep* step = core::step_of_divider(band, r)) {
        j["step_khz"] = step->khz;
    } else {
        j["step_khz"] = nullptr;
        keep(core::B_R_HIGH, img(core::B_R_HIGH));
        keep(core::B_R_LOW, img(core::B_R_LOW));
    }
    if (core::image_name(common.FILE)) {
        j[key_of(Setting::NAME)] = common.FILE;
        // The name fills its bytes from B_NAME and the next byte is its end, so the leftovers
        // begin one further: after a name of 5 characters the first byte kept is B_NAME + 6.
        // cover_check draws the line at the same place.
        for (int n = core::B_NAME + static_cast<int>(common.FILE.size()) + 1; n < core::B_NAME + core::NAME_SIZE; ++n) keep(n, img(n));
    } else {
        j[key_of(Setting::NAME)] = nullptr;
        for (int n = core::B_NAME; n < core::B_NAME + core::NAME_SIZE; ++n) keep(n, img(n));
    }
    j["firmware"] = core::firmware_exact(img(core::B_FIRMWARE));
    // A matching checksum is written as a word, so that build works it out again after the text
    // has been edited. One that does not match is written as its number and comes back as it was.
    const int stored = img(core::B_CHECKSUM);
    if (stored == core::CHECKSUM(img)) j["checksum"] = "good";
    else j["checksum"] = stored;
    j["channel_count"] = img(core::B_CHANNELS);

    // An ordered Json object holds its members in a vector, so adding a key to j may move them.
    // This reference holds only until the next new key of j, and the loop below adds keys to c
    // alone.
    Json& c = j["common"];
    for (const core::CommonSetting& setting : core::COMMON_SETTINGS) {
        if (!under_common(setting)) continue;
        Json& v = c[std::string(setting.json_key)];
        std::visit(core::Overloaded{
                       [&](const core::Text&) {},
                       [&](const core::Flag& f) {
                           if (setting.json_words) v = std::string(flag_word(setting, common.*f.member));
                           else v = common.*f.member;
                       },
                       [&](const core::Choice& ch) { v = std::string(ch.words[static_cast<std::size_t>(common.*ch.member - 1)]); },
                       [&](const core::Number& n) {
                           // A number with decimals is written as its text, as the editor shows it.
                           if (n.decimals > 0) {
                               // This kind is never null: its text is written whatever the value,
                               // and interval takes an off-step value back with no more than a
                               // warning.
                               v = core::number_text(n, common.*n.member);
                           } else if (common.*n.member >= n.low && common.*n.member <= n.high) {
                               v = common.*n.member;
                           } else {
                               v = nullptr;
                               // The whole byte goes to "unknown", and common() puts it back after
                               // encoding when it meets the null.
                               keep(setting.bits.byte, img(setting.bits.byte));
                           }
                       },
                   },
                   setting.value);
    }
    // The system tone's byte 6 bit leaves byte 1's unsaid.
    if (common.TONE == 3) keep(core::SYSTEM_TONE_2.byte, img(core::SYSTEM_TONE_2.byte) & core::SYSTEM_TONE_2.mask);
    keep(core::B_FLAGS_B, img(core::B_FLAGS_B) & flags_b_unsaid(band));

    Json& channels = j["channels"] = Json::array();
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        Json ch;
        ch["channel"] = k;
        // One decoding serves both frequencies. When it yields nothing, both are written as null
        // and all four bytes of the two words are kept.
        const auto decoded = core::DECODE_CHANNEL(img, run, k);
        for (const bool transmit : {true, false}) {
            // The transmit word begins at byte 1 of the record and the receive word at byte 3,
            // each two bytes long.
            const int first = core::record_byte(k, transmit ? 1 : 3);
            const double f = decoded ? (transmit ? decoded->TX_FREQ : decoded->RX_FREQ) : 0;
            const std::string text = json_frequency(f);
            // The text, not the double, goes through the check that build applies to it, so the
            // rounding to six decimals is judged too. Each direction stands alone: a refused
            // receive still leaves transmit as text.
            if (decoded && channel_frequency(text, transmit, img, run).value) {
                ch[transmit ? "transmit" : "receive"] = text;
            } else {
                ch[transmit ? "transmit" : "receive"] = nullptr;
                keep(first, img(first));
                keep(first + 1, img(first + 1));
            }
        }
        for (const core::ToneByte& tone : core::TONE_BYTES) {
            const int n = core::record_byte(k, tone.record_byte);
            // The text names the tone the code reads as, and the line below keeps the bits that
            // reading drops. tones() puts the two together again.
            ch[std::string(tone.key)] = std::string(trimmed(core::TONE_TEXT(img(n))));
            keep(n, tone_high_bits(img(n)));
        }
        if (k > 1) keep(core::record_byte(k, 8), img(core::record_byte(k, 8)));
        channels.push_back(ch);
    }
    if (!unknown.empty()) {
        Json& u = j["unknown"];
        // The map is sorted by number, so byte 9 is written before byte 10 although the keys are
        // texts.
        for (const auto& [n, bits] : unknown) u[std::to_string(n)] = bits;
    }
    return j;
}

// Reads a JSON image, gathering every refusal as "path: reason".
class Builder {
public:
    // What the editors would have changed but the program keeps goes to warnings.
    Builder(const Json& j, Problems& problems, Problems& warnings) : j_(j), problems_(problems), warnings_(warnings) {}

    // The order of the steps matters. header() writes whole bytes and sets the band that channels
    // are read in, unknown_bytes() adds its bits to them, and common() and channels() then write
    // around those bits. A refusal does not end the pass at once, so one run can tell several of
    // them.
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
        // Comes after common() and channels(), because only they know which bytes were given by a
        // value and which were left to "unknown" by a null.
        cover_check();
        // Last of the writers, since "good" is worked out over the bytes as they stand at this
        // moment.
        checksum();
        if (problems_.any()) return std::nullopt;
        return img_;
    }

private:
    void fail(const std::string& path, const std::string& why) { problems_.add(0, 0, (path.empty() ? "" : path + ": ") + why); }
    void warn(const std::string& path, const std::string& why) { warnings_.add(0, 0, path + ": warning: " + why); }

    // A key that is present with null is not missing; only an absent one is. The default lets the
    // top level go without "unknown", while the callers for "common" and for a channel pass an
    // empty set and so require every key.
    void keys(const Json& o, const std::string& path, std::set<std::string> allowed, std::set<std::string> optional = {"unknown"}) {
        for (const auto& [k, v] : o.items())
            if (!allowed.contains(k)) fail(path + (path.empty() ? "" : ".") + excerpt(k), "unknown key");
        for (const std::string& k : allowed)
            if (!o.contains(k) && !optional.contains(k)) fail(path + (path.empty() ? "" : ".") + k, "missing");
    }

    // The member at key as text, refusing anything else; nullable members give "" for null.
    const Json* member(const Json& o, const std::string& key) { return o.contains(key) ? &o.at(key) : nullptr; }

    std::optional<std::string> as_text(const Json& v, const std::string& path) {
        if (v.is_string()) return v.get<std::string>();
        fail(path, "a text in quotes is expected, not " + json_excerpt(v));
        return std::nullopt;
    }

    // An absent key gives nothing and no refusal here, because keys() has already reported it as
    // missing. The same holds for whole().
    std::optional<std::string> text(const Json& o, const std::string& key, const std::string& path) {
        const Json* v = member(o, key);
        return v ? as_text(*v, path) : std::nullopt;
    }

    std::optional<int> as_whole(const Json& v, const std::string& path, int low, int high) {
        // The range is tested as long long before the value is narrowed to int, so a huge number
        // cannot wrap into range. A number written as 3.0 is refused, since the parser holds it as
        // floating point.
        if (v.is_number_integer() && v.get<long long>() >= low && v.get<long long>() <= high) return v.get<int>();
        fail(path, json_excerpt(v) + " is not a whole number " + std::to_string(low) + " to " + std::to_string(high));
        return std::nullopt;
    }

    std::optional<int> whole(const Json& o, const std::string& key, const std::string& path, int low, int high) {
        const Json* v = member(o, key);
        return v ? as_whole(*v, path, low, high) : std::nullopt;
    }

    // Fills run_, which the channel functions need, along with the header's bytes of the image. An
    // unknown band ends it early, so the later header fields are then not looked at.
    void header() {
        if (const auto band = text(j_, "band", "band")) {
            // The band's word, or the companion's word for it.
            const auto it = std::find_if(core::BANDS.begin(), core::BANDS.end(),
                                         [&](const core::BandRules& b) { return *band == b.word || *band == b.option; });
            if (it == core::BANDS.end()) {
                fail("band", "'" + excerpt(*band) + "' is not " + choices(core::BANDS, [](const core::BandRules& b) { return b.word; }));
                return;  // the step and the channels mean nothing without it
            }
            core::set_band(run_, it->band);
        }
        const core::Band band = core::band_of(run_);
        // Sets the whole byte, so it has to come before anything that adds bits to it, such as
        // unknown_bytes().
        img_(core::BAND_CODE.byte) = core::band_rules(band).code;
        const auto& ifs = core::FIRST_IF_MHZ;
        // The range test uses the two ends of the list, which therefore has to stay in ascending
        // order. A value between the ends that is not in the list is refused by the search below.
        if (const auto f = whole(j_, "first_if", "first_if", ifs.front(), ifs.back())) {
            if (std::find(ifs.begin(), ifs.end(), *f) == ifs.end())
                fail("first_if", std::to_string(*f) + " is not " + choices(ifs, [](int mhz) { return std::to_string(mhz); }));
            run_.FIRST_IF = *f;
            // Only the last entry of the list has a bit of its own to set; any other leaves the
            // byte alone.
            if (*f == ifs.back()) img_(core::FIRST_IF_48.byte) |= core::FIRST_IF_48.mask;
        }
        if (const Json* s = member(j_, "step_khz"); s && !s->is_null()) {
            // Set before the step is looked up, so a step that is refused still counts as named.
            // With null it stays false, and the two divider bytes come from "unknown".
            step_named_ = true;
            const auto steps = core::band_rules(band).steps;
            const auto it = std::find_if(steps.begin(), steps.end(), [&](const core::BandStep& st) {
                // An exact comparison is enough, because the dump writes the same table value and
                // a double comes back from its JSON text unchanged. A step without decimals may be
                // written as an integer.
                return s->is_number() && s->get<double>() == st.khz;
            });
            if (it == steps.end()) {
                fail("step_khz", json_excerpt(*s) + " is not a step of the " + std::string(core::band_word(band)) + " band (" +
                                     core::standard_steps_text(band) + ")");
            } else {
                // High byte first: a divider of 1000 would be stored as 3 and 232, as 3 * 256 +
                // 232 = 1000.
                img_(core::B_R_HIGH) = static_cast<std::uint8_t>(it->divider / 256);
                img_(core::B_R_LOW) = static_cast<std::uint8_t>(it->divider % 256);
            }
        }
        if (const auto fw = text(j_, "firmware", "firmware")) {
            if (const auto byte = core::firmware_byte(*fw)) img_(core::B_FIRMWARE) = *byte;
            else fail("firmware", "'" + excerpt(*fw) + "' is not none or a version such as 3.0 (each part 0 to 15)");
        }
        // Any byte value is taken, not just 0 to 14, because the dump writes this byte as it finds
        // it.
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
            // The length and the digits are tested before std::stoi, which therefore gets one to
            // three digits and cannot throw. "128" passes, while "0", "129" and "1a" are refused.
            if (key.empty() || key.size() > 3 || key.find_first_not_of("0123456789") != std::string::npos ||
                (n = std::stoi(key)) < 1 || n > core::IMAGE_SIZE) {
                fail(path, "unknown key: a byte number 1 to 128 is expected");
                continue;
            }
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255) {
                fail(path, json_excerpt(v) + " is not a byte value 0 to 255");
                continue;
            }
            // Kept in the map as well as in the image: tones() and cover_check() need to know
            // which bits came from here, and the image alone no longer tells.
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
        std::set<std::string> allowed;
        for (const core::CommonSetting& setting : core::COMMON_SETTINGS)
            if (under_common(setting)) allowed.insert(std::string(setting.json_key));
        // The allowed keys come from the settings table, so a setting added there is at once
        // required in the text.
        keys(*c, "common", allowed, {});
        Common common;
        // In the dump's order, so priority sampling is known before the interval.
        for (const core::CommonSetting& setting : core::COMMON_SETTINGS) {
            const Json* v = under_common(setting) ? member(*c, std::string(setting.json_key)) : nullptr;
            if (!v) continue;
            const std::string path = "common." + std::string(setting.json_key);
            std::visit(core::Overloaded{
                           [&](const core::Text&) {},
                           [&](const core::Flag& f) { flag(setting, f, *v, path, common); },
                           [&](const core::Choice& ch) { choice(ch, *v, path, common); },
                           [&](const core::Number& n) {
                               if (n.decimals > 0) interval(setting, n, *v, path, common);
                               else time_out(n, *v, path, common);
                           },
                       },
                       setting.value);
        }
        tone3_ = common.TONE == 3;
        const std::string name_key = key_of(Setting::NAME);
        const Json* name = member(j_, name_key);
        // False for null, which leaves the name's bytes to "unknown". A name that is refused
        // further down still counts as named.
        name_named_ = name && !name->is_null();
        if (name_named_) {
            if (const auto n = text(j_, name_key, name_key)) {
                if (const core::Check refused = core::check_image_name(*n, excerpt(*n))) fail(name_key, refused->reason);
                else common.FILE = *n;
                name_size_ = static_cast<int>(n->size());
            }
        }
        // Encoding writes over bytes that already hold bits from "unknown", so this copy is what
        // they are restored from.
        const core::Image before = img_;
        core::ENCODE_COMMON(img_, common);
        // Bytes a null leaves to "unknown" keep what it gave them.
        if (!tot_named_) img_(core::B_TOT) = before(core::B_TOT);
        if (!name_named_)
            for (int n = core::B_NAME; n < core::B_NAME + core::NAME_SIZE; ++n) img_(n) = before(n);
        else
            for (int n = core::B_NAME + name_size_ + 1; n < core::B_NAME + core::NAME_SIZE; ++n) img_(n) = before(n);
        // With this choice of tone the setting does not say these bits, so the ones from "unknown"
        // are added back after the encoding.
        if (tone3_) img_(core::SYSTEM_TONE_2.byte) |= before(core::SYSTEM_TONE_2.byte) & core::SYSTEM_TONE_2.mask;
    }

    void flag(const core::CommonSetting& setting, const core::Flag& f, const Json& v, const std::string& path, Common& common) {
        if (!setting.json_words) {
            if (v.is_boolean()) common.*f.member = v.get<bool>();
            else fail(path, json_excerpt(v) + " is not true or false");
            return;
        }
        // The words come from flag_word, as in the dump, so both sides change together when the
        // table does.
        const std::string_view on = flag_word(setting, true), off = flag_word(setting, false);
        if (v.is_string() && (v.get<std::string>() == on || v.get<std::string>() == off)) {
            common.*f.member = v.get<std::string>() == on;
        } else {
            fail(path, json_excerpt(v) + " is not \"" + std::string(on) + "\" or \"" + std::string(off) + "\"");
        }
    }

    void choice(const core::Choice& ch, const Json& v, const std::string& path, Common& common) {
        const auto t = as_text(v, path);
        if (!t) return;
        // The member counts from 1 and the list from 0: the second word is stored as 2, and the
        // dump subtracts 1 to find it again.
        const auto it = std::find(ch.words.begin(), ch.words.end(), *t);
        if (it == ch.words.end()) fail(path, "'" + excerpt(*t) + "' is not " + choices(ch.words, [](std::string_view w) { return w; }));
        else common.*ch.member = static_cast<int>(it - ch.words.begin()) + 1;
    }

    // Whole hundredths of a second, as byte 5 holds them. One off the editor's
    // steps is kept, as the program keeps a loaded one, and told.
    void interval(const core::CommonSetting& setting, const core::Number& n, const Json& v, const std::string& path, Common& common) {
        const auto t = as_text(v, path);
        if (!t) return;
        unsigned whole_s = 0, cents = 0;
        char end = 0;
        // Exactly one digit, a dot and two digits pass. "10.5" fails as the dot is not second, and
        // "1.5." because %c finds a character left over. The character test is needed as well,
        // since %2u would take the sign in "1.+5" or skip the blank in "1. 5".
        if (t->size() != 4 || std::sscanf(t->c_str(), "%1u.%2u%c", &whole_s, &cents, &end) != 2 ||
            t->find_first_not_of("0123456789.") != std::string::npos || whole_s * 100 + cents > core::INTERVAL_MAX) {
            fail(path, "'" + excerpt(*t) + "' is not an interval in seconds with two decimals, " + core::number_text(n, 0) + " to " +
                           core::number_text(n, core::INTERVAL_MAX));
            return;
        }
        // "1.25" becomes 1 * 100 + 25 = 125.
        common.*n.member = static_cast<int>(whole_s * 100 + cents);
        if (!core::shown(setting, common)) return;  // the editor does not show it
        if (const core::Check off = core::check_step(setting, common.*n.member)) warn(path, off->reason);
    }

    // The timer counts 2.56 s: a time-out that would read back as another is
    // refused, not moved; a dump never writes one.
    void time_out(const core::Number& n, const Json& v, const std::string& path, Common& common) {
        // Null is no fault: the flag stays false, the member keeps its default, and common()
        // restores the byte from "unknown" after encoding.
        tot_named_ = !v.is_null();
        if (!tot_named_) return;
        const auto s = as_whole(v, path, n.low, n.high);
        if (!s) return;
        common.*n.member = *s;
        if (const core::Check moved = core::check_time_out(*s)) fail(path, moved->reason);
    }

    void channels() {
        const Json* list = member(j_, "channels");
        if (!list) return;
        if (!list->is_array() || list->size() != core::CHANNEL_COUNT) {
            fail("channels", "a list of the 14 channels is expected");
            return;
        }
        for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
            // The path counts from 0 as JSON lists do, while "channel" counts from 1, so
            // channels[2] is channel 3.
            const std::string path = "channels[" + std::to_string(k - 1) + "]";
            const Json& ch = (*list)[static_cast<std::size_t>(k - 1)];
            if (!ch.is_object()) {
                fail(path, "an object is expected");
                continue;
            }
            std::set<std::string> allowed = {"channel", "transmit", "receive"};
            for (const core::ToneByte& tone : core::TONE_BYTES) allowed.insert(std::string(tone.key));
            keys(ch, path, allowed, {});
            // The place in the list decides which record is written. The number has to agree with
            // it, so a list put in another order is refused rather than renumbered.
            if (const auto n = whole(ch, "channel", path + ".channel", 1, core::CHANNEL_COUNT); n && *n != k)
                fail(path + ".channel", std::to_string(*n) + " where channel " + std::to_string(k) + " belongs");
            // Starts from the image as it stands, with the bits from "unknown" already in it. A
            // direction given as null thus keeps the frequency those bytes read as when the other
            // direction is encoded.
            auto decoded = core::DECODE_CHANNEL(img_, run_, k);
            bool fine = true, any = false;
            for (const bool transmit : {true, false}) {
                const std::string key = transmit ? "transmit" : "receive";
                const Json* v = member(ch, key);
                if (!v || v->is_null()) continue;
                // A word is known by its first byte, and cover_check looks both of its bytes up
                // under that number.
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
            // With both directions null nothing is encoded, and the four bytes stay as "unknown"
            // gave them. After a refusal nothing is encoded either, so the channel is not blamed
            // twice.
            if (any && fine && decoded) {
                const core::EncodeResult r = core::ENCODE_CHANNEL(img_, run_, k, *decoded, false);
                if (r != core::EncodeResult::OK) fail(path, std::string(core::encode_refusal(r)));
            }
            tones(ch, k, path);
        }
    }

    // The tones of channel k, and what the channel editor would say of them.
    // Build has no edition: the standard edition's words.
    void tones(const Json& ch, int k, const std::string& path) {
        int named = 0;
        for (const core::ToneByte& t : core::TONE_BYTES) {
            const std::string key(t.key);
            const auto text_given = text(ch, key, path + "." + key);
            if (!text_given) continue;
            const auto tone = channel_tone(*text_given);
            if (!tone.value) {
                fail(path + "." + key, tone.error);
                continue;
            }
            const int n = core::record_byte(k, t.record_byte);
            // The dereference relies on channel_tone having accepted the text first.
            const int code = *core::TONE_CODE(*tone.value);
            const int high = unknown_.contains(n) ? unknown_[n] : 0;
            img_(n) = static_cast<std::uint8_t>(code | high);
            // The first test refuses high bits that change the tone. The second refuses bits that
            // the code already has or that reading does not drop: with code 5 and high 1 the byte
            // is still 5, and if 5 reads as itself, tone_high_bits gives 0 and not 1.
            if (core::tone_code_read(code | high) != code || tone_high_bits(code | high) != high)
                fail("unknown." + std::to_string(n), std::to_string(high) + " would make " + path + "." + key + " read as " +
                                                     std::string(trimmed(core::TONE_TEXT(code | high))));
            tone_bytes_.insert(n);
            ++named;
        }
        if (named < static_cast<int>(core::TONE_BYTES.size())) return;  // refused already
        const auto text_of = [&](const core::ToneByte& t) { return core::TONE_TEXT(img_(core::record_byte(k, t.record_byte))); };
        const auto& bytes = core::TONE_BYTES;
        // Only a warning, so the pair of tones is built as given.
        if (const core::Check told = core::check_tones(text_of(bytes[0]), text_of(bytes[1]), core::Edition::STANDARD))
            warn(path + "." + told->path, told->reason);
    }

    // Bits that a named value says too would be said twice.
    void cover_check() {
        for (const auto& [n, bits] : unknown_) {
            if (tone_bytes_.contains(n)) continue;  // checked with the tone
            // The bits of byte n that a named value already gives, by default all of them. Each
            // case below clears those that are left to "unknown", and an entry may use only the
            // cleared ones.
            int said = 0xFF;
            if (n == core::SYSTEM_TONE_2.byte) said = tone3_ ? 0xFF & ~core::SYSTEM_TONE_2.mask : 0xFF;
            else if (n == core::B_FLAGS_B) said = 0xFF & ~flags_b_unsaid(core::band_of(run_));
            else if (n == core::B_R_HIGH || n == core::B_R_LOW) said = step_named_ ? 0xFF : 0;
            else if (n == core::B_TOT) said = tot_named_ ? 0xFF : 0;
            else if (n >= core::B_NAME) said = !name_named_ || n > core::B_NAME + name_size_ ? 0 : 0xFF;
            else if (n > core::B_CHECKSUM) {
                // Taking 1 off first makes a record's last byte count as 8 and not as 0 of the
                // next. With records of eight bytes, byte 20 gives k = 19 / 8 = 2 and b = 20 - 16
                // = 4, the receive word of channel 2. The name has to be tested before this
                // branch, or its bytes would be split up as records.
                const int k = (n - 1) / core::RECORD_SIZE, b = n - core::RECORD_SIZE * k;
                if (b == 8) said = 0;
                else if (b <= 4) said = words_named_.contains(core::record_byte(k, b <= 2 ? 1 : 3)) ? 0xFF : 0;
            }
            // Only the overlap is reported: were said 0xF7 and the entry 12, the message would
            // name bits 4.
            if ((bits & said) != 0) fail("unknown." + std::to_string(n), "bits " + std::to_string(bits & said) + " are said by a named value");
        }
    }

    void checksum() {
        const Json* c = member(j_, "checksum");
        if (!c) return;
        // A number is stored as given, even when it does not match the image, so that an image
        // dumped with a wrong checksum comes back byte for byte.
        if (c->is_string() && c->get<std::string>() == "good") img_(core::B_CHECKSUM) = core::CHECKSUM(img_);
        else if (c->is_number_integer() && c->get<long long>() >= 0 && c->get<long long>() <= 255) img_(core::B_CHECKSUM) = c->get<std::uint8_t>();
        else fail("checksum", json_excerpt(*c) + " is not \"good\" or a byte value 0 to 255");
    }

    // Held by reference, as are the two Problems, so all three have to outlive the Builder.
    const Json& j_;
    core::Image img_;
    core::RunSettings run_;
    std::map<int, int> unknown_;
    // Both hold image byte numbers: the tone bytes whose text was accepted, and the first byte of
    // each frequency word that was not null.
    std::set<int> tone_bytes_, words_named_;
    // The first three tell whether the value was given and not null, which decides between the
    // value and "unknown" as the source of its bytes. The last tells that the third system tone
    // was chosen.
    bool step_named_ = false, tot_named_ = false, name_named_ = false, tone3_ = false;
    // Means something only while name_named_ is true.
    int name_size_ = 0;
    Problems& problems_;
    Problems& warnings_;
};

}  // namespace

int run_dump(const DumpCommand& cmd, std::ostream& out, std::ostream& err) {
    const auto image = load_image(file_to_read(cmd.path), err);
    if (!image) return TROUBLE;
    // An indent of two puts each member on a line of its own, so that a changed setting shows as a
    // changed line.
    out << image_json(*image).dump(2) << "\n";
    return 0;
}

int run_build(const BuildCommand& cmd, std::ostream& out, std::ostream& err) {
    const std::string path = file_to_read(cmd.json);
    std::string error;
    const auto text = read_text_file(path, error);
    if (!text) {
        err << error << "\n";
        return TROUBLE;
    }
    // Two lists, because they end differently: anything in problems stops the build, while
    // warnings are told and the file is still written.
    Problems problems(path), warnings(path);
    std::optional<core::Image> image;
    // A text that is not acceptable JSON is put in the same list as the Builder's refusals, so
    // both are told in one way below.
    if (const auto j = read_json(*text, error)) image = Builder(*j, problems, warnings).build();
    else problems.add(0, 0, error);
    if (!image) {
        problems.tell(err);
        err << cmd.path << ": not written\n";
        return TROUBLE;
    }
    // Reached only with a complete image, so a refused text leaves the output path untouched.
    if (const std::string failure = write_image_file(cmd.path, *image, cmd.force); !failure.empty()) {
        err << cmd.path << ": " << failure << "\n";
        return TROUBLE;
    }
    // Told after the write has succeeded, so warnings never appear for a file that was not
    // written.
    warnings.tell(err);
    out << cmd.path << ": built from " << path << "\n";
    return 0;
}

}  // namespace image_tool
