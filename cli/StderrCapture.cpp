/*
 * Diverts standard error into a non-blocking pipe: the constructor moves the pipe's write end onto
 * descriptor 2 and keeps the old one, and finish restores it and drains the pipe, returning empty
 * when saved_ is -1.
 */
#include "StderrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qel::cli {

StderrCapture::StderrCapture() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;  // nothing held, nothing lost
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    ::close(fds[1]);
    read_ = fds[0];
}

StderrCapture::~StderrCapture() {
    finish();
}

std::string StderrCapture::finish() {
    std::string held;
    if (saved_ < 0) return held;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    char buffer[512];
    for (;;) {
        // Restoring descriptor 2 closed the pipe's last write end, so the loop stops at the end of
        // what was written.
        const ssize_t n = ::read(read_, buffer, sizeof buffer);
        if (n <= 0) break;
        held.append(buffer, static_cast<size_t>(n));
    }
    ::close(read_);
    read_ = -1;
    return held;
}

}  // namespace qel::cli
