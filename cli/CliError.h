// How a subcommand ends early: a usage error (exit 2) or a failure (exit 1), each with
// the one line that tells the person what went wrong.
#pragma once

#include <QString>

#include <stdexcept>

namespace qel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

class CliError : public std::runtime_error {
  public:
    CliError(int exitCode, const QString& line)
        : std::runtime_error(line.toStdString()), exitCode_(exitCode), line_(line) {}
    int exitCode() const { return exitCode_; }
    const QString& line() const { return line_; }

  private:
    int exitCode_;
    QString line_;
};

[[noreturn]] inline void UsageError(const QString& line) {
    throw CliError(kExitUsage, line);
}
[[noreturn]] inline void Failed(const QString& line) {
    throw CliError(kExitFailure, line);
}

}  // namespace qel::cli
