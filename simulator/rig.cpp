/*
 * Builds a Rig from text, either one of the built-in rig texts or a file's contents. Parse splits
 * each line into words with Tokens and hands them to a RigReader, which collects one UnitDraft per
 * unit line and adds the following fixture, fixtures and disturb lines to the latest draft. Only
 * after every line has been read does Parse turn the drafts into units, fixtures and ports that
 * share the rig's time, so a fault on any line yields no rig at all. Load looks up a built-in name
 * first and reads a file only when no name matches.
 */
#include "rig.h"

#include <fstream>
#include <map>
#include <sstream>

#include "fixtures.h"
#include "parse_count.h"

namespace qelsim {

namespace {

// Built once on first use and returned by reference, so every Load of a named rig parses the same
// text.
const std::map<std::string, std::string>& NamedRigs() {
    static const std::map<std::string, std::string> rigs = {
        {"default",
         "unit \"DMX-QEL\" input=pattern\n"
         "fixture moving-head uid=7FF1:00000575\n"
         "fixture dimmer-rack uid=7FF2:00001206\n"
         "fixture hazer uid=7FF1:00000A01\n"
         "fixture minimal uid=7FF3:00000004\n"},
        {"empty", "unit \"DMX-QEL\"\n"},
        {"loopback",
         "unit \"DMX-QEL\" input=loopback\n"
         "fixture moving-head uid=7FF1:00000575\n"},
        {"two-units",
         "unit \"DMX-QEL\" input=pattern\n"
         "fixture moving-head uid=7FF1:00000575\n"
         "unit \"DMX-QEL II\" model=1 serial=20050017 legacy-model\n"
         "fixture minimal uid=7FF3:00000009\n"},
        {"crowd", "unit \"DMX-QEL\"\nfixtures minimal 50 first-uid=7FF3:00000001\n"},
        {"faulty",
         "unit \"DMX-QEL\"\n"
         "fixture minimal uid=7FF3:00000101 faults=no-response\n"
         "fixture minimal uid=7FF3:00000102 faults=bad-checksum\n"
         "fixture minimal uid=7FF3:00000103 faults=wrong-transaction\n"
         "fixture minimal uid=7FF3:00000104 faults=wrong-sub-device\n"
         "fixture minimal uid=7FF3:00000105 faults=wrong-identity\n"
         "fixture minimal uid=7FF3:00000106 faults=malformed\n"},
        {"mute-fault",
         "unit \"DMX-QEL\"\n"
         "fixture minimal uid=7FF3:00000001\n"
         "fixture minimal uid=7FF3:00000002 faults=fails-to-mute\n"},
    };
    return rigs;
}

// Splits a line into words; a quoted word may hold blanks and '#', which elsewhere starts
// a comment that runs to the end of the line.
bool Tokens(const std::string& line, std::vector<std::string>* out, std::string* error) {
    // Scanning stops at the first '#' outside quotes, which is how comments are dropped; for
    // example unit "DMX-QEL II" model=1 # note gives the three words unit, DMX-QEL II and model=1.
    size_t i = 0;
    while (i < line.size() && line[i] != '#') {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                *error = "unterminated quote";
                return false;
            }
            // The quotes themselves are dropped, so a quoted word may also be empty.
            out->push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // An unquoted word ends at a blank or at '#', so a comment may follow a word with no
            // space between.
            size_t end = line.find_first_of(" \t\r#", i);
            if (end == std::string::npos) end = line.size();
            out->push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// "RECORD:FINISH", two durations.
bool ParseFlashTime(const std::string& text, FlashTime* t) {
    auto colon = text.find(':');
    // Both parts must parse; there is no range check between them as ParsePlugSchedule makes.
    return colon != std::string::npos && ParseDuration(text.substr(0, colon), &t->record) &&
           ParseDuration(text.substr(colon + 1), &t->finish);
}

// The parts of one unit block while the file is read.
struct UnitDraft {
    UnitIdentity identity;
    // Units read their input as scripted unless the unit line says otherwise.
    InputSource input = InputSource::kScripted;
    FlashTime flash;
    std::vector<std::shared_ptr<VirtualDevice>> fixtures;
    ReplyDisturbance disturbance;
    PlugSchedule plug;
};

class RigReader {
  public:
    explicit RigReader(SharedTime time) : time_(std::move(time)) {}

    bool Line(const std::vector<std::string>& t, std::string* error) {
        // Parse calls Line only with at least one word, so t[0] is always there.
        const std::string& what = t[0];
        if (what == "unit") return ReadUnit(t, error);
        // Every other item belongs to the latest unit, so none may come first.
        if (units_.empty()) return Fail("'" + what + "' before any unit", error);
        if (what == "fixture") return ReadFixture(t, error);
        if (what == "fixtures") return ReadFixtures(t, error);
        // disturb takes exactly one word; any other word count reaches the unknown-item message.
        if (what == "disturb" && t.size() == 2) {
            return ParseDisturbance(t[1], &units_.back().disturbance, error);
        }
        return Fail("unknown item '" + what + "'", error);
    }

    std::vector<UnitDraft>& Units() { return units_; }

  private:
    static bool Fail(const std::string& message, std::string* error) {
        *error = message;
        return false;
    }

    bool ReadUnit(const std::vector<std::string>& t, std::string* error) {
        if (t.size() < 2 || t[1].empty()) return Fail("a unit needs a name", error);
        UnitDraft u;
        u.identity.name = t[1];
        // Options may come in any order and a repeated one overrides the earlier value.
        for (size_t i = 2; i < t.size(); ++i) {
            const std::string& o = t[i];
            unsigned long v = 0;
            if (o == "legacy-model") {
                u.identity.legacyModelQuery = true;
            } else if (o == "factory") {
                u.identity.factoryMode = true;
            } else if (o.rfind("model=", 0) == 0 && ParseCount(o.substr(6), 0x7FFF, 10, &v)) {
                u.identity.model = static_cast<uint16_t>(v);
            } else if (o.rfind("serial=", 0) == 0 &&
                       ParseCount(o.substr(7), 0xFFFFFFFFul, 10, &v)) {
                // The serial is kept as written, while the unit's UID is built from its numeric
                // value.
                u.identity.serial = o.substr(7);
                u.identity.uid = rdm::MakeUid(kUnitManufacturer, static_cast<uint32_t>(v));
            } else if (o.rfind("input=", 0) == 0 && ParseInputSource(o.substr(6), &u.input)) {
            } else if (o.rfind("flash=", 0) == 0 && ParseFlashTime(o.substr(6), &u.flash)) {
            } else if (o.rfind("unplug=", 0) == 0) {
                // The schedule's own message is passed on unchanged, unlike the other options'
                // generic one.
                if (!ParsePlugSchedule(o.substr(7), &u.plug, error)) return false;
            } else {
                return Fail("bad unit option '" + o + "'", error);
            }
        }
        units_.push_back(std::move(u));
        return true;
    }

    bool ReadFixture(const std::vector<std::string>& t, std::string* error) {
        if (t.size() < 2) return Fail("a fixture needs a kind", error);
        // The counter moves on for each fixture line, even one with a uid=, so an automatic UID is
        // numbered by the fixture line's place among all fixture lines.
        rdm::Uid uid = rdm::MakeUid(0x7FFF, ++autoDevice_);
        std::vector<Fault> faults;
        std::optional<uint16_t> address;
        for (size_t i = 2; i < t.size(); ++i) {
            const std::string& o = t[i];
            // A uid= that fails to parse is tried as the other options and so ends as a bad
            // fixture option.
            if (o.rfind("uid=", 0) == 0 && rdm::ParseUid(o.substr(4), &uid)) continue;
            // As found on a stage: 0 for a fixture never given an address, or one whose
            // footprint runs past slot 512 (the fixture does not check what it was sent).
            unsigned long v = 0;
            if (o.rfind("address=", 0) == 0 && ParseCount(o.substr(8), 512, 10, &v)) {
                address = static_cast<uint16_t>(v);
                continue;
            }
            if (o.rfind("faults=", 0) != 0) return Fail("bad fixture option '" + o + "'", error);
            std::stringstream names(o.substr(7));
            std::string name;
            Fault f;
            // Faults are a comma-separated list and each one is set on the fixture; a name that is
            // repeated is just set twice.
            while (std::getline(names, name, ',')) {
                if (!ParseFault(name, &f)) return Fail("unknown fault '" + name + "'", error);
                faults.push_back(f);
            }
        }
        // The kind is checked only after the options, so a bad option is reported before an
        // unknown kind.
        auto fixture = MakeFixture(t[1], uid, time_);
        if (!fixture) return Fail("unknown fixture kind '" + t[1] + "'", error);
        for (Fault f : faults)
            fixture->SetFault(f, true);
        // The address applies only to the fixture's first model.
        if (address) fixture->Model(0).startAddress = *address;
        units_.back().fixtures.push_back(fixture);
        return true;
    }

    bool ReadFixtures(const std::vector<std::string>& t, std::string* error) {
        unsigned long count = 0;
        // The count is parsed with ParseCount under the limit 1000.
        if (t.size() < 3 || !ParseCount(t[2], 1000, 10, &count)) {
            return Fail("'fixtures' needs a kind and a count", error);
        }
        // Without first-uid the UIDs start from this fixed value.
        rdm::Uid first = rdm::MakeUid(0x7FFF, 0x10000);
        // Only one option is read after the count; any word beyond it is ignored.
        if (t.size() > 3 &&
            (t[3].rfind("first-uid=", 0) != 0 || !rdm::ParseUid(t[3].substr(10), &first))) {
            return Fail("bad option '" + t[3] + "'", error);
        }
        for (unsigned long i = 0; i < count; ++i) {
            // Fixture i gets first + i, so a count of 3 yields three consecutive UIDs starting at
            // first.
            auto fixture = MakeFixture(t[1], first + i, time_);
            if (!fixture) return Fail("unknown fixture kind '" + t[1] + "'", error);
            units_.back().fixtures.push_back(fixture);
        }
        return true;
    }

    SharedTime time_;
    std::vector<UnitDraft> units_;
    uint32_t autoDevice_ = 0;
};

}  // namespace

// The map keeps its keys sorted, so names come in alphabetical order.
std::vector<std::string> Rig::RigNames() {
    std::vector<std::string> names;
    for (const auto& [name, unused] : NamedRigs())
        names.push_back(name);
    return names;
}

std::optional<Rig> Rig::Parse(const std::string& text, std::string* error) {
    Rig rig;
    // The reader shares the rig's time, so every fixture it makes reads the same clock as the
    // units.
    RigReader reader(rig.time_);
    std::stringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<std::string> t;
        // A blank or comment-only line yields no words and is skipped, but it still counts in the
        // line number given in the message.
        if (!Tokens(line, &t, error) || (!t.empty() && !reader.Line(t, error))) {
            *error = "line " + std::to_string(number) + ": " + *error;
            return std::nullopt;
        }
    }
    // Drafts become units only once every line has been read, so a fault on any line leaves no
    // partial rig.
    for (UnitDraft& u : reader.Units()) {
        auto unit = std::make_shared<Unit>(u.identity, rig.time_);
        unit->Input().SetSource(u.input);
        unit->SetFlashTime(u.flash);
        for (auto& f : u.fixtures)
            unit->Attach(f);
        auto port = std::make_shared<UnitPort>(unit);
        port->Disturb(u.disturbance);
        // Ports and plug schedules are pushed together, so index i names the same unit in both.
        rig.ports_.push_back(port);
        rig.plugs_.push_back(u.plug);
    }
    return rig;
}

std::optional<Rig> Rig::Load(const std::string& nameOrPath, std::string* error) {
    // A built-in name is checked before any file, so a file with the same name as a built-in rig
    // is reached only under another path to it.
    auto named = NamedRigs().find(nameOrPath);
    if (named != NamedRigs().end()) return Parse(named->second, error);
    std::ifstream file(nameOrPath);
    if (!file) {
        std::string known;
        for (const auto& n : RigNames())
            known += (known.empty() ? "" : ", ") + n;
        *error = "no rig named '" + nameOrPath + "' and no such file (rigs: " + known + ")";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::optional<Rig> rig = Parse(text.str(), error);
    // A file's messages carry its path before the line number.
    if (!rig) *error = nameOrPath + ": " + *error;
    return rig;
}

std::vector<std::shared_ptr<VirtualDevice>> Rig::Fixtures(size_t unit) {
    std::vector<std::shared_ptr<VirtualDevice>> out;
    // Only responders that are VirtualDevice objects are returned, in the order the unit's line
    // holds them.
    for (auto& r : GetUnit(unit).Line().Responders()) {
        if (auto d = std::dynamic_pointer_cast<VirtualDevice>(r)) out.push_back(d);
    }
    return out;
}

}  // namespace qelsim
