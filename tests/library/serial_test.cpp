// The serial backend: port lists (QELIO32_PORTS, sysfs) and real exchanges through a
// pseudo-terminal with a peer thread.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver.h"
#include "drivers/serial_driver.h"
#include "lib_test_util.h"
#include "pty_peer.h"
#include "testing.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;
using qelio::serial::PortEntry;

// Entries are split on ';' and each at its first '=', with spaces trimmed. Empty entries and
// entries without a path are dropped, and a bare path is named after its last component.
TEST(SerialPorts, ParseOverride) {
    using V = std::vector<PortEntry>;
    EXPECT_EQ(qelio::serial::ParsePortsOverride(""), V{});
    EXPECT_EQ(qelio::serial::ParsePortsOverride("/dev/pts/3=DMX-QEL"),
              (V{{"/dev/pts/3", "DMX-QEL"}}));
    EXPECT_EQ(qelio::serial::ParsePortsOverride(" /dev/pts/3 = A B ;;/dev/ttyUSB1=x=y;/dev/foo;"),
              (V{{"/dev/pts/3", "A B"}, {"/dev/ttyUSB1", "x=y"}, {"/dev/foo", "foo"}}));
    // "=nopath" has no path and is dropped, while "/a=" keeps its path with an empty name.
    EXPECT_EQ(qelio::serial::ParsePortsOverride("=nopath;/a="), (V{{"/a", ""}}));
}

// Creates the parent directories first, and ends the text with a newline as sysfs attribute files
// do.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text << "\n";
}

// A fake sysfs: two FTDI units on different USB ports, one other USB serial adapter.
TEST(SerialPorts, ScanSysfsFindsFtdiUnitsInBusOrder) {
    // The pid in the directory name keeps parallel test runs from sharing one tree, and remove_all
    // clears anything left by an earlier run.
    const fs::path root = fs::temp_directory_path() / ("qel-sysfs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Builds a USB device directory with its id and product files, an interface directory holding
    // the tty, and the class/tty/<tty>/device symlink that points back into it.
    auto unit = [&](const std::string& usb, const std::string& tty, const std::string& vid,
                    const std::string& pid, const std::string& product) {
        const fs::path dev = root / "devices/pci0000:00/usb1" / usb;
        Write(dev / "idVendor", vid);
        Write(dev / "idProduct", pid);
        if (!product.empty()) Write(dev / "product", product);
        const fs::path port = dev / (usb + ":1.0") / tty;
        fs::create_directories(port);
        fs::create_directories(root / "class/tty" / tty);
        fs::create_symlink(port, root / "class/tty" / tty / "device");
    };
    unit("1-2", "ttyUSB0", "0403", "6001", "DMX-QEL second");
    unit("1-1", "ttyUSB1", "0403", "6001", "DMX-QEL first");
    unit("1-3", "ttyUSB2", "067b", "2303", "Other adapter");
    // A matching unit without a product file is still listed, named after its tty.
    unit("1-4", "ttyUSB3", "0403", "6001", "");
    // A tty with no device link is not a USB adapter and must not be listed.
    fs::create_directories(root / "class/tty/ttyS0");
    const auto ports = qelio::serial::ScanSysfs(root.string());
    // Three of the four units match 0403:6001; the 067b unit is left out. Ordering follows the USB
    // path, 1-1 before 1-2, not the tty number.
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0], (PortEntry{"/dev/ttyUSB1", "DMX-QEL first"}));
    EXPECT_EQ(ports[1], (PortEntry{"/dev/ttyUSB0", "DMX-QEL second"}));
    EXPECT_EQ(ports[2], (PortEntry{"/dev/ttyUSB3", "ttyUSB3"}));
    // A root that does not exist yields an empty list.
    EXPECT_TRUE(qelio::serial::ScanSysfs((root / "missing").string()).empty());
    fs::remove_all(root);
}

// Each test gets a fresh library state with the serial driver installed, and the port list comes
// from QELIO32_PORTS, not sysfs.
class SerialPty : public ::testing::Test {
  protected:
    void SetUp() override {
        qelio::testing::ResetLibraryState();
        qelio::InstallDriver(qelio::MakeDriver("serial"));
    }
    // The port is freed before the peer is destroyed, so the library never holds a pseudo-terminal
    // whose other side has gone.
    void TearDown() override {
        QIO_FreePort();
        peer_.reset();
        ::unsetenv("QELIO32_PORTS");
        qelio::InstallDriver(nullptr);
        qelio::testing::ResetLibraryState();
    }
    // The list holds the peer's terminal and a path that does not exist, so two ports are listed
    // but only port 1 can be opened.
    void StartPeer(PeerBehaviour b = MisbehavingUnit) {
        peer_ = std::make_unique<PtyPeer>();
        ::setenv("QELIO32_PORTS", (peer_->PortsEntry("DMX-QEL") + ";/nonexistent/tty=Gone").c_str(),
                 1);
        peer_->StartThread(std::move(b));
    }
    std::unique_ptr<PtyPeer> peer_;
};

TEST_F(SerialPty, ListsOpensAndExchanges) {
    StartPeer();
    // QIO_PortName returns the name's length: 7 for "DMX-QEL" and 4 for "Gone".
    EXPECT_EQ(QIO_PortCount(), 2);
    char name[80];
    EXPECT_EQ(QIO_PortName(1, name, sizeof name), 7);
    EXPECT_STREQ(name, "DMX-QEL");
    EXPECT_EQ(QIO_PortName(2, name, sizeof name), 4);
    ASSERT_EQ(QIO_OpenPort(1), 1);
    CommandResult r = RunCommand({0x00});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data, (Bytes{'D', 'M', 'X', '-', 'Q', 'E', 'L'}));
    for (int i = 0; i < 50; ++i) {
        r = RunCommand({0x25, static_cast<uint8_t>(i), 0, 0xFF});
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.data, (Bytes{static_cast<uint8_t>(i), 0, 0xFF}));
    }
    // The peer answers this command with status 7, so a nonzero status still comes back with its
    // data.
    r = RunCommand({0x0B});
    EXPECT_EQ(r.result, 7);
    EXPECT_EQ(r.data, (Bytes{0xAB, 0xCD}));
}

TEST_F(SerialPty, MissingDeviceNodeIsNotFound) {
    StartPeer();
    // Port 2's node does not exist, so opening it is a search failure (-2), not an I/O failure.
    EXPECT_EQ(QIO_OpenPort(2), -2);
    EXPECT_EQ(LastError(), Text("USB_IO.ERROR_PORTSEARCH", "OpenPort"));
}

TEST_F(SerialPty, ReopenAfterFreeAndPurgeOfStaleBytes) {
    StartPeer();
    ASSERT_EQ(QIO_OpenPort(1), 1);
    EXPECT_EQ(RunCommand({0x0E}).result, 0);  // leaves a stray reply behind
    ::usleep(20000);
    // The pause before freeing lets the stray reply reach the line's buffer first.
    EXPECT_EQ(QIO_FreePort(), 0);
    ASSERT_EQ(QIO_OpenPort(1), 1);
    // The stray frame is still in the line's buffer and nothing asked for a purge (only
    // the first request after load and a timeout or a wrong frame type do): it answers
    // the next request, whose own reply then answers the one after (a mismatch).
    CommandResult r = RunCommand({0x00});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data, (Bytes{'S', 'T', 'R', 'A', 'Y'}));
    EXPECT_EQ(RunCommand({0x01}).result, -6);
    EXPECT_EQ(RunCommand({0x01}).result, -3);  // a timeout sets the purge again
    r = RunCommand({0x00});
    EXPECT_EQ(r.data, (Bytes{'D', 'M', 'X', '-', 'Q', 'E', 'L'}));
}

TEST_F(SerialPty, HangUpIsAnInputOutputFailure) {
    StartPeer();
    ASSERT_EQ(QIO_OpenPort(1), 1);
    // Command 0x0C makes the peer hang up, and the library reports -1 with a data I/O message.
    EXPECT_EQ(RunCommand({0x0C}).result, -1);
    EXPECT_EQ(LastError(), Text("USB_IO.ERROR_PORTDATAIO", "QIO_Command"));
}

TEST_F(SerialPty, SlowPeerWithinThePerByteWait) {
    StartPeer();
    ASSERT_EQ(QIO_OpenPort(1), 1);
    const CommandResult r = RunCommand({0x0D});  // eight bytes 300 ms apart
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data, (Bytes{0x42}));
}

// A person without access to the device node learns why: -14 and a line about the
// dialout group. (As root, the check runs in a child that gives up its privileges.)
TEST(SerialDriverTest, PermissionDeniedNamesTheDialoutGroup) {
    const std::string node =
        (fs::temp_directory_path() / ("qel-locked-" + std::to_string(::getpid()))).string();
    { std::ofstream(node) << ""; }
    ::chmod(node.c_str(), 0600);
    // Only the child writes to stderr through the pipe; the parent reads everything it writes
    // until the pipe closes.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The open runs in a separate process so dropping privileges cannot affect the test runner.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], STDERR_FILENO);
        // Exit code 3 marks a failed privilege drop, which the parent then reports together with
        // the child's stderr.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::setenv("QELIO32_PORTS", (node + "=Locked").c_str(), 1);
        qelio::testing::ResetLibraryState();
        qelio::InstallDriver(qelio::MakeDriver("serial"));
        const int32_t r = QIO_OpenPort(1);
        // The child reports through its exit code and uses _exit so no test-runner teardown runs
        // twice.
        const bool textOk = LastError() == Text("USB_IO.ERROR_PORTSTATUS", "OpenPort");
        ::_exit(r == -14 && textOk ? 0 : 1);
    }
    ::close(out[1]);
    std::string err;
    char chunk[256];
    ssize_t n;
    // The parent closes its own write end first, so this read loop ends when the child exits.
    while ((n = ::read(out[0], chunk, sizeof chunk)) > 0)
        err.append(chunk, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::unlink(node.c_str());
    // The node is removed before any assertion so a failing test leaves no file behind.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_NE(err.find("no permission to open " + node), std::string::npos) << err;
    EXPECT_NE(err.find("'dialout' group"), std::string::npos) << err;
}

// Handle 12345 was never returned by Open, so each handle operation reports an invalid handle;
// Reload needs no handle and succeeds.
TEST(SerialDriverTest, UnknownHandlesAreRejected) {
    auto d = qelio::MakeDriver("serial");
    ASSERT_TRUE(d);
    uint32_t n = 0;
    uint8_t b = 0;
    EXPECT_EQ(d->Close(12345), qelio::kDriverInvalidHandle);
    EXPECT_EQ(d->QueueLength(12345, &n), qelio::kDriverInvalidHandle);
    EXPECT_EQ(d->Read(12345, &b, 1, &n), qelio::kDriverInvalidHandle);
    EXPECT_EQ(d->Write(12345, &b, 1, &n), qelio::kDriverInvalidHandle);
    EXPECT_EQ(d->SetTimeouts(12345, 0, 0), qelio::kDriverInvalidHandle);
    EXPECT_EQ(d->Purge(12345, 3), qelio::kDriverInvalidHandle);
    EXPECT_EQ(d->Reload(0x0403, 0x6001), qelio::kDriverOk);
    char desc[64];
    ::setenv("QELIO32_PORTS", "", 1);
    // An empty QELIO32_PORTS lists no ports, so index 0 and index -1 both report that the device
    // was not found.
    EXPECT_EQ(d->ListCount(&n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(d->ListDescription(0, desc), qelio::kDriverDeviceNotFound);
    qelio::DriverHandle h = 0;
    EXPECT_EQ(d->Open(-1, &h), qelio::kDriverDeviceNotFound);
    ::unsetenv("QELIO32_PORTS");
}

TEST(SerialDriverTest, LongNamesAreCutAt64WithoutNul) {
    auto d = qelio::MakeDriver("serial");
    ::setenv("QELIO32_PORTS", ("/dev/null=" + std::string(70, 'n')).c_str(), 1);
    uint32_t n = 0;
    EXPECT_EQ(d->ListCount(&n), 0);
    ASSERT_EQ(n, 1u);
    char desc[64];
    EXPECT_EQ(d->ListDescription(0, desc), 0);
    // The 70-character name is cut to 64 bytes with no terminating NUL, so the check compares
    // exactly 64 bytes and does not read desc as a C string.
    EXPECT_EQ(std::string(desc, 64), std::string(64, 'n'));
    ::unsetenv("QELIO32_PORTS");
}

// One program per unit: while one driver (standing in for another program) holds the
// unit, a second open is refused as a port that cannot be opened, the reason on standard
// error; the unit opens again once it is released. The superuser is kept out too.
TEST(SerialDriverTest, AUnitInUseIsRefusedToASecondOpener) {
    PtyPeer peer;
    ::setenv("QELIO32_PORTS", peer.PortsEntry("DMX-QEL").c_str(), 1);
    auto holder = qelio::MakeDriver("serial");
    auto second = qelio::MakeDriver("serial");
    uint32_t count = 0;
    // Each driver lists the ports on its own, as two separate programs would.
    ASSERT_EQ(holder->ListCount(&count), qelio::kDriverOk);
    ASSERT_EQ(second->ListCount(&count), qelio::kDriverOk);
    qelio::DriverHandle held = 0;
    ASSERT_EQ(holder->Open(0, &held), qelio::kDriverOk);

    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    // stderr goes to the pipe only for the refused open; it is restored before the assertions so
    // test output is not captured.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    qelio::DriverHandle refused = 0;
    const int32_t status = second->Open(0, &refused);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(err[1]);
    // Closing the write end before reading means an empty pipe returns 0 instead of blocking.
    char text[256] = {};
    const ssize_t n = ::read(err[0], text, sizeof text - 1);
    ::close(err[0]);
    // The refusal is reported as a port that cannot be opened, with a one-line reason naming the
    // slave path.
    EXPECT_EQ(status, qelio::kDriverDeviceNotOpened);
    EXPECT_EQ(std::string(text, n > 0 ? static_cast<size_t>(n) : 0),
              "qelio32: " + peer.SlavePath() + " is in use by another program\n");

    // Once the holder closes the unit, the same second driver can open it.
    EXPECT_EQ(holder->Close(held), qelio::kDriverOk);
    qelio::DriverHandle later = 0;
    EXPECT_EQ(second->Open(0, &later), qelio::kDriverOk);
    EXPECT_EQ(second->Close(later), qelio::kDriverOk);
    ::unsetenv("QELIO32_PORTS");
}

}  // namespace
}  // namespace qeltest
