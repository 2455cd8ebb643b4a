/*
 * Serves the library's Driver calls on Linux serial device nodes. Ports come either from the
 * QELIO32_PORTS list or from a sysfs scan for ttyUSB nodes whose USB device carries one fixed
 * vendor and product id. The list is cached in list_, and its indexes select ports for
 * ListDescription and Open. Each open port holds a file descriptor and its two time-outs in open_
 * under a handle, and every call takes the one mutex. Nonblocking descriptors in raw mode mean
 * that all waiting happens in poll, bounded by those time-outs.
 */
#include "drivers/serial_driver.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "notifier.h"

namespace qelio {
namespace serial {
namespace {

// Strips spaces, tabs, CR and LF from both ends. Input that is all blanks, or empty, gives an
// empty string.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// First line of a small sysfs file, trimmed; empty when missing.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return Trim(line);
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Returns the path without its last component: "/a/b" gives "/a", while "/a" or a path with no
// slash gives "/". This lets the sysfs walk reach the root and stop.
std::string Parent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Reads ';'-separated entries, each either "path=name" or a bare path named after its last
// component. For example, "/dev/ttyS0; /dev/x=Desk;" gives {/dev/ttyS0, ttyS0} and {/dev/x, Desk}.
// Blank entries and entries with an empty path are dropped.
std::vector<PortEntry> ParsePortsOverride(const std::string& list) {
    std::vector<PortEntry> ports;
    size_t pos = 0;
    // Uses `<=` so the text after the last ';' (or the whole string when there is none) is still
    // read. Setting pos to end + 1 past the size ends the loop.
    while (pos <= list.size()) {
        size_t end = list.find(';', pos);
        if (end == std::string::npos) end = list.size();
        const std::string entry = Trim(list.substr(pos, end - pos));
        pos = end + 1;
        if (entry.empty()) continue;
        const size_t eq = entry.find('=');
        PortEntry p;
        if (eq == std::string::npos) {
            p.path = entry;
            const size_t slash = entry.find_last_of('/');
            p.name = slash == std::string::npos ? entry : entry.substr(slash + 1);
        } else {
            p.path = Trim(entry.substr(0, eq));
            p.name = Trim(entry.substr(eq + 1));
        }
        if (!p.path.empty()) ports.push_back(p);
    }
    return ports;
}

// Results are sorted by the resolved device path, so the port order does not depend on the order
// readdir returns. Each port is named by the USB product string, or by the tty name when that
// string is missing.
std::vector<PortEntry> ScanSysfs(const std::string& sysRoot) {
    struct Found {
        std::string key;
        PortEntry entry;
    };
    std::vector<Found> found;
    const std::string ttyDir = sysRoot + "/class/tty";
    DIR* dir = ::opendir(ttyDir.c_str());
    if (!dir) return {};
    while (dirent* e = ::readdir(dir)) {
        const std::string tty = e->d_name;
        if (tty.rfind("ttyUSB", 0) != 0) continue;
        char real[PATH_MAX];
        const std::string link = ttyDir + "/" + tty + "/device";
        if (!::realpath(link.c_str(), real)) continue;
        // Walk up from the usb-serial port to the USB device that carries the identity.
        std::string dev = real;
        // The walk stops at sysRoot, so a node with no idVendor anywhere above it is skipped
        // below.
        while (dev.size() > sysRoot.size() && !Exists(dev + "/idVendor"))
            dev = Parent(dev);
        if (dev.size() <= sysRoot.size()) continue;
        if (ReadLine(dev + "/idVendor") != "0403" || ReadLine(dev + "/idProduct") != "6001") {
            continue;
        }
        std::string name = ReadLine(dev + "/product");
        if (name.empty()) name = tty;
        found.push_back({std::string(real), {"/dev/" + tty, name}});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.key < b.key; });
    std::vector<PortEntry> ports;
    for (const Found& f : found)
        ports.push_back(f.entry);
    return ports;
}

// When QELIO32_PORTS is set, even to an empty list, it replaces the sysfs scan entirely.
std::vector<PortEntry> Enumerate() {
    if (const char* list = std::getenv("QELIO32_PORTS")) return ParsePortsOverride(list);
    return ScanSysfs();
}

}  // namespace serial

namespace {

class SerialDriver final : public Driver {
  public:
    ~SerialDriver() override {
        for (auto& [h, port] : open_)
            CloseFd(port.fd);
    }

    // ListCount enumerates again on every call, whereas ListDescription and Open enumerate only
    // when nothing is cached. Their indexes therefore refer to the list as of the last count or
    // Reload.
    int32_t ListCount(uint32_t* count) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Refresh();
        *count = static_cast<uint32_t>(list_.size());
        return kDriverOk;
    }

    int32_t ListDescription(int32_t index, char* buffer64) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!listed_) Refresh();
        if (index < 0 || static_cast<size_t>(index) >= list_.size()) return kDriverDeviceNotFound;
        const std::string& name = list_[index].name;
        // Copies at most kDescriptionSize bytes and adds a terminator only when the name is
        // shorter than that.
        const size_t n = std::min<size_t>(name.size(), kDescriptionSize);
        std::memcpy(buffer64, name.data(), n);
        if (n < static_cast<size_t>(kDescriptionSize)) buffer64[n] = '\0';
        return kDriverOk;
    }

    int32_t Open(int32_t index, DriverHandle* handle) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!listed_) Refresh();
        if (index < 0 || static_cast<size_t>(index) >= list_.size()) return kDriverDeviceNotFound;
        const std::string& path = list_[index].path;
        // O_NONBLOCK keeps the open from waiting on modem lines and makes read and write answer
        // EAGAIN. Write and Read turn EAGAIN into poll waits.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (err == EBUSY) return InUse(path);  // held exclusively by its owner
            if (err == EACCES || err == EPERM) {
                Diagnose("no permission to open " + path +
                         ": add your user to the 'dialout' group "
                         "(sudo adduser $USER dialout) and log in again");
                return kDriverDeviceNotOpened;
            }
            if (err == ENOENT || err == ENODEV || err == ENXIO) return kDriverDeviceNotFound;
            Diagnose("cannot open " + path + ": " + std::strerror(err));
            return kDriverDeviceNotOpened;
        }
        // One program per unit, as the driver the library was written for has it. The
        // exclusive mode of the terminal keeps others out but not the superuser; the lock
        // keeps out every program that asks for it, and nothing is changed on a unit that
        // another program holds.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return InUse(path);
        }
        Configure(fd);
        // Handles start at 1 and only grow, so a closed handle is not handed out again.
        const DriverHandle h = next_++;
        // A new port has a 0 ms read time-out and a 1000 ms write time-out until SetTimeouts
        // changes them.
        open_[h] = Port{fd, 0, 1000};
        *handle = h;
        return kDriverOk;
    }

    int32_t Close(DriverHandle handle) override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = open_.find(handle);
        if (it == open_.end()) return kDriverInvalidHandle;
        CloseFd(it->second.fd);
        open_.erase(it);
        return kDriverOk;
    }

    int32_t Write(DriverHandle handle, const uint8_t* data, uint32_t count,
                  uint32_t* written) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Port* p = Find(handle);
        if (!p) return kDriverInvalidHandle;
        *written = 0;
        // Keeps writing until every byte is out. A full output buffer is waited on for up to
        // writeMs. A poll timeout ends with success but with *written below count, so callers must
        // compare the two.
        while (*written < count) {
            const ssize_t n = ::write(p->fd, data + *written, count - *written);
            if (n > 0) {
                *written += static_cast<uint32_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                pollfd pf{p->fd, POLLOUT, 0};
                const int r =
                    ::poll(&pf, 1, static_cast<int>(std::min<uint32_t>(p->writeMs, INT_MAX)));
                if (r == 0) return kDriverOk;  // write timeout: fewer bytes written
                if (r < 0 && errno != EINTR) return kDriverIoError;
                if (r > 0 && (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) return kDriverIoError;
                continue;
            }
            return kDriverIoError;
        }
        return kDriverOk;
    }

    int32_t QueueLength(DriverHandle handle, uint32_t* count) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Port* p = Find(handle);
        if (!p) return kDriverInvalidHandle;
        int n = 0;
        if (::ioctl(p->fd, FIONREAD, &n) < 0) return kDriverIoError;
        // FIONREAD reports 0 both for a quiet line and for a vanished unit; only poll flags tell
        // the two apart.
        if (n <= 0) {
            // Nothing waiting: a unit that went away (or a peer that hung up) shows here.
            pollfd pf{p->fd, POLLIN, 0};
            if (::poll(&pf, 1, 0) > 0 && (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) {
                return kDriverIoError;
            }
            n = 0;
        }
        *count = static_cast<uint32_t>(n);
        return kDriverOk;
    }

    int32_t SetTimeouts(DriverHandle handle, uint32_t readMs, uint32_t writeMs) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Port* p = Find(handle);
        if (!p) return kDriverInvalidHandle;
        p->readMs = readMs;
        p->writeMs = writeMs;
        return kDriverOk;
    }

    // Returns as soon as any bytes can be read, at most count of them. Otherwise it waits up to
    // readMs and returns success with *got 0. The deadline is fixed on entry, so EINTR and empty
    // wake-ups do not extend it.
    int32_t Read(DriverHandle handle, uint8_t* buffer, uint32_t count, uint32_t* got) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Port* p = Find(handle);
        if (!p) return kDriverInvalidHandle;
        *got = 0;
        if (count == 0) return kDriverOk;
        using Steady = std::chrono::steady_clock;
        const Steady::time_point until = Steady::now() + std::chrono::milliseconds(p->readMs);
        bool hungUp = false;
        for (;;) {
            const ssize_t n = ::read(p->fd, buffer, count);
            if (n > 0) {
                *got = static_cast<uint32_t>(n);
                return kDriverOk;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return kDriverIoError;
            // Nothing there: a raw terminal answers 0 (or EAGAIN) both while the line is
            // quiet and once it hung up, which only poll tells apart.
            if (hungUp) return kDriverIoError;
            const Steady::time_point now = Steady::now();
            // Rounds up so that, for example, 0.3 ms left still polls for 1 ms instead of 0. A
            // negative remainder is clamped to 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            pollfd pf{p->fd, POLLIN, 0};
            const int r = ::poll(&pf, 1, static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX)));
            if (r < 0 && errno != EINTR) return kDriverIoError;
            if (r == 0) return kDriverOk;  // read timeout, nothing read
            // A hang-up seen by poll is confirmed by one more read, which still returns any bytes
            // buffered before it. Only after that read does the hang-up become an I/O error.
            if (r > 0) hungUp = (pf.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            // A byte said to be there is read at once; a wake-up with none is given up
            // once the time-out has passed.
            if (r > 0 && !(pf.revents & POLLIN) && !hungUp && now >= until) return kDriverOk;
        }
    }

    // Bit 1 flushes input and bit 2 flushes output; with both bits set, both are flushed. A mask
    // with neither bit changes nothing, and the tcflush result is not checked.
    int32_t Purge(DriverHandle handle, uint32_t mask) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Port* p = Find(handle);
        if (!p) return kDriverInvalidHandle;
        const int which = (mask & 3) == 3 ? TCIOFLUSH : (mask & 1) ? TCIFLUSH : TCOFLUSH;
        if (mask & 3) ::tcflush(p->fd, which);
        return kDriverOk;
    }

    int32_t Reload(uint16_t, uint16_t) override {
        // ftdi_sio needs no reload: the next call sees the device list afresh, and the
        // caller reopens its port (the device node is opened and configured again).
        std::lock_guard<std::mutex> lock(mutex_);
        listed_ = false;
        return kDriverOk;
    }

  private:
    struct Port {
        int fd;
        uint32_t readMs;
        uint32_t writeMs;
    };

    Port* Find(DriverHandle h) {
        auto it = open_.find(h);
        return it == open_.end() ? nullptr : &it->second;
    }

    void Refresh() {
        list_ = serial::Enumerate();
        listed_ = true;
    }

    // Sets raw mode, ignores modem control lines, and turns off hardware and software flow
    // control. VMIN and VTIME of 0 make read return at once, so Read does its waiting in poll.
    // Failures here are ignored, and the port stays open.
    static void Configure(int fd) {
        ::ioctl(fd, TIOCEXCL);  // one program per unit, as the D2XX driver has it
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            t.c_cflag |= CLOCAL | CREAD;
            t.c_cflag &= ~CRTSCTS;
            t.c_iflag &= ~(IXON | IXOFF | IXANY);
            t.c_cc[VMIN] = 0;
            t.c_cc[VTIME] = 0;
            ::tcsetattr(fd, TCSANOW, &t);
        }
        // Ask the FTDI driver not to hold replies back (latency timer 1 ms); a device
        // that does not support it (a pseudo-terminal) simply says no.
        serial_struct ss{};
        if (::ioctl(fd, TIOCGSERIAL, &ss) == 0) {
            ss.flags |= ASYNC_LOW_LATENCY;
            ::ioctl(fd, TIOCSSERIAL, &ss);
        }
    }

    static int32_t InUse(const std::string& path) {
        Diagnose(path + " is in use by another program");
        return kDriverDeviceNotOpened;
    }

    // Ends the exclusive terminal mode before closing. The flock is released along with the
    // descriptor.
    static void CloseFd(int fd) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
    }

    std::mutex mutex_;
    std::vector<serial::PortEntry> list_;
    bool listed_ = false;
    // A std::map keeps the addresses of its elements stable, so a Port pointer from Find stays
    // valid while other ports open or close under the same lock.
    std::map<DriverHandle, Port> open_;
    DriverHandle next_ = 1;
};

}  // namespace

std::unique_ptr<Driver> MakeSerialDriver() {
    return std::make_unique<SerialDriver>();
}

}  // namespace qelio
