// The same walk through qel-sim's pseudo-terminals and the serial backend, so the bytes go
// through the operating system as to a unit on USB.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "clock.h"
#include "driver.h"
#include "pty_server.h"
#include "rdm_walk.h"
#include "testing.h"

namespace {

using namespace simtest;

class PtyRig : public ::testing::Test {
  protected:
    void SetUp() override {
        qelio::testing::ResetLibraryState();
        std::string error;
        auto rig = qelsim::Rig::Load("default", &error);
        ASSERT_TRUE(rig) << error;
        rig_.emplace(std::move(*rig));
        server_ = std::make_unique<qelsim::PtyServer>(*rig_);
        ASSERT_TRUE(server_->Open(&error)) << error;
        std::string ports;
        for (const std::string& line : server_->PortLines())
            ports += line + ";";
        ::setenv("QELIO32_PORTS", ports.c_str(), 1);
        qelio::InstallDriver(qelio::MakeDriver("serial"));
        thread_ = std::thread([this] { server_->Serve(stop_); });
    }
    void TearDown() override {
        QIO_FreePort();
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::unsetenv("QELIO32_PORTS");
        qelio::InstallDriver(nullptr);
        qelio::testing::ResetLibraryState();
    }
    std::optional<qelsim::Rig> rig_;
    std::unique_ptr<qelsim::PtyServer> server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(PtyRig, TheDemoRigWorksThroughTheSerialBackend) {
    ASSERT_EQ(QIO_PortCount(), 1);
    char name[65];
    ASSERT_EQ(QIO_PortName(1, name, sizeof name), 7);
    EXPECT_STREQ(name, "DMX-QEL");
    ASSERT_EQ(QIO_OpenPort(1), 1);
    WalkReply serial = Exchange({0x03, 0x01});
    EXPECT_EQ(serial.status, 0);
    EXPECT_EQ(std::string(serial.data.begin(), serial.data.end()), std::string("20071234\0", 9));
    EXPECT_EQ(Exchange({0x22, 0x00, 0x00, 1, 2, 3}).status, 0);
    EXPECT_EQ(rig_->GetUnit(0).Output().Current().levels, (qelsim::Bytes{1, 2, 3}));
    EXPECT_EQ(Exchange({0x28, 0x01}).status, 0);
    EXPECT_EQ(Exchange({0x19}).status, 2);
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    std::vector<WalkBytes> uids = DiscoverAll([&] { pause(20); });
    ASSERT_EQ(uids.size(), 4u);
    std::map<int32_t, int> seen = MeetTheFixtures(uids, pause);
    for (int32_t status : {16, 17, 18, 32})
        EXPECT_GT(seen[status], 0) << status;
}

// The unit goes away while it is open (its server ends and its pseudo-terminal with it):
// calls fail with a failure code and a text, none hangs, and the port can be let go.
TEST_F(PtyRig, AUnitThatGoesAwayFailsTheCallsAndNothingHangs) {
    ASSERT_EQ(QIO_OpenPort(1), 1);
    ASSERT_EQ(Exchange({0x03, 0x01}).status, 0);
    stop_ = true;
    thread_.join();
    server_.reset();
    // Reading fails first; after that the port is looked for again and is not there.
    const int32_t expected[] = {QIO_ERR_PORTDATAIO, QIO_ERR_PORTSEARCH, QIO_ERR_PORTSTATUS};
    for (int32_t code : expected) {
        uint8_t buffer[QIO_COMMAND_BUFFER] = {0x03, 0x01};
        int32_t length = 2;
        EXPECT_EQ(QIO_Command(buffer, &length), code);
        char text[256];
        const int32_t n = QIO_LastError(text, sizeof text);
        EXPECT_EQ(std::string(text, n > 0 ? n : 0).rfind("USB_IO.ERROR_PORT", 0), 0u);
    }
    EXPECT_EQ(QIO_FreePort(), 0);
}

// Units served under fixed names in a directory of their own, to be pulled and put back.
class PtyUnplug : public ::testing::Test {
  protected:
    void Start(const std::string& rigText) {
        qelio::testing::ResetLibraryState();
        dir_ = ::testing::TempDir() + "/qel-unplug-XXXXXX";
        ASSERT_NE(::mkdtemp(dir_.data()), nullptr);
        std::string error;
        auto rig = qelsim::Rig::Parse(rigText, &error);
        ASSERT_TRUE(rig) << error;
        rig_.emplace(std::move(*rig));
        server_ = std::make_unique<qelsim::PtyServer>(*rig_, dir_);
        ASSERT_TRUE(server_->Open(&error)) << error;
        ASSERT_EQ(server_->PortLines(), std::vector<std::string>{Link() + "=U"});
        ::setenv("QELIO32_PORTS", server_->PortLines()[0].c_str(), 1);
        qelio::InstallDriver(qelio::MakeDriver("serial"));
        thread_ = std::thread([this] { server_->Serve(stop_, &toggles_); });
    }
    void TearDown() override {
        QIO_FreePort();
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        server_.reset();
        ::rmdir(dir_.c_str());
        ::unsetenv("QELIO32_PORTS");
        qelio::InstallDriver(nullptr);
        qelio::testing::ResetLibraryState();
    }
    std::string Link() const { return dir_ + "/ttyQEL0"; }
    bool LinkThere() const {
        struct stat st {};
        return ::stat(Link().c_str(), &st) == 0;  // follows the link to the terminal
    }
    // Waits (at most 5 s) for the unit to be there or gone as the system shows it.
    bool AwaitLink(bool there) const {
        for (int i = 0; i < 500; ++i) {
            if (LinkThere() == there) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A pulled unit: the open port fails, the path is gone, the port is not found.
    void ExpectGone() {
        ASSERT_TRUE(AwaitLink(false));
        EXPECT_FALSE(server_->Present(0));
        EXPECT_EQ(Exchange({0x04}).status, QIO_ERR_PORTDATAIO);
        EXPECT_EQ(Exchange({0x04}).status, QIO_ERR_PORTSEARCH);
        EXPECT_EQ(QIO_OpenPort(1), QIO_ERR_PORTSEARCH);
    }
    // A unit back under the same path: it opens and answers, having lost its power.
    void ExpectBack() {
        ASSERT_TRUE(AwaitLink(true));
        EXPECT_TRUE(server_->Present(0));
        ASSERT_EQ(QIO_OpenPort(1), 1);
        EXPECT_EQ(Exchange({0x04}).status, 0);
        EXPECT_FALSE(rig_->GetUnit(0).Output().Current().sending);
    }
    std::string dir_;
    std::optional<qelsim::Rig> rig_;
    std::unique_ptr<qelsim::PtyServer> server_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> toggles_{0};
    std::thread thread_;
};

TEST_F(PtyUnplug, OnDemandAndByTheToggleTheUnitGoesAndComesBackUnderItsPath) {
    Start("unit U\n");
    struct Step {
        const char* how;
        std::function<void()> pull, back;
    };
    const Step steps[] = {
        {"on demand", [this] { server_->Unplug(0); }, [this] { server_->Replug(0); }},
        {"toggle", [this] { ++toggles_; }, [this] { ++toggles_; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        ASSERT_EQ(QIO_OpenPort(1), 1);
        EXPECT_EQ(Exchange({0x22, 0x00, 0x00, 1, 2, 3}).status, 0);
        EXPECT_TRUE(rig_->GetUnit(0).Output().Current().sending);
        s.pull();
        ExpectGone();
        s.back();
        ExpectBack();
        EXPECT_EQ(QIO_FreePort(), 0);
    }
}

TEST_F(PtyUnplug, TheRigScheduleTakesTheUnitAwayAndBack) {
    Start("unit U unplug=2s:1s\n");
    ASSERT_EQ(QIO_OpenPort(1), 1);
    EXPECT_EQ(Exchange({0x22, 0x00, 0x00, 1, 2, 3}).status, 0);
    ExpectGone();
    ExpectBack();
}

}  // namespace
