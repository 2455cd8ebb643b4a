// Rigs by name and from files, and their errors.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "rig.h"
#include "sim_test_util.h"

namespace {

using namespace qelsim;

// Load takes a rig name. The default rig is one unit named DMX-QEL, with four fixtures and pattern
// input.
TEST(Rig, DefaultRigIsOneUnitWithFourFixtures) {
    std::string error;
    auto rig = Rig::Load(kDefaultRig, &error);
    ASSERT_TRUE(rig) << error;
    ASSERT_EQ(rig->UnitCount(), 1u);
    EXPECT_EQ(rig->GetUnit(0).Identity().name, "DMX-QEL");
    EXPECT_EQ(rig->Fixtures(0).size(), 4u);
    EXPECT_EQ(rig->GetUnit(0).Input().Source(), InputSource::kPattern);
}

// Each name from RigNames must load to at least one unit, and a failure prints the name together
// with the parser's error.
TEST(Rig, EveryNamedRigLoads) {
    for (const std::string& name : Rig::RigNames()) {
        std::string error;
        auto rig = Rig::Load(name, &error);
        ASSERT_TRUE(rig) << name << ": " << error;
        EXPECT_GE(rig->UnitCount(), 1u) << name;
    }
}

// Load also takes a file path. A quoted unit name keeps its space, serial=77 becomes a UID under
// kUnitManufacturer, and faults takes a comma-separated list. "fixtures minimal 3" makes three
// fixtures whose UIDs count up from first-uid, so the third is 7FF3:00000012. Fixture lines belong
// to the unit line above them.
TEST(Rig, FileDescribesUnitsFixturesFaultsAndDisturbances) {
    std::string path = ::testing::TempDir() + "/qel_rig.txt";
    std::ofstream(path) << "# two units\n"
                           "unit \"Left unit\" model=2 serial=77 legacy-model input=loopback\n"
                           "fixture moving-head uid=7FF1:00000001 faults=no-response,bad-checksum\n"
                           "disturb delay=1ms\n"
                           "unit Right\n"
                           "fixtures minimal 3 first-uid=7FF3:00000010\n";
    std::string error;
    auto rig = Rig::Load(path, &error);
    ASSERT_TRUE(rig) << error;
    ASSERT_EQ(rig->UnitCount(), 2u);
    UnitIdentity left = rig->GetUnit(0).Identity();
    EXPECT_EQ(left.name, "Left unit");
    EXPECT_EQ(left.model, 2);
    EXPECT_TRUE(left.legacyModelQuery);
    EXPECT_EQ(left.uid, rdm::MakeUid(kUnitManufacturer, 77));
    auto fixtures = rig->Fixtures(0);
    ASSERT_EQ(fixtures.size(), 1u);
    EXPECT_TRUE(fixtures[0]->HasFault(Fault::kNoResponse));
    EXPECT_TRUE(fixtures[0]->HasFault(Fault::kBadChecksum));
    EXPECT_FALSE(fixtures[0]->HasFault(Fault::kWrongTransaction));
    EXPECT_EQ(rig->Fixtures(1).size(), 3u);
    EXPECT_EQ(rig->Fixtures(1)[2]->Uid(), rdm::MakeUid(0x7FF3, 0x12));
    std::remove(path.c_str());
}

// A # inside quotes is part of the name. Outside quotes it starts a comment even with no space
// before it, as in "minimal# no uid".
TEST(Rig, HashStartsACommentOnlyOutsideQuotes) {
    std::string error;
    auto rig =
        Rig::Parse("unit \"Unit #2\" model=3 # the spare\nfixture minimal# no uid\n", &error);
    ASSERT_TRUE(rig) << error;
    EXPECT_EQ(rig->GetUnit(0).Identity().name, "Unit #2");
    EXPECT_EQ(rig->GetUnit(0).Identity().model, 3);
    EXPECT_EQ(rig->Fixtures(0).size(), 1u);
}

// Each message carries the line number, counted from 1, and the offending text. flash needs two
// durations, and "soon", "nans", "1e30s" and "-1ms" are all refused. An unknown rig name gets a
// message that lists the known names, default among them.
TEST(Rig, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"fixture minimal\n", "line 1: 'fixture' before any unit"},
        {"unit U\nfixture laser\n", "line 2: unknown fixture kind 'laser'"},
        {"unit U\nfixture minimal faults=sleepy\n", "line 2: unknown fault 'sleepy'"},
        {"unit U model=99999\n", "line 1: bad unit option 'model=99999'"},
        {"unit U flash=2ms\n", "line 1: bad unit option 'flash=2ms'"},
        {"unit U flash=2ms:soon\n", "line 1: bad unit option 'flash=2ms:soon'"},
        {"unit U flash=nans:1s\n", "line 1: bad unit option 'flash=nans:1s'"},
        {"unit U flash=0s:1e30s\n", "line 1: bad unit option 'flash=0s:1e30s'"},
        {"unit U flash=-1ms:1s\n", "line 1: bad unit option 'flash=-1ms:1s'"},
        {"unit U\ndisturb pause=3\n", "line 2: bad reply disturbance 'pause=3'"},
        {"unit\n", "line 1: a unit needs a name"},
        {"unit U\nfixtures minimal\n", "line 2: 'fixtures' needs a kind and a count"},
        {"unit \"Unit #2\n", "line 1: unterminated quote"},
        {"unit U\nfixture \"minimal uid=7FF3:00000001\n", "line 2: unterminated quote"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Rig::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    std::string error;
    EXPECT_FALSE(Rig::Load("no-such-rig", &error));
    EXPECT_NE(error.find("no rig named 'no-such-rig'"), std::string::npos);
    EXPECT_NE(error.find("default"), std::string::npos);
}

// An empty message means the text must parse, and then the schedule is checked. Durations may be
// fractional and given in s or ms, so 1.5s:250ms gives 1500 ms and 250 ms, and with no option both
// are zero. FOR must be above zero and below EVERY. A missing part, a missing unit or a negative
// value gives the format message.
TEST(Rig, UnplugScheduleOption) {
    using namespace std::chrono_literals;
    struct Case {
        const char* text;
        const char* message;  // empty: parses
        Duration every{}, away{};
    };
    const Case cases[] = {
        {"unit U unplug=30s:3s\n", "", 30s, 3s},
        {"unit U unplug=1.5s:250ms\n", "", 1500ms, 250ms},
        {"unit U\n", "", 0s, 0s},
        {"unit U unplug=3s:3s\n",
         "line 1: unplug wants a time away (FOR) above zero and shorter than EVERY"},
        {"unit U unplug=3s:0s\n",
         "line 1: unplug wants a time away (FOR) above zero and shorter than EVERY"},
        {"unit U unplug=30s\n", "line 1: unplug wants EVERY:FOR, two durations such as 30s:3s"},
        {"unit U unplug=30:3s\n", "line 1: unplug wants EVERY:FOR, two durations such as 30s:3s"},
        {"unit U unplug=-1s:1s\n", "line 1: unplug wants EVERY:FOR, two durations such as 30s:3s"},
        {"unit U unplug=\n", "line 1: unplug wants EVERY:FOR, two durations such as 30s:3s"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto rig = Rig::Parse(c.text, &error);
        EXPECT_EQ(error, c.message) << c.text;
        if (!rig) continue;
        EXPECT_EQ(rig->Plug(0).every, c.every) << c.text;
        EXPECT_EQ(rig->Plug(0).away, c.away) << c.text;
    }
}

// With 10s:2s an absence begins every 10 s, starting at 10 s, and lasts 2 s, so the unit is away
// during [10 s, 12 s), [20 s, 22 s) and so on. At 35 s three absences have begun and the next
// change is at 40 s. A default schedule is always present, and its next change is Duration::max().
TEST(Rig, UnplugScheduleTimesTheAbsences) {
    using namespace std::chrono_literals;
    const PlugSchedule p{10s, 2s};
    struct Case {
        Duration since;
        int64_t absences;
        bool present;
        Duration next;
    };
    const Case cases[] = {
        {0s, 0, true, 10s},  {9999ms, 0, true, 10s}, {10s, 1, false, 12s}, {11999ms, 1, false, 12s},
        {12s, 1, true, 20s}, {20s, 2, false, 22s},   {35s, 3, true, 40s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.AbsencesBegun(c.since), c.absences) << c.since.count();
        EXPECT_EQ(p.PresentAt(c.since), c.present) << c.since.count();
        EXPECT_EQ(p.NextChange(c.since), c.next) << c.since.count();
    }
    const PlugSchedule never;
    EXPECT_TRUE(never.PresentAt(1h));
    EXPECT_EQ(never.AbsencesBegun(1h), 0);
    EXPECT_EQ(never.NextChange(1h), Duration::max());
}

// A test whose rig text is wrong fails with the parser's message and carries on with a bare
// unit instead of crashing the whole run.
TEST(RigHarness, ARigThatDoesNotParseFailsTheTest) {
    // EXPECT_NONFATAL_FAILURE passes only if the block reports exactly one non-fatal failure whose
    // message contains this text. A fatal failure from the harness would not satisfy it.
    EXPECT_NONFATAL_FAILURE(
        {
            simtest::RigHarness h("unit\n");
            EXPECT_EQ(h.Rig().UnitCount(), 1u);
            EXPECT_TRUE(h.Rig().Fixtures(0).empty());
        },
        "the rig does not parse: line 1: a unit needs a name");
}

}  // namespace
