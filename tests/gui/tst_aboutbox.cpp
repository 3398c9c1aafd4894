// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUserDialogs.h"
#include "TestMain.h"
#include "Unit2.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <memory>

using namespace tovrell::gui;

// Tests the about box against a FakeUserDialogs that records the links, messages and errors the
// box hands to it, so a click on the address can be checked without leaving the test. Qt's test
// runner calls init before each test function and cleanup after it, so every test starts from a
// newly built, never-shown box and an empty record. The tests check the fixed window and its
// flags, that controls are made only on first show, each control's parent, place and text from the
// controls_data table, painted details, and closing by OK, by Enter and from a modal exec().
class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controlsBuiltWhenFirstShown();
    void controls_data();
    void controls();
    void panelIsEtched();
    void centredOnScreenWhenShown();
    void torchFillsItsPicture();
    void commentsIsBlueHandWrapped();
    void commentsClickHandsMailtoLinkToDesktop();
    void enterClosesAfterCommentsClick();
    void commentsReachableByKeyboard();
    void okCloses();
    void enterCloses();
    void opensAgainAndAgain();

private:
    // Finds a child of the requested type by object name and ends the whole run with qFatal when
    // there is none, so callers use the pointer without a null check; before the box is first
    // shown it finds nothing, because the controls do not exist yet.
    template <typename T> T *control(const char *name) const
    {
        auto *widget = m_box->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // The keyboard tests need the box to be the active window so that focusWidget and key clicks
    // reach it; the QVERIFY fails the calling test if activation never comes.
    void showAndActivate();

    FakeUserDialogs m_dialogs;
    std::unique_ptr<TAboutBox> m_box;
};

void TestAboutBox::init()
{
    // Cleared before the new box is built, so links recorded by an earlier test cannot satisfy a
    // later comparison.
    m_dialogs.clear();
    m_box = std::make_unique<TAboutBox>(m_dialogs);
}

void TestAboutBox::cleanup()
{
    m_box.reset();
}

void TestAboutBox::showAndActivate()
{
    m_box->show();
    m_box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_box.get()));
}

void TestAboutBox::window()
{
    QCOMPARE(m_box->objectName(), QStringLiteral("AboutBox"));
    QVERIFY(!m_box->isVisible());
    QCOMPARE(m_box->windowTitle(), QStringLiteral("About"));
    QCOMPARE(m_box->size(), QSize(298, 213));
    // Equal size, minimum and maximum pin the window at 298 by 213 so it cannot be resized.
    QCOMPARE(m_box->minimumSize(), QSize(298, 213));
    QCOMPARE(m_box->maximumSize(), QSize(298, 213));

    const Qt::WindowFlags flags = m_box->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    const QFont font = m_box->font();
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.pixelSize(), 13);
    QVERIFY(font.bold());
    // Where the face is missing, whatever stands in must be a sans-serif face.
    const QString shown = QFontInfo(font).family();
    QVERIFY2(!shown.contains(QStringLiteral("Serif")) || shown.contains(QStringLiteral("Sans")),
             qPrintable(shown));
}

// Built hidden at start, the window makes its controls when first shown, and only once.
void TestAboutBox::controlsBuiltWhenFirstShown()
{
    // A never-shown box has no child widgets at all; after OK hides it, a second show must keep
    // the same single OK button rather than add another.
    QVERIFY(m_box->findChildren<QWidget *>().isEmpty());
    m_box->show();
    auto *ok = control<QPushButton>("OKButton");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!m_box->isVisible());
    m_box->show();
    QCOMPARE(m_box->findChildren<QPushButton *>(), QList<QPushButton *>{ok});
}

void TestAboutBox::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size"); // an invalid size: the control sizes itself to its text

    // The parent column holds object names: Panel1 sits in the window at 8,8 and the labels sit in
    // the panel, so their places are relative to the panel, while OK belongs to the window.
    const QString inPanel = QStringLiteral("Panel1");
    const QString inWindow = QStringLiteral("AboutBox");
    QTest::newRow("Panel1") << "Panel1" << inWindow << QString() << QPoint(8, 8) << QSize(281, 161);
    QTest::newRow("ProgramIcon") << "ProgramIcon" << inPanel << QString() << QPoint(8, 8)
                                 << QSize(65, 57);
    QTest::newRow("ProductName") << "ProductName" << inPanel << "Tovrell" << QPoint(88, 16)
                                 << QSize();
    QTest::newRow("Version") << "Version" << inPanel << "Version 1.0.0.0" << QPoint(88, 40)
                             << QSize();
    QTest::newRow("notice") << "Copyright" << inPanel << "Copyright (C) 2026 Tovrell Software"
                            << QPoint(8, 80) << QSize();
    QTest::newRow("Comments") << "Comments" << inPanel << "tovrell@example.com" << QPoint(8, 104)
                              << QSize();
    QTest::newRow("OKButton") << "OKButton" << inWindow << "OK" << QPoint(111, 180)
                              << QSize(75, 25);
}

void TestAboutBox::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);

    m_box->show();
    // Looked up by object name only after show, since the controls are created then.
    auto *widget = m_box->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->pos(), place);
    if (size.isValid())
        QCOMPARE(widget->size(), size);
    // Nothing is cut off by the panel or the window.
    QVERIFY(widget->parentWidget()->rect().contains(widget->geometry()));

    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A label's text may be rich text, so it is rendered through a QTextDocument and compared
        // as plain text; a label narrower than its size hint passes only when it wraps.
        QTextDocument shown;
        shown.setHtml(label->text());
        QCOMPARE(shown.toPlainText(), text);
        if (!text.isEmpty())
            QVERIFY(label->width() >= label->sizeHint().width() || label->wordWrap());
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
    }
}

void TestAboutBox::panelIsEtched()
{
    m_box->show();
    auto *panel = control<QFrame>("Panel1");
    QCOMPARE(panel->frameShape(), QFrame::Box);
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    QCOMPARE(panel->lineWidth(), 1);
    QCOMPARE(panel->midLineWidth(), 0);
}

void TestAboutBox::centredOnScreenWhenShown()
{
    // Moving to 0,0 first makes any centring come from show itself.
    m_box->move(0, 0);
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    const QPoint offCentre = m_box->frameGeometry().center() - m_box->screen()->geometry().center();
    // A combined offset of one pixel is allowed, as halving an odd width or height rounds.
    QVERIFY2(offCentre.manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1,%2 off centre").arg(offCentre.x()).arg(offCentre.y())));
}

void TestAboutBox::torchFillsItsPicture()
{
    m_box->show();
    auto *icon = control<QLabel>("ProgramIcon");
    const QPixmap picture = icon->pixmap();
    QVERIFY(!picture.isNull());
    // The pixmap must carry the box's device pixel ratio and measure 65 by 57 in logical pixels,
    // whatever the screen's scale.
    QCOMPARE(picture.devicePixelRatio(), m_box->devicePixelRatioF());
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(65, 57));

    // Stretched: the torch reaches both the top and the bottom rows of the picture.
    const QImage image = picture.toImage();
    const auto rowHasPaint = [&image](int y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
        return false;
    };
    // Either of the two outermost rows counts at each edge, so a single transparent row left by
    // scaling still passes.
    QVERIFY(rowHasPaint(0) || rowHasPaint(1));
    QVERIFY(rowHasPaint(image.height() - 1) || rowHasPaint(image.height() - 2));
}

void TestAboutBox::commentsIsBlueHandWrapped()
{
    m_box->show();
    auto *comments = control<QLabel>("Comments");
    QCOMPARE(comments->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(comments->wordWrap());

    // The rendered label is scanned for one strongly blue pixel, with blue above 200 and red and
    // green below 60; both loops stop at the first such pixel.
    const QImage drawn = comments->grab().toImage();
    bool blue = false;
    for (int y = 0; y < drawn.height() && !blue; ++y) {
        for (int x = 0; x < drawn.width() && !blue; ++x) {
            const QColor c = drawn.pixelColor(x, y);
            blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    }
    QVERIFY(blue);
}

void TestAboutBox::commentsClickHandsMailtoLinkToDesktop()
{
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    auto *comments = control<QLabel>("Comments");
    QTest::mouseClick(comments, Qt::LeftButton, {}, comments->rect().center());

    // Exactly one mailto URL is recorded, no message or error dialog is raised, and the box stays
    // open.
    QCOMPARE(m_dialogs.links, QList<QUrl>{QUrl(QStringLiteral("mailto:tovrell@example.com"))});
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(m_dialogs.errors.isEmpty());
    QVERIFY(m_box->isVisible());
}

// Clicking the address leaves OK the focused default button.
void TestAboutBox::enterClosesAfterCommentsClick()
{
    showAndActivate();
    auto *comments = control<QLabel>("Comments");
    QTest::mouseClick(comments, Qt::LeftButton, {}, comments->rect().center());
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>("OKButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!m_box->isVisible());
    QCOMPARE(m_box->result(), int(QDialog::Accepted));
    QCOMPARE(m_dialogs.links.size(), 1);
}

void TestAboutBox::commentsReachableByKeyboard()
{
    showAndActivate();
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>("OKButton"));
    // The first Tab moves focus from OK to the Comments label; the second keeps focus on the label
    // but moves it onto its link, so Return opens the link instead of closing the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QLabel>("Comments"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // onto the link
    QCOMPARE(QApplication::focusWidget(), control<QLabel>("Comments"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(m_dialogs.links, QList<QUrl>{QUrl(QStringLiteral("mailto:tovrell@example.com"))});
    QVERIFY(m_box->isVisible());
}

void TestAboutBox::okCloses()
{
    m_box->show();
    QTest::mouseClick(control<QPushButton>("OKButton"), Qt::LeftButton);
    QVERIFY(!m_box->isVisible());
    QCOMPARE(m_box->result(), int(QDialog::Accepted));
}

void TestAboutBox::enterCloses()
{
    showAndActivate();
    auto *ok = control<QPushButton>("OKButton");
    // OK being the default button is what lets Return close the box even though the key goes to
    // whatever widget has focus.
    QVERIFY(ok->isDefault());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!m_box->isVisible());
    QCOMPARE(m_box->result(), int(QDialog::Accepted));
}

// Modal, as the main window shows it; OK is pressed from inside the running exec().
void TestAboutBox::opensAgainAndAgain()
{
    // Rejects only if OK failed to close the window, so the test cannot hang.
    QTimer safety;
    safety.setSingleShot(true);
    // If OK did not close the box, the timer rejects it after five seconds, exec returns Rejected
    // and the QCOMPARE fails rather than the test hanging.
    connect(&safety, &QTimer::timeout, m_box.get(), &QDialog::reject);
    for (int time = 1; time <= 3; ++time) {
        // A zero-delay single shot runs only once exec's event loop is running, so OK is clicked
        // from inside the modal loop; the loop repeats three times to show the same box can be
        // executed again after closing.
        QTimer::singleShot(0, m_box.get(), [this] {
            QTest::mouseClick(control<QPushButton>("OKButton"), Qt::LeftButton);
        });
        safety.start(5000);
        QCOMPARE(m_box->exec(), int(QDialog::Accepted));
        safety.stop();
        QVERIFY(!m_box->isVisible());
    }
    // Closing with OK must never open a link.
    QVERIFY(m_dialogs.links.isEmpty());
}

TEST_MAIN(TestAboutBox, Widgets)
#include "tst_aboutbox.moc"
