// The words of a command line after the subcommand, taken one option at a time. What is
// left when a subcommand has taken its options are its operands; an option nobody took
// is a usage error.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qel::cli {

class Args {
  public:
    explicit Args(QStringList words) : words_(std::move(words)) {}

    // Takes "--name" wherever it stands; true when it was there.
    bool flag(const QString& name);
    // Takes "--name VALUE" or "--name=VALUE"; a missing value is a usage error.
    std::optional<QString> value(const QString& name);
    // As value(), read as a whole number in [minimum, maximum].
    std::optional<int> number(const QString& name, int minimum, int maximum);

    // Every word not taken yet, in order.
    const QStringList& remaining() const { return words_; }

    // The operands; any word left that looks like an option is a usage error.
    QStringList operands() const;

  private:
    QStringList words_;
};

// A whole decimal number in [minimum, maximum]; `what` names it in the usage error.
int ParseNumber(const QString& text, int minimum, int maximum, const QString& what);

}  // namespace qel::cli
