/*
 * Builds an About dialog: a logo in a frame, a column of plain-text labels, and one rich-text link
 * that opens the home page. Initialise fills the labels with the plugin's title, its version and
 * the library's API version. A mouse press on the logo, the frame, the labels or the window
 * background closes the dialog, while a press on the link does not.
 */
#include "core/Help_About.h"

#include "core/AUF_WebLink.h"
#include "core/AppInfo.h"
#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/Text.h"
#include "core/ViewArt.h"
#include "core/WebPages.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qel {

Help_About::Help_About(QWidget* parent) : HCF_Dialog(parent) {
    setWindowTitle(QStringLiteral("  Norvane Plugin for DMXControl"));

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("Frame_Logo"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("Image_Logo"));
    logo->setPixmap(ViewArt::MakerLogo());
    (new QVBoxLayout(frame))->addWidget(logo);
    // Watched by eventFilter, so a press on the logo or its frame closes the dialog.
    logo->installEventFilter(this);
    frame->installEventFilter(this);

    auto* texts = new QVBoxLayout;
    for (size_t i = 0; i < info_.size(); ++i) {
        info_[i] = new QLabel;
        info_[i]->setObjectName(QStringLiteral("LabelInfo_") + QString::number(i));
        info_[i]->setTextFormat(Qt::PlainText);
        info_[i]->installEventFilter(this);
        texts->addWidget(info_[i]);
    }
    // The first label is the heading: bold, and a quarter larger than the default font.
    QFont title = info_[0]->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    info_[0]->setFont(title);
    // The top margin sets the company lines apart from the version lines above them.
    info_[4]->setContentsMargins(0, 8, 0, 0);

    link_ = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(WebPages::Home(), WebPages::kServerHost));
    link_->setObjectName(QStringLiteral("Label_WebLink"));
    link_->setTextFormat(Qt::RichText);  // our own link, the one label that is not plain
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link_->setCursor(Qt::PointingHandCursor);
    // link_ gets no event filter, so pressing it follows the link instead of closing the window.
    connect(link_, &QLabel::linkActivated, this,
            [this](const QString& address) { OpenWebLink(this, address); });
    texts->addWidget(link_);
    texts->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
}

void Help_About::Initialise() {
    // Uses only the built-in cases, so a failure is shown under the ".Form_Load" location and
    // passed to the caller.
    ErrTrap::Handler h{kName + QStringLiteral(".Form_Load")};
    h.run([&] {
        info_[0]->setText(QStringLiteral("About ") + AppInfo::kAppTitle);
        info_[1]->setText(QStringLiteral("DMX-QEL Plugin"));
        info_[2]->setText(QStringLiteral("SW Revision: ") + QStringLiteral("%1.%2.%3")
                                                                .arg(AppInfo::kVersionMajor)
                                                                .arg(AppInfo::kVersionMinor)
                                                                .arg(AppInfo::kVersionRevision));
        info_[4]->setText(AppInfo::kCompanyName + QStringLiteral("\nLighting control interfaces"));
        // Set last, as the one text that asks the library; if API_Version throws, labels 0 to 2
        // and 4 are already filled.
        info_[3]->setText(QStringLiteral("API Version: ") + ShownText(Client::API_Version()));
    });
}

bool Help_About::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        close();
        // Returning true consumes the press, so the watched child does nothing further with it.
        return true;
    }
    return HCF_Dialog::eventFilter(watched, event);
}

void Help_About::mousePressEvent(QMouseEvent* event) {
    HCF_Dialog::mousePressEvent(event);
    // A press beside the link's text reaches the window too: the link's line is the
    // link's, not the background's.
    if (childAt(event->position().toPoint()) == link_) return;
    close();
}

}  // namespace qel
