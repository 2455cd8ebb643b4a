// qel out, qel in: the DMX universe the unit sends and the one it receives.
#include "Commands.h"
#include "Interrupt.h"
#include "Output.h"
#include "Unit.h"

#include "core/Client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <thread>

namespace qel::cli {
namespace {

// One DMX universe: SLOT runs from 1 to this, and a frame on standard input may hold at most this
// many levels.
constexpr int kSlots = 512;
// Pause between reads of the input. A one-shot `qel in` sleeps before every try but the first, so
// 10 tries wait about 9 × 200 ms = 1.8 s before giving up.
constexpr auto kInputPoll = std::chrono::milliseconds(200);
// Polls before `qel in` gives up on an input that delivers nothing.
constexpr int kInputTries = 10;

// Input record: status, start code, levels (slot 1 first).
constexpr int kInputFrame = 0;
// Statuses 0 and 1 both carry a frame; 3 reads as a cleared input. FromRecord treats any other
// status as nothing delivered.
constexpr int kInputFrameAgain = 1;
constexpr int kInputCleared = 3;

struct SlotLevel {
    int slot;
    int level;
};

// eq <= 0 turns away both a word without '=' (indexOf gives -1) and one with an empty SLOT such as
// "=5". "12=255" gives slot 12, level 255; "0=5" and "12=256" fall outside the ranges handed to
// ParseNumber.
SlotLevel ParseSlotLevel(const QString& word) {
    const qsizetype eq = word.indexOf(QLatin1Char('='));
    if (eq <= 0) UsageError(QStringLiteral("\"%1\" is not SLOT=LEVEL").arg(word));
    return {ParseNumber(word.left(eq), 1, kSlots, QStringLiteral("SLOT in \"%1\"").arg(word)),
            ParseNumber(word.mid(eq + 1), 0, 255, QStringLiteral("LEVEL in \"%1\"").arg(word))};
}

// Levels separated by spaces, commas or line breaks.
QByteArray ParseFrame(const QByteArray& text) {
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,]+"));
    // SkipEmptyParts drops the empty word a leading or trailing separator would leave, so " 0,
    // 255\n" gives exactly two levels.
    const QStringList words = QString::fromLocal8Bit(text).split(kSeparators, Qt::SkipEmptyParts);
    if (words.isEmpty()) UsageError(QStringLiteral("no levels on standard input"));
    if (words.size() > kSlots) {
        UsageError(QStringLiteral("%1 levels on standard input; a frame holds at most %2")
                       .arg(words.size())
                       .arg(kSlots));
    }
    QByteArray levels;
    for (qsizetype i = 0; i < words.size(); ++i) {
        levels.append(static_cast<char>(
            ParseNumber(words[i], 0, 255, QStringLiteral("level %1").arg(i + 1))));
    }
    return levels;
}

struct Universe {
    int startCode = 0;
    QByteArray levels;
};

// The record as a universe; nothing when the unit had nothing to deliver.
std::optional<Universe> FromRecord(const QByteArray& record) {
    if (record.isEmpty()) return std::nullopt;
    const int status = static_cast<uint8_t>(record[0]);
    // A cleared input becomes a full universe of 512 zeros with start code 0, so in --watch every
    // slot that was lit reports a drop to 0.
    if (status == kInputCleared) return Universe{0, QByteArray(kSlots, '\0')};
    // A frame needs status and start code; a record of exactly two bytes yields a universe with no
    // levels.
    if ((status != kInputFrame && status != kInputFrameAgain) || record.size() < 2) {
        return std::nullopt;
    }
    // E.g. record 00 00 FF 80 gives start code 0 and levels 255 and 128 for slots 1 and 2.
    return Universe{static_cast<uint8_t>(record[1]), record.mid(2)};
}

QJsonArray LevelArray(const QByteArray& levels) {
    QJsonArray array;
    for (char c : levels)
        array.append(static_cast<uint8_t>(c));
    return array;
}

// `stream`: one compact JSON document per line, as --watch writes them.
void PrintUniverse(const Universe& u, bool json, bool stream = false) {
    if (json) {
        const QJsonObject o{{"start_code", u.startCode},
                            {"slots", static_cast<int>(u.levels.size())},
                            {"levels", LevelArray(u.levels)}};
        stream ? PrintJsonLine(o) : PrintJson(o);
        return;
    }
    PrintLine(QStringLiteral("start code %1, %2 slots").arg(u.startCode).arg(u.levels.size()));
    constexpr int kPerRow = 16;
    for (qsizetype row = 0; row < u.levels.size(); row += kPerRow) {
        // Rows of 16, labelled with their first slot: 512 levels print 32 rows from "  1:" to
        // "497:".
        QString line = QStringLiteral("%1:").arg(row + 1, 3);
        for (qsizetype i = row; i < std::min<qsizetype>(row + kPerRow, u.levels.size()); ++i)
            line += QStringLiteral(" %1").arg(static_cast<uint8_t>(u.levels[i]), 3);
        PrintLine(line);
    }
}

// The slots whose level differs from `before` (slots beyond its end count as 0 before).
void PrintChanges(const QByteArray& before, const Universe& now, bool json) {
    QJsonObject changes;
    QStringList words;
    // Runs to the longer of the two, so a universe that grew or shrank reports the slots only one
    // side has; a missing slot counts as 0 on either side.
    for (qsizetype i = 0; i < std::max(before.size(), now.levels.size()); ++i) {
        const int was = i < before.size() ? static_cast<uint8_t>(before[i]) : 0;
        const int is = i < now.levels.size() ? static_cast<uint8_t>(now.levels[i]) : 0;
        if (was == is) continue;
        changes.insert(QString::number(i + 1), is);
        words << QStringLiteral("%1=%2").arg(i + 1).arg(is);
    }
    // An unchanged frame prints nothing, so --watch stays quiet while the input holds still.
    if (words.isEmpty()) return;
    if (json) {
        PrintJsonLine(QJsonObject{{"changes", changes}});
    } else {
        PrintLine(words.join(QLatin1Char(' ')));
    }
}

QByteArray ReadStandardInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) Failed(QStringLiteral("cannot read standard input"));
    return in.readAll();
}

}  // namespace

int RunOut(Context& context, Args& args) {
    const bool frame = args.flag(QStringLiteral("--frame"));
    const bool stop = args.flag(QStringLiteral("--stop"));
    const QStringList operands = args.operands();
    // The bools add as 0 or 1, so exactly one of the three forms must be present: none, or two of
    // them, is a usage error.
    if (frame + stop + !operands.isEmpty() != 1) {
        UsageError(QStringLiteral("give SLOT=LEVEL..., --frame or --stop"));
    }
    std::vector<SlotLevel> updates;
    for (const QString& word : operands)
        updates.push_back(ParseSlotLevel(word));
    // Operands and standard input are parsed before the unit is opened, so bad input ends the
    // command without touching the unit.
    const QByteArray levels = frame ? ParseFrame(ReadStandardInput()) : QByteArray();

    Unit unit(context.ui, QStringLiteral("out"));
    unit.open(context.options.port);
    if (stop) {
        unit.call(QStringLiteral("cannot stop the output"), [] { Client::QEL_StopFrame(); });
    } else if (frame) {
        unit.call(QStringLiteral("cannot send the frame"),
                  [&] { Client::QEL_SendFrame(QByteArray(1, '\0') + levels); });
    } else {
        for (size_t i = 0; i < updates.size(); ++i) {
            const SlotLevel u = updates[i];
            QString what = QStringLiteral("cannot set slot %1").arg(u.slot);
            // From the second slot on, the error tells how many earlier slots already took effect:
            // failing on the third of five gives "(2 of 5 slots were set)".
            if (i > 0)
                what += QStringLiteral(" (%1 of %2 slots were set)").arg(i).arg(updates.size());
            unit.call(what, [u] { Client::QEL_SendSlot(u.slot, u.level); });
        }
    }
    return kExitOk;
}

int RunIn(Context& context, Args& args) {
    const bool watch = args.flag(QStringLiteral("--watch"));
    if (!args.operands().isEmpty()) UsageError(QStringLiteral("in takes no operands"));
    const bool json = context.options.json;
    Unit unit(context.ui, QStringLiteral("in"));
    unit.open(context.options.port);
    // Each read goes through unit.call with its own error text; FromRecord then maps a record with
    // nothing to deliver to an empty optional.
    auto poll = [&] {
        return FromRecord(unit.call(QStringLiteral("cannot read the input"),
                                    [] { return Client::QEL_GetInput(1); }));
    };
    if (!watch) {
        for (int i = 0; i < kInputTries; ++i) {
            if (i > 0) std::this_thread::sleep_for(kInputPoll);
            if (const std::optional<Universe> u = poll()) {
                PrintUniverse(*u, json);
                return kExitOk;
            }
        }
        Failed(QStringLiteral("no DMX frame arrived at the unit's input"));
    }
    InterruptWatch interrupt;
    std::optional<Universe> last;
    while (!interrupt.interrupted()) {
        // Only frames with start code 0 are reported; any other start code is skipped and does not
        // replace `last`, so the next change is measured from the last frame shown.
        if (const std::optional<Universe> u = poll(); u && u->startCode == 0) {
            if (!last) {
                PrintUniverse(*u, json, true);
            } else {
                PrintChanges(last->levels, *u, json);
            }
            last = u;
        }
        std::this_thread::sleep_for(kInputPoll);
    }
    return kExitOk;
}

}  // namespace qel::cli
