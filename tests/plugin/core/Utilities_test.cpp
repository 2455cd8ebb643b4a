/*
 * Checks the plugin's small helpers by calling each one directly with fixed inputs and comparing
 * the result. The helpers cover hex formatting, 16-bit reads from byte arrays, quoting, field
 * splitting, making outside text fit to show, telling whether an object reference is set, and
 * opening a web link. The web-link test installs a Qt URL handler for https, so the request is
 * caught by a test object instead of reaching the desktop.
 */
#include "core/AUF_WebLink.h"
#include "core/FDF_Class.h"
#include "core/PluginError.h"
#include "core/StrFormat.h"
#include "core/Text.h"
#include "support/GTestQt.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(StrFormatTest, HexString) {
    // Each byte prints as two uppercase hex digits, joined by the separator, with none before the
    // first or after the last: 0A, FF, 03 with " " give "0A FF 03".
    EXPECT_EQ(HexString(QByteArray("\x0A\xFF\x03", 3), QStringLiteral(" ")),
              QStringLiteral("0A FF 03"));
    // A single byte has nothing to separate, so the separator "xyz" never appears.
    EXPECT_EQ(HexString(QByteArray("\x05", 1), QStringLiteral("xyz")), QStringLiteral("05"));
    EXPECT_EQ(HexString(QByteArray("\x00\xab", 2), QStringLiteral("x")), QStringLiteral("00xAB"));
    // Empty input gives an empty string whatever the separator.
    EXPECT_EQ(HexString(QByteArray(), QStringLiteral(":")), QString());
}

TEST(StrFormatTest, Word16) {
    // Positions count from 1 and read two bytes, high byte first.
    const QByteArray bytes("\xFF\xFE\x01\x02", 4);
    // Position 1 reads FF FE: 0xFFFE is 65534 unsigned, and -2 when taken as signed.
    EXPECT_EQ(Word16(bytes, 1, false), 65534);
    EXPECT_EQ(Word16(bytes, 1, true), -2);
    EXPECT_EQ(Word16(bytes, 2, false), 0xFE01);
    // Position 3 reads the last pair, 01 02, which is 258 whether signed or not.
    EXPECT_EQ(Word16(bytes, 3, true), 0x0102);
    // These are the signed limits: 0x8000 reads as -32768 and 0x7FFF as 32767.
    EXPECT_EQ(Word16(QByteArray("\x80\x00", 2), 1, true), -32768);
    EXPECT_EQ(Word16(QByteArray("\x7F\xFF", 2), 1, true), 32767);
}

TEST(StrFormatTest, Word16NeverReadsPastTheBytes) {
    // Positions 0 and -1 are before the first byte, and 4 and 5 would need a byte past the fourth.
    // Each must throw kErrSubscript rather than return a value.
    for (int position : {0, -1, 4, 5}) {
        try {
            Word16(QByteArray("\x01\x02\x03\x04", 4), position, false);
            // Reached only if no exception was thrown; the failure names the position.
            ADD_FAILURE() << position;
        } catch (const PluginError& e) {
            EXPECT_EQ(e.number(), kErrSubscript);
        }
    }
}

TEST(TextTest, Quote) {
    EXPECT_EQ(QStringLiteral("Form ") + Quote(QStringLiteral("X")) + QStringLiteral(" not found"),
              QStringLiteral("Form \"X\" not found"));
    // An empty string is still wrapped in quotes.
    EXPECT_EQ(Quote(QString()), QStringLiteral("\"\""));
}

TEST(TextTest, Field) {
    struct Row {
        const char* s;
        int n;
        const char* expected;
    };
    // Fields count from 1. An index past the last field, or an empty field, gives "". A string
    // with no separator gives itself for 0 and for negative indices.
    const Row rows[] = {
        {"a;b;c", 2, "b"}, {"a;b;c", 3, "c"},  {"a;b;c", 4, ""}, {"a;b;c", 1, "a"},
        {"abc", 0, "abc"}, {"abc", -3, "abc"}, {"a;;c", 2, ""},  {"a;b;", 3, ""},
        {"", 1, ""},       {";x", 1, ""},      {";x", 2, "x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Field(QString::fromUtf8(row.s), row.n, QLatin1Char(';')),
                  QString::fromUtf8(row.expected))
            << row.s << " " << row.n;
    }
}

// Outside text as shown: one line, no control or invisible formatting characters, cut
// to a length that fits a message.
TEST(TextTest, ShownText) {
    struct Row {
        QString outside;
        QString shown;
    };
    // CR, LF, tab, NUL, ESC and DEL become their visible control pictures, 0x85 and 0x9F become
    // U+FFFD, and direction overrides, zero-width spaces and line separators are dropped. Text
    // longer than 80 shown characters is cut to 80 with an ellipsis added. The 5000 control bytes
    // are mapped first and then cut.
    const Row rows[] = {
        {QStringLiteral("DMX-QEL"), QStringLiteral("DMX-QEL")},
        {QStringLiteral("<b>markup</b> stays as written"),
         QStringLiteral("<b>markup</b> stays as written")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a\u240D\u240Ab\u2409c")},
        {QString::fromLatin1("\x00\x1b[2J\x7f\x85\x9f", 8),
         QStringLiteral("\u2400\u241B[2J\u2421\uFFFD\uFFFD")},
        {QStringLiteral("right\u202Eleft\u200Bx\u2028y"), QStringLiteral("rightleftxy")},
        {QString(80, QLatin1Char('x')), QString(80, QLatin1Char('x'))},
        {QString(81, QLatin1Char('x')), QString(80, QLatin1Char('x')) + QStringLiteral("\u2026")},
        {QString(5000, QLatin1Char('\x01')), QString(80, QChar(0x2401)) + QStringLiteral("\u2026")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ShownText(row.outside), row.shown) << row.outside.toStdString();
    }
    // A pair of surrogates is one character; half of one is none.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // A lone high surrogate becomes one replacement character, while the complete pair before it
    // passes unchanged.
    EXPECT_EQ(ShownText(emoji + QChar(char16_t(0xD800)) + QStringLiteral("x")),
              emoji + QChar(QChar::ReplacementCharacter) + QStringLiteral("x"));
    // The second argument sets the limit: 3 keeps "abc" and adds the ellipsis.
    EXPECT_EQ(ShownText(QStringLiteral("abcdef"), 3), QStringLiteral("abc\u2026"));
}

TEST(FdfClassTest, IsObjectSet) {
    QObject object;
    QObject* none = nullptr;
    // IsObjectSet takes a raw pointer, a QVariant, a QPointer or a shared_ptr. Only a non-null
    // object counts, and a variant holding a number or a string is not an object.
    EXPECT_TRUE(IsObjectSet(&object));
    EXPECT_FALSE(IsObjectSet(none));
    EXPECT_TRUE(IsObjectSet(QVariant::fromValue(&object)));
    EXPECT_FALSE(IsObjectSet(QVariant::fromValue(none)));
    EXPECT_FALSE(IsObjectSet(QVariant()));
    EXPECT_FALSE(IsObjectSet(QVariant(42)));
    EXPECT_FALSE(IsObjectSet(QVariant(QStringLiteral("obj"))));
    QPointer<QObject> gone;
    {
        QObject temporary;
        gone = &temporary;
        EXPECT_TRUE(IsObjectSet(gone));
    }
    // QPointer clears itself when its object is destroyed, so the same pointer turns false once
    // temporary leaves its scope.
    EXPECT_FALSE(IsObjectSet(gone));
    EXPECT_FALSE(IsObjectSet(std::shared_ptr<int>()));
}

// Stands in for the desktop: QDesktopServices calls its "open" slot by name with each https URL.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST(WebLinkTest, AsksTheDesktopToOpenTheAddress) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    OpenWebLink(nullptr, QStringLiteral("https://example.invalid/support/"));
    // The handler is removed before the ASSERT, which returns early on failure, so catcher is
    // never left registered after it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Exactly one open request must arrive, and it must carry the same address.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(QStringLiteral("https://example.invalid/support/")));
}

}  // namespace
}  // namespace qel

#include "Utilities_test.moc"
