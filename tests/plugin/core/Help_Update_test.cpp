// The update check as a person sees it, against an HTTP server on loopback that the test
// starts and that answers as each case scripts it (well, badly, or not at all).
#include "core/Help_Update.h"
#include "core/AUF_Registry.h"
#include "core/AppInfo.h"
#include "core/ErrTrap.h"
#include "core/RegistryFile.h"
#include "core/SYS_Status.h"
#include "core/UpdateRequest.h"
#include "core/UpdateServer.h"
#include "core/WebPages.h"
#include "forms/HCF_Data.h"
#include "forms/HCF_Form.h"
#include "support/GTestQt.h"
#include "support/OpenedLinks.h"
#include "support/RealBoxes.h"
#include "support/ScriptedUi.h"
#include "support/ViewSession.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include <sys/socket.h>

namespace qel {
namespace {

using test::Find;
using test::OpenModal;

// An update server on loopback. Each connection's request is kept; the answer follows
// the script once the request's empty line has arrived.
class ScriptedServer : public QObject {
  public:
    enum class Answer {
        Reply,    // `reply`, in `pieces` parts `pauseMs` apart, then close (or not)
        Silent,   // accept and never answer
        HangUp,   // close without a word
        Reset,    // reset the connection without a word
        Endless,  // data for as long as the other side reads
        Cut,      // the first `cutAt` bytes of `reply`, then close (or reset: `reset`)
    };

    // Listening on LocalHost with no port given lets the system pick a free one. Each accepted
    // socket is parented to this object, so it lives until the server does, and its readyRead
    // feeds Read().
    ScriptedServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                peer->setParent(this);
                QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { Read(peer); });
            }
        });
    }
    uint16_t port() const { return server_.serverPort(); }
    // This host:port text is what the fixtures put into the update-server environment variable.
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }

    // Set by each case before Check(): how the next connection is answered and with which bytes.
    Answer answer = Answer::Reply;
    QByteArray reply;
    int pieces = 1;
    int pauseMs = 0;
    bool closeAfter = true;
    // Every complete request, in arrival order, kept for the tests to compare with what they
    // expect.
    QList<QByteArray> requests;
    // Total bytes of filler sent by Endless. It is compared afterwards with the 64 MiB cap to see
    // whether the client stopped reading before the cap.
    qint64 endlessSent = 0;
    qsizetype cutAt = 0;
    bool reset = false;

  private:
    // Bytes are gathered per socket until they end with the empty line that closes an HTTP
    // request; `answered_` makes sure each connection is answered once even if more data arrives
    // later.
    void Read(QTcpSocket* peer) {
        QByteArray& got = received_[peer];
        got += peer->readAll();
        if (!got.endsWith("\r\n\r\n") || answered_.contains(peer)) return;
        answered_.insert(peer);
        requests << got;
        switch (answer) {
            case Answer::Reply:
                Send(peer, 0);
                break;
            case Answer::Silent:
                break;
            case Answer::HangUp:
                peer->disconnectFromHost();
                break;
            case Answer::Reset:
                Reset(peer);
                break;
            case Answer::Cut:
                // first() needs cutAt to be no larger than the reply, so the cut cases stay within
                // the size of the good reply.
                peer->write(reply.first(cutAt));
                // What was written reaches the other side before the end of the connection:
                // a reset throws away what is still waiting to be sent.
                peer->flush();
                if (reset)
                    Reset(peer);
                else
                    peer->disconnectFromHost();
                break;
            case Answer::Endless:
                // New blocks go out only while fewer than 64 KiB are waiting and under 64 MiB (64
                // << 20 = 67108864 bytes) has been sent, so the flood moves at the client's
                // reading pace and stops at the cap.
                QObject::connect(peer, &QTcpSocket::bytesWritten, this, [this, peer] {
                    if (peer->bytesToWrite() < 65536 && endlessSent < (64 << 20)) Flood(peer);
                });
                Flood(peer);
                break;
        }
    }
    static void Reset(QTcpSocket* peer) {
        // Closing with a zero linger time sends a reset, not a close.
        const linger hard{1, 0};
        setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                   sizeof hard);
        peer->abort();
    }
    // Piece size is rounded up: a 101-byte reply in 4 pieces gives size 26, sending bytes 0, 26,
    // 52 and 78, with the last piece 23 bytes long. QPointer becomes null if the socket is
    // destroyed before a delayed piece is due, which ends the sending.
    void Send(QPointer<QTcpSocket> peer, int piece) {
        if (!peer) return;
        const qsizetype size = (reply.size() + pieces - 1) / pieces;
        peer->write(reply.mid(piece * size, size));
        if (piece + 1 < pieces) {
            QTimer::singleShot(pauseMs, this, [this, peer, piece] { Send(peer, piece + 1); });
        } else if (closeAfter) {
            peer->disconnectFromHost();
        }
    }
    void Flood(QTcpSocket* peer) {
        const QByteArray block(65536, 'x');
        // The status line goes out once, before the first block, with no length, so the body has
        // no end that the client could wait for.
        if (endlessSent == 0) peer->write("HTTP/1.1 200 OK\r\n\r\nSoftware=");
        peer->write(block);
        endlessSent += block.size();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> received_;
    QSet<QTcpSocket*> answered_;
};

// Content-Length tells the client where the body ends, which is how a reply left open, as in
// AReplyInPieces, can still be read whole.
QByteArray Ok(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Every name in the settings store.
QStringList StoredNames() {
    // Opens the same file and format that AUF_Registry writes, so the names seen are those the
    // view stored.
    QSettings store(AUF_Registry::FilePath(), RegistryFile::Format());
    return store.allKeys();
}

// The names of the values an update check may keep.
QStringList LatestNames() {
    // Case is ignored because the stored setting names ignore case.
    return StoredNames().filter(
        QRegularExpression(QStringLiteral("^Latest_"), QRegularExpression::CaseInsensitiveOption));
}

// A data object whose DataClass() the test chooses, used to see how the view treats a given class
// name.
class Stranger : public QObject, public HCF_Data {
  public:
    explicit Stranger(QString cls) : cls_(std::move(cls)) {}
    QString DataClass() const override { return cls_; }

  private:
    QString cls_;
};

class HelpUpdateTest : public ::testing::Test {
  protected:
    // Registration lets OpenModal("Help_Update", ...) create the view by its name.
    static void SetUpTestSuite() { HCF_Form::RegisterView<Help_Update>(Help_Update::kName); }

    void SetUp() override {
        // The check is pointed at this test's loopback server. Latest_Software is reset to the
        // same known version before every test, and answers get 15000 ms.
        setenv(kUpdateServerVariable, server.address().toLatin1().constData(), 1);
        AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.71"));
        Help_Update::SetAnswerTime(15000);
    }
    // Removing the variable keeps the loopback address out of later suites.
    void TearDown() override { unsetenv(kUpdateServerVariable); }

    // Opens the window, waits until the check is over (the busy pointer is gone), and
    // looks at it; `then` may act on the window before it is closed.
    struct Seen {
        QString title, advice;
        bool linkVisible = false;
        bool open = false;  // still open once the check was over
    };
    Seen Check(QObject* data = nullptr, const std::function<void(QWidget&)>& then = {}) {
        Seen seen;
        OpenModal("Help_Update", data, [&](QWidget& view) {
            // The view may close itself while the test waits, since a failed connection closes it,
            // so every later use goes through this guarded pointer.
            QPointer<QWidget> alive(&view);
            // The check began with the busy pointer; a server on loopback may have
            // answered already by the time the window is first looked at.
            EXPECT_FALSE(ui.pointerChanges.empty() || !ui.pointerChanges.front());
            (void)QTest::qWaitFor([&] { return !alive || !ui.busyPointer(); }, 20000);
            if (!alive) return;
            seen.open = true;
            seen.title = Find<QLabel>(view, "Label_Title")->text();
            seen.advice = Find<QLabel>(view, "Label_Advice")->text();
            seen.linkVisible = Find<QLabel>(view, "Label_WebLink")->isVisible();
            if (then) then(view);
            if (alive) QTest::mouseClick(Find<QPushButton>(view, "Button_Exit"), Qt::LeftButton);
        });
        // Whichever way the check ended, the pointer must be back to normal once the window is
        // gone.
        EXPECT_FALSE(ui.busyPointer());
        return seen;
    }

    test::ScriptedUi ui;
    test::OpenedLinks links;
    ScriptedServer server;
};

const QString kNewer =
    QStringLiteral("A more recent version of Norvane DMX-QEL Plugin is available for download.");
const QString kUpToDate =
    QStringLiteral("Norvane DMX-QEL Plugin is up to date. No updates are currently available.");
const QString kWaiting =
    QStringLiteral("Please wait while the server is contacted for the latest updates");

TEST_F(HelpUpdateTest, TheRequestAsSent) {
    // The reply names the version already stored, so no question box is expected.
    server.reply = Ok("Software=1.0.71");
    const Seen seen = Check();
    EXPECT_EQ(seen.title, QStringLiteral("Norvane-QEL.out Updates"));
    ASSERT_EQ(server.requests.size(), 1);
    SYS_Status system;
    // The expected request is built by BuildUpdateRequest from the same system facts, and the
    // literal prefix below pins the parts that do not depend on the machine.
    UpdateRequestFacts facts{system.AppVersion(), system.ProductCode(), system.LongName(),
                             system.WinVersion(), system.ServicePack(), system.Language(),
                             system.Country()};
    EXPECT_EQ(server.requests[0], BuildUpdateRequest(server.address(), facts));
    EXPECT_TRUE(server.requests[0].startsWith(
        "GET /support/updates.php?current=1.0.71&software=203&firmware=1 HTTP/1.1\r\n"
        "Host: 127.0.0.1:" +
        QByteArray::number(server.port()) +
        "\r\n"
        "User-Agent: Norvane Ltd Norvane-QEL.out ("))
        << server.requests[0].toStdString();
    // The pointer went busy exactly once and back exactly once.
    EXPECT_EQ(ui.pointerChanges, (std::vector<bool>{true, false}));
}

TEST_F(HelpUpdateTest, NewerAndOlderVersions) {
    struct Row {
        const char* body;
        const char* stored;  // "Latest_Software" afterwards
        bool newer;
    };
    const Row rows[] = {
        {"Software=1.0.72&Firmware=0.3.012", "1.0.72", true},
        {"Software=1.2", "1.2", true},  // read as 1.2.0
        {"Software=2", "2", true},
        {"Software=1.0.71", "1.0.71", false},
        {"Software=1.0.5", "1.0.5", false},
        {"Software=0.9.99", "0.9.99", false},
        {"Firmware=0.3.013", "1.0.71", false},  // nothing new about the plugin
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        // Each row starts from 1.0.71, so every reply is judged against the same stored version.
        AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.71"));
        ui.messages.clear();
        // Answering No to the download question keeps any link from being opened, which is checked
        // after the loop.
        ui.answers = {MsgAnswer::No};
        server.reply = Ok(row.body);
        const Seen seen = Check();
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QString::fromLatin1(row.stored));
        if (row.newer) {
            EXPECT_EQ(seen.advice, kNewer);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Norvane DMX-QEL Plugin Update"));
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("Would you like to downnload version ") +
                                               QString::fromLatin1(row.stored) +
                                               QStringLiteral(" now"));
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        } else {
            EXPECT_EQ(seen.advice, kUpToDate);
            EXPECT_TRUE(ui.messages.empty());
        }
    }
    // The last row changed only the firmware value, and that value is still stored after the loop.
    EXPECT_EQ(AUF_Registry::LoadText("Latest_Firmware"), QStringLiteral("0.3.013"));
    EXPECT_TRUE(links.opened.isEmpty());
}

TEST_F(HelpUpdateTest, YesOpensTheSupportPage) {
    server.reply = Ok("Software=1.0.72");
    ui.answers = {MsgAnswer::Yes};
    Check();
    EXPECT_EQ(links.opened, QStringList{WebPages::Support()});
}

TEST_F(HelpUpdateTest, TheSupportLinkAndTheExitButton) {
    server.reply = Ok("Software=1.0.71");
    bool stayed = false;
    const Seen seen = Check(nullptr, [&](QWidget& view) {
        auto* link = Find<QLabel>(view, "Label_WebLink");
        // The click lands 4 pixels in from the left, at half the label's height, where the link
        // text begins.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
        // Following the link must leave the window open.
        stayed = HCF_Form::LoadedView("Help_Update") != nullptr;
        EXPECT_EQ(Find<QPushButton>(view, "Button_Exit")->toolTip(), "Close the window");
        test::SaveShot(view, "core", "Help_Update_UpToDate");
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(seen.linkVisible);
    EXPECT_EQ(links.opened, QStringList{WebPages::SupportFolder()});
    EXPECT_EQ(HCF_Form::LoadedView("Help_Update"), nullptr);
}

TEST_F(HelpUpdateTest, ServerErrorStoresNothing) {
    // The status is not 200, so the body is ignored even though its Content-Length does not match
    // it; nothing is stored and the advice keeps its waiting text.
    server.reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nSoftware=9.9.9";
    const Seen seen = Check();
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.advice, kWaiting);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Checking for Updates"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Error Code 404 returned from server"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.71"));
}

TEST_F(HelpUpdateTest, EmptyBodyJudgesWhatWasStoredBefore) {
    AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.80"));
    // An empty body carries no Software value, so the stored 1.0.80 is what the check judges, and
    // it counts as newer.
    server.reply = Ok("");
    ui.answers = {MsgAnswer::No};
    const Seen seen = Check();
    EXPECT_EQ(seen.advice, kNewer);
    EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.80"));
}

TEST_F(HelpUpdateTest, AVersionThatIsNoVersion) {
    // Setting names ignore case: "software" is the stored Latest_Software too.
    struct Row {
        QByteArray body;
        const char* latest;  // as the box shows it
    };
    // Each value is refused and shown as received after its key. In the last row, the later
    // `software` replaces the good value because names ignore case, and the junk is what gets
    // judged.
    const Row rows[] = {
        {"Software=1.x.0", "1.x.0"},
        {"Software=1.70000.0", "1.70000.0"},
        {"software=1.0.99.<h1>Expired</h1>", "1.0.99.<h1>Expired</h1>"},
        {"SOFTWARE=junk", "junk"},
        {"Software=1.0.72&software=junk", "junk"},
    };
    // The Latest_ names before any row, compared after each one to prove a refused reply adds no
    // name.
    const QStringList before = LatestNames();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body.constData());
        ui.messages.clear();
        server.reply = Ok(row.body);
        Check();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Update Information"));
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("Server Data Error\r\n[") + QString::fromLatin1(row.latest) + "]");
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
        // The good version stored before stays, and nothing else of the reply is kept.
        EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.71"));
        EXPECT_EQ(LatestNames(), before);
    }
}

TEST_F(HelpUpdateTest, AReplyInPieces) {
    // The body arrives in four parts 60 ms apart, so the client has to join several reads before
    // it sees the whole reply.
    server.reply = Ok("Software=1.0.72&Firmware=0.3.012");
    server.pieces = 4;
    server.pauseMs = 60;
    server.closeAfter = false;  // the length tells where the reply ends
    ui.answers = {MsgAnswer::No};
    const Seen seen = Check();
    EXPECT_EQ(seen.advice, kNewer);
    EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.72"));
}

TEST_F(HelpUpdateTest, HostileReplies) {
    const QString unreadable = QStringLiteral("The reply from the server could not be read: ");
    struct Row {
        const char* what;
        ScriptedServer::Answer answer;
        QByteArray reply;
        QString message;  // empty: none
        QString stored;   // "Latest_Software" afterwards
    };
    // In the second row only Software is kept; the keys with '=' missing, path signs, an empty
    // name, a control byte or a backslash add no name, which the StoredNames() comparison after
    // the loop checks. The huge row pads the body with 1 MiB.
    const Row rows[] = {
        {"no second field on the status line", ScriptedServer::Answer::Reply,
         "HTTP/1.1\r\n\r\nSoftware=9.9.9", unreadable + "the server sent no status code", "1.0.71"},
        {"parts without '=' and keys outside the values", ScriptedServer::Answer::Reply,
         Ok("junk&Software=1.0.70&../Evil=1&General/Evil=2&=3&Bad\x01Key=4&Evil\\x=5"), QString(),
         "1.0.70"},
        {"chunked body", ScriptedServer::Answer::Reply,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nf\r\nSoftware=1.0.70\r\n0\r\n\r\n",
         QString(), "1.0.70"},
        {"broken chunks", ScriptedServer::Answer::Reply,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nSoftware=9.9.9\r\n0\r\n\r\n",
         unreadable + "a chunk of the reply is broken", "1.0.71"},
        {"huge reply", ScriptedServer::Answer::Reply,
         "HTTP/1.1 200 OK\r\n\r\nSoftware=9.9.9&Pad=" + QByteArray(1 << 20, 'p'),
         unreadable + "the reply is too long", "1.0.71"},
        {"endless reply",
         ScriptedServer::Answer::Endless,
         {},
         unreadable + "the reply is too long",
         "1.0.71"},
    };
    const QStringList before = StoredNames();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ui.messages.clear();
        server.answer = row.answer;
        server.reply = row.reply;
        const Seen seen = Check();
        EXPECT_TRUE(seen.open);
        if (row.message.isEmpty()) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(seen.advice, kUpToDate);
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Checking for Updates"));
            EXPECT_EQ(ui.messages[0].text, row.message);
        }
        EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), row.stored);
        // Restored after each row, so the next row's expected value starts from 1.0.71.
        AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.71"));
    }
    // Nothing was stored but the values the check may keep.
    EXPECT_EQ(StoredNames(), before);
    // The flood stops only at its cap or when the client stops reading, so staying under the cap
    // means the client gave up first.
    EXPECT_LT(server.endlessSent, 64 << 20) << "the endless reply was read to the end";
}

TEST_F(HelpUpdateTest, AServerThatDoesNotAnswer) {
    struct Row {
        ScriptedServer::Answer answer;
        QString description;
    };
    const Row rows[] = {
        {ScriptedServer::Answer::Silent, "The update server did not answer in time"},
        {ScriptedServer::Answer::HangUp,
         "The update server closed the connection without answering"},
    };
    // A 400 ms deadline makes the silent row time out quickly; in both rows the window closes and
    // one box explains why.
    Help_Update::SetAnswerTime(400);
    for (const Row& row : rows) {
        ui.messages.clear();
        server.answer = row.answer;
        const Seen seen = Check();
        EXPECT_FALSE(seen.open);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Server Connection Error"));
        EXPECT_EQ(ui.messages[0].text, row.description);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    }
}

TEST_F(HelpUpdateTest, NoServerListening) {
    // The probe takes a free port and gives it up when it goes out of scope, leaving nothing
    // listening there, so the connection is refused.
    uint16_t unused = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        unused = probe.serverPort();
    }
    setenv(kUpdateServerVariable, ("127.0.0.1:" + QByteArray::number(unused)).constData(), 1);
    const Seen seen = Check();
    EXPECT_FALSE(seen.open);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Server Connection Error"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
}

TEST_F(HelpUpdateTest, HostNotFoundKeepsTheWindowWithItsAdvice) {
    // The .invalid domain is reserved and never resolves, which gives a host-not-found failure
    // without any network.
    setenv(kUpdateServerVariable, "no-such-host.invalid:80", 1);
    const Seen seen = Check(
        nullptr, [](QWidget& view) { test::SaveShot(view, "core", "Help_Update_HostNotFound"); });
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.advice,
              QStringLiteral("Server could not be contacted. Please check you internet "
                             "connection and try again."));
    EXPECT_FALSE(seen.linkVisible);
    EXPECT_TRUE(ui.messages.empty());
}

// A port that is not a number stops the check before it starts: no request, no busy pointer, and a
// message titled with the view's Initialise procedure.
TEST_F(HelpUpdateTest, AnUnreadableServerAddressEndsTheCheckAsFailed) {
    setenv(kUpdateServerVariable, "127.0.0.1:none", 1);
    Seen seen;
    // Check() is not used here because it expects the busy pointer at the start.
    OpenModal("Help_Update", nullptr, [&](QWidget& view) {
        seen.open = true;
        seen.advice = Find<QLabel>(view, "Label_Advice")->text();
        seen.linkVisible = Find<QLabel>(view, "Label_WebLink")->isVisible();
        EXPECT_FALSE(ui.busyPointer());
        view.close();
    });
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.advice,
              QStringLiteral("Server could not be contacted. Please check you internet "
                             "connection and try again."));
    EXPECT_FALSE(seen.linkVisible);
    EXPECT_FALSE(ui.busyPointer());
    EXPECT_TRUE(server.requests.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Help_Update.Initialise"));
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("The update server address \"127.0.0.1:none\" is not valid"));
}

TEST_F(HelpUpdateTest, DataObjects) {
    server.reply = Ok("Software=1.0.71");
    // DEV_Status is accepted quietly, while RDM_SubDev is reported by the view's Control (Set)
    // procedure.
    Stranger device("DEV_Status");
    EXPECT_EQ(Check(&device).advice, kUpToDate);
    EXPECT_TRUE(ui.messages.empty());

    Stranger other("RDM_SubDev");
    OpenModal("Help_Update", &other, [](QWidget& view) { view.close(); });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Help_Update.Control (Set)"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Class object \"RDM_SubDev\" not handled"));
}

TEST_F(HelpUpdateTest, WhileTheServerIsAsked) {
    // The server never answers, and the window is closed 100 ms in, well before the 800 ms
    // deadline; waiting 1000 ms afterwards covers the deadline, so any late message would be
    // caught.
    server.answer = ScriptedServer::Answer::Silent;
    Help_Update::SetAnswerTime(800);
    OpenModal("Help_Update", nullptr, [&](QWidget& view) {
        test::Pause(100);
        EXPECT_TRUE(ui.busyPointer());
        EXPECT_EQ(Find<QLabel>(view, "Label_Advice")->text(), kWaiting);
        test::SaveShot(view, "core", "Help_Update_Checking");
        QTest::mouseClick(Find<QPushButton>(view, "Button_Exit"), Qt::LeftButton);
    });
    // Closed before any answer: no message afterwards.
    test::Pause(1000);
    for (const auto& m : ui.messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
    EXPECT_FALSE(ui.busyPointer());
}

// The same checks with the real message boxes, each answered by a click as a person
// answers it. A real box runs its own event loop, in which the socket, the deadline and
// the closing of the window go on; the window, the test program and the settings must
// come through whatever the server does.
class HelpUpdateRealBoxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { HCF_Form::RegisterView<Help_Update>(Help_Update::kName); }
    void SetUp() override {
        setenv(kUpdateServerVariable, server.address().toLatin1().constData(), 1);
        AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.71"));
        // A 2000 ms deadline keeps the silent row short, while the real boxes run their own event
        // loops.
        Help_Update::SetAnswerTime(2000);
    }
    void TearDown() override { unsetenv(kUpdateServerVariable); }

    // Opens the window and waits until the check is over and its boxes answered; true
    // when the window was still open then (it is closed afterwards).
    bool Check() {
        bool open = false;
        OpenModal("Help_Update", nullptr, [&](QWidget& view) {
            QPointer<QWidget> alive(&view);
            (void)QTest::qWaitFor([&] { return !alive || !Ui().busyPointer(); }, 20000);
            // The pause lets a box shown at the end of the check be answered before the window is
            // looked at.
            test::Pause(100);  // a box shown at the end of the check is answered
            open = alive && alive->isVisible();
            if (alive) QTest::mouseClick(Find<QPushButton>(view, "Button_Exit"), Qt::LeftButton);
        });
        EXPECT_FALSE(Ui().busyPointer());
        return open;
    }

    test::RealBoxes boxes;
    test::OpenedLinks links;
    ScriptedServer server;
};

// A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one generator
// output.
QByteArray RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.append(static_cast<char>(random() & 0xFF));
    return bytes;
}

// Carriage return and line feed are allowed, because box texts use them to break lines.
bool HasControlCharacters(const QString& text) {
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\r') &&
            c != QLatin1Char('\n'))
            return true;
    }
    return false;
}

TEST_F(HelpUpdateRealBoxTest, TheHostSurvivesWhateverTheServerDoes) {
    const QString unreadable = QStringLiteral("The reply from the server could not be read: ");
    QByteArray flood;
    // Forty pairs of the form KeyN=1& make a reply the client refuses for holding too many values.
    for (int i = 0; i < 40; ++i)
        flood += "Key" + QByteArray::number(i) + "=1&";
    struct Row {
        const char* what;
        ScriptedServer::Answer answer;
        QByteArray reply;
        bool stays;     // the window is still open after the box
        QString title;  // of the one box shown; empty: none is
        QString text;   // of that box; empty: not compared (garbage)
    };
    const Row rows[] = {
        {"closes without answering",
         ScriptedServer::Answer::HangUp,
         {},
         false,
         "Server Connection Error",
         "The update server closed the connection without answering"},
        {"resets the connection",
         ScriptedServer::Answer::Reset,
         {},
         false,
         "Server Connection Error",
         {}},
        {"says nothing",
         ScriptedServer::Answer::Silent,
         {},
         false,
         "Server Connection Error",
         "The update server did not answer in time"},
        {"markup in the status line", ScriptedServer::Answer::Reply,
         "HTTP/1.1 <a\thref=\"http://x.invalid/\">Click\there</a>\r\n\r\n", true,
         "Checking for Updates",
         "Error Code <a\u2409href=\"http://x.invalid/\">Click\u2409here</a> returned from server"},
        {"markup in the version", ScriptedServer::Answer::Reply,
         Ok("Software=1.0.99.<h1>Your licence has expired</h1>"), true, "Update Information",
         "Server Data Error\r\n[1.0.99.<h1>Your licence has expired</h1>]"},
        {"a version that overflows", ScriptedServer::Answer::Reply, Ok("Software=1.70000.0"), true,
         "Update Information", "Server Data Error\r\n[1.70000.0]"},
        {"a flood of pairs", ScriptedServer::Answer::Reply, Ok(flood), true, "Checking for Updates",
         unreadable + "the reply holds too many values"},
        {"random bytes",
         ScriptedServer::Answer::Reply,
         RandomBytes(700, 17),
         true,
         "Checking for Updates",
         {}},
        {"random bytes after a good status line",
         ScriptedServer::Answer::Reply,
         "HTTP/1.1 200 OK\r\n\r\n" + RandomBytes(700, 23),
         true,
         {},
         {}},
        {"invalid UTF-8 and control characters",
         ScriptedServer::Answer::Reply,
         "HTTP/1.1 \xC3\x28\x01\x1B[2J\xFF\xFE\x07\r\n\r\n",
         true,
         "Checking for Updates",
         {}},
    };
    const QStringList before = StoredNames();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.seen.clear();
        server.answer = row.answer;
        server.reply = row.reply;
        // Check() reports whether the window was still open after the box; every row must leave
        // the stored version and the set of setting names untouched.
        EXPECT_EQ(Check(), row.stays);
        EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.71"));
        EXPECT_EQ(StoredNames(), before);
        if (row.title.isEmpty()) {
            EXPECT_TRUE(boxes.seen.empty());
            continue;
        }
        ASSERT_EQ(boxes.seen.size(), 1u);
        const test::RealBoxes::Seen& box = boxes.seen[0];
        EXPECT_EQ(box.title, row.title);
        if (!row.text.isEmpty()) {
            EXPECT_EQ(box.text, row.text);
        }
        // Plain text keeps any markup from the server from being rendered inside the box.
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_FALSE(HasControlCharacters(box.text)) << box.text.toStdString();
        // Whatever the server sent, the box text stays within 200 characters.
        EXPECT_LE(box.text.size(), 200) << box.text.toStdString();
        // Never a window that closes: the box belongs to the one that opened it.
        EXPECT_EQ(box.owner, row.stays ? "Help_Update" : "Test_Opener");
    }
    EXPECT_TRUE(links.opened.isEmpty());
}

// A server that stops part-way through a good reply, by a close or by a reset, at a
// byte inside the status line, the header or the body. A reply whose end is not there
// is told once as unreadable and nothing of it is kept; the whole reply is stored.
TEST_F(HelpUpdateRealBoxTest, AReplyCutShortAtAnyByte) {
    // headerEnd is the index just past the empty line. In the body, 12 bytes is "Software=1.0",
    // inside the version, and 16 bytes is "Software=1.0.70&", right after the first value. The
    // 6-byte cut is "HTTP/1", before any status code, and 13 bytes reach just past "HTTP/1.1 200".
    const QByteArray good = Ok("Software=1.0.70&Firmware=0.3.012");
    const qsizetype headerEnd = good.indexOf("\r\n\r\n") + 4;
    const QString unreadable = QStringLiteral("The reply from the server could not be read: ");
    const QString incomplete = unreadable + "the reply is incomplete";
    struct Row {
        const char* what;
        qsizetype cutAt;
        QString text;  // of the one box; empty: none, the reply was stored
    };
    const Row rows[] = {
        {"inside the protocol name", 6, unreadable + "the server sent no status code"},
        {"after the status code", 13, incomplete},
        {"at the end of the status line", good.indexOf("\r\n") + 2, incomplete},
        {"inside a header name", good.indexOf("Content-Length") + 7, incomplete},
        {"inside the length", good.indexOf("Content-Length: ") + 16, incomplete},
        {"before the empty line", headerEnd - 2, incomplete},
        {"right after the header", headerEnd, incomplete},
        {"inside the version", headerEnd + 12, incomplete},
        {"between the values", headerEnd + 16, incomplete},
        {"one byte short", good.size() - 1, incomplete},
        {"the whole reply", good.size(), {}},
    };
    // Saved before taking the name list, so Latest_Firmware is among the names each row must leave
    // unchanged.
    AUF_Registry::SaveValue("Latest_Firmware", QStringLiteral("0.3.011"));
    const QStringList before = LatestNames();
    // Each cut position is tried twice: once ending with a normal close and once with a reset.
    for (const bool reset : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(reset ? "reset " : "close ") + row.what);
            boxes.seen.clear();
            AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.71"));
            AUF_Registry::SaveValue("Latest_Firmware", QStringLiteral("0.3.011"));
            server.answer = ScriptedServer::Answer::Cut;
            server.reply = good;
            server.cutAt = row.cutAt;
            server.reset = reset;
            // The window stays: what came was a reply, if not a whole one.
            EXPECT_TRUE(Check());
            if (row.text.isEmpty()) {
                EXPECT_TRUE(boxes.seen.empty());
                EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.70"));
                EXPECT_EQ(AUF_Registry::LoadText("Latest_Firmware"), QStringLiteral("0.3.012"));
                EXPECT_EQ(LatestNames(), before);
                continue;
            }
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Checking for Updates"));
            EXPECT_EQ(boxes.seen[0].text, row.text);
            EXPECT_EQ(boxes.seen[0].owner, "Help_Update");
            EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.71"));
            EXPECT_EQ(AUF_Registry::LoadText("Latest_Firmware"), QStringLiteral("0.3.011"));
            EXPECT_EQ(LatestNames(), before);
        }
    }
}

// A version that is no version bothers the person once: when the check that brought it
// runs. It is not kept, and one already stored (by an older plugin, by hand) is nothing
// known, quietly.
TEST_F(HelpUpdateRealBoxTest, ABadVersionIsToldOnce) {
    // The first check brings the bad version: one box, and the version is not kept.
    server.reply = Ok("Software=1.x.0");
    Check();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Server Data Error\r\n[1.x.0]"));
    EXPECT_EQ(AUF_Registry::LoadText("Latest_Software"), QStringLiteral("1.0.71"));

    boxes.seen.clear();
    // A bad version placed in the store directly, and then judged through an empty reply, brings
    // no box, and SYS_Status reports no update.
    AUF_Registry::SaveValue("Latest_Software", QStringLiteral("1.0.99.<h1>Expired</h1>"));
    server.reply = Ok("");
    Check();
    EXPECT_TRUE(boxes.seen.empty());
    SYS_Status system;
    EXPECT_FALSE(system.Updates());
    EXPECT_TRUE(boxes.seen.empty());
}

}  // namespace
}  // namespace qel
