// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit2.h"

#include "Pictures.h"
#include "UserDialogs.h"
#include "Version.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace tovrell::gui {

namespace {

const QString MakerAddress = QStringLiteral("tovrell@example.com");

QLabel *createLabel(const QString &objectName, const QString &text, const QPoint &place,
                    QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->move(place);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(UserDialogs &dialogs, QWidget *parent) : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // A dialog border: a caption and a close box, no minimise or maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    // Where that face is missing, a sans-serif face stands in, never the serif default.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    setFixedSize(298, 213);
}

void TAboutBox::setVisible(bool visible)
{
    if (visible && !OKButton) {
        createControls();
        connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
        connect(Comments, &QLabel::linkActivated, this, &TAboutBox::CommentsClick);
    }
    QDialog::setVisible(visible);
}

void TAboutBox::createControls()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // A lowered outer and a raised inner bevel, one pixel each: an etched frame.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 65, 57);

    ProductName = createLabel(QStringLiteral("ProductName"),
                              QString::fromLatin1(tovrell::ProgramName), QPoint(88, 16), Panel1);
    Version =
        createLabel(QStringLiteral("Version"),
                    QStringLiteral("Version %1").arg(tovrell::FullVersion), QPoint(88, 40), Panel1);
    Copyright =
        createLabel(QStringLiteral("Copyright"),
                    QStringLiteral("Copyright (C) 2026 Tovrell Software"), QPoint(8, 80), Panel1);

    // The address as a link without underline, in the palette's link colour (blue on a light
    // desktop, readable on a dark one): the mouse opens it, and the keyboard reaches it as Qt
    // does for links in a label (Tab onto the label, Tab onto the link, Enter). A click does
    // not take the focus from OK, so Enter still closes the window.
    Comments = createLabel(QStringLiteral("Comments"),
                           QStringLiteral("<a href=\"mailto:%1\" style=\"text-decoration: "
                                          "none\">%1</a>")
                               .arg(MakerAddress),
                           QPoint(8, 104), Panel1);
    Comments->setTextFormat(Qt::RichText);
    Comments->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Comments->setFocusPolicy(Qt::TabFocus);
    Comments->setCursor(Qt::PointingHandCursor);
    Comments->setWordWrap(true);
    // As wide as the address, but wrapped rather than cut off at the panel's inner margin.
    const int width = qMin(Comments->width(), Panel1->width() - 2 * Comments->x());
    Comments->resize(width, Comments->heightForWidth(width));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *shownOn = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shownOn->geometry().center());
        move(frame.topLeft());
    }
    showProgramIcon();
    OKButton->setFocus();
}

void TAboutBox::showProgramIcon()
{
    ProgramIcon->setPixmap(
        Pictures::picture(QStringLiteral("torch"), ProgramIcon->size(), devicePixelRatioF()));
}

void TAboutBox::CommentsClick()
{
    // Whether a mail program took the link is not examined.
    m_dialogs.openLink(QUrl(QStringLiteral("mailto:") + MakerAddress));
}

void TAboutBox::OKButtonClick()
{
    accept();
}

} // namespace tovrell::gui
