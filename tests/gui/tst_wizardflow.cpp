// The wizard window driven as a person would: clicks and key presses on the real controls,
// found by their names, with message boxes, file dialogs and the beep answered by a fake.
#include "ApplyJob.h"
#include "Errors.h"
#include "FakeUserDialogs.h"
#include "FaultyDiskWrites.h"
#include "InputClock.h"
#include "StandardErrorHandler.h"
#include "Unit1.h"
#include "answers/AnswerFiles.h"
#include "answers/AnswerFolder.h"
#include "controls/ChunkedTextFill.h"
#include "controls/MemoText.h"
#include "encoding/TextEncoding.h"
#include "pageview/PageView.h"
#include "safewrite/SafeFileWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell::gui;

namespace {

// Shown together with one beep whenever step 1's Next finds no existing file in the field. It is
// also shown after Finish, once the reset has forgotten the file.
const QString NoFileMessage = QStringLiteral("Файл не выбран или отсутствует");
// Compared whole against the fake's message list, so any change to the wording must be made here
// too. It arrives as a plain message, not through the error box.
const QString ReadOnlyMessage = QStringLiteral(
    "Файл не найден или имеет аттрибуты \"Только чтение\". Если файл всё же надо переписать, "
    "измените его аттрибуты и повторите попытку.");

// Close deletes every one of these seven names and nothing else in the answer folder.
// backButtonsMoveWithoutWriting removes them all first, so any write made by Back would show up as
// a new file.
const QStringList AnswerFileNames = {
    QStringLiteral("title.tmp"),          QStringLiteral("description.tmp"),
    QStringLiteral("keywords.tmp"),       QStringLiteral("robots.tmp"),
    QStringLiteral("authorreply-to.tmp"), QStringLiteral("refresh.tmp"),
    QStringLiteral("pragma.tmp"),
};

// The answers the standard pass types, and the Windows-1251 bytes they must arrive as.
const QString TitleAnswer = QStringLiteral("Сайт");
// The "\n" is typed as Enter. description.tmp therefore gets CR LF there, while StandardHead's
// Description line holds only the bytes before that CR LF in DescriptionBytes.
const QString DescriptionAnswer = QStringLiteral("Описание\nвторая");
const QString KeywordsAnswer = QStringLiteral("a, b");
const QString AuthorAnswer = QStringLiteral("Иван");
const QString EmailAnswer = QStringLiteral("ivan@example.com");
// It arrives as CONTENT="30" in the Refresh line and as "30\r\n" in refresh.tmp.
const QString RefreshAnswer = QStringLiteral("30");

// The same bytes appear both in title.tmp, followed by CR LF, and between the TITLE tags of
// StandardHead, so the two stay consistent.
const QByteArray TitleBytes = "\xD1\xE0\xE9\xF2";
// description.tmp is compared to this exactly, with no trailing CR LF, unlike the one-line answer
// files, which each end in CR LF.
const QByteArray DescriptionBytes = "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\r\n\xE2\xF2\xEE\xF0\xE0\xFF";
// It goes into authorreply-to.tmp ahead of CR LF and the e-mail line, and between the quotes of
// the Author line of StandardHead.
const QByteArray AuthorBytes = "\xC8\xE2\xE0\xED";

// The head block of the standard pass (robots: index, nofollow; caching forbidden).
const QByteArray StandardHead = "<HTML>\r\n"
                                "<HEAD>\r\n"
                                "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"30\">\r\n"
                                "<META NAME=\"Keywords\" CONTENT=\"a, b\">\r\n"
                                "<META NAME=\"Author\" CONTENT=\"" +
                                AuthorBytes +
                                "\">\r\n"
                                "<META NAME=\"Reply-To\" CONTENT=\"ivan@example.com\">\r\n"
                                "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\r\n"
                                "<META NAME=\"Description\" CONTENT=\"\xCE\xEF\xE8\xF1\xE0\xED\xE8"
                                "\xE5\">\r\n"
                                "<META NAME=\"Robots\" CONTENT=\"index, nofollow\">\r\n"
                                "<META HTTP-EQUIV=\"Pragma\" CONTENT=\"No-Cache\">\r\n"
                                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                "charset=windows-1251\">\r\n"
                                "<TITLE>" +
                                TitleBytes +
                                "</TITLE>\r\n"
                                "</HEAD>\r\n";
// This must equal one line of StandardHead byte for byte. Otherwise the replace() in
// editedPreviewIsWritten_data removes nothing, and that row would expect the unedited head.
const QByteArray GeneratorLine = "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\r\n";

// An existing page with LF line breaks, an old head and a mixed-case body tag.
const QByteArray FixturePage = "<!DOCTYPE html>\n"
                               "<html>\n"
                               "<head><title>Old</title></head>\n"
                               "<Body bgcolor=\"white\">\n"
                               "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\n"
                               "</Body>\n"
                               "</html>\n";
// This is what remains of FixturePage after Apply: everything from the body tag on, with each LF
// turned into CR LF. The doctype, the html tag and the old head are dropped in favour of
// StandardHead.
const QByteArray FixtureKept = "<Body bgcolor=\"white\">\r\n"
                               "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n"
                               "</Body>\r\n"
                               "</html>\r\n";

// A page body of about `size` bytes, in CR LF lines, so that it is written as it stands.
QByteArray largeBody(qsizetype size)
{
    // The line already ends in CR LF, so line-break conversion leaves the body byte for byte. The
    // division rounds down: with a 31-byte line, a size of 100 gives 3 lines (93 bytes) plus the
    // 8-byte "<body>\r\n".
    const QByteArray line = "<p>\xD1\xF2\xF0\xEE\xEA\xE0 of a large page</p>\r\n";
    return "<body>\r\n" + line.repeated(size / line.size());
}

// An unreadable or absent file reads as "<missing>" rather than as empty bytes. That way a missing
// file never passes for the empty file Create new is expected to make.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A failing QVERIFY or QCOMPARE here returns from this helper only, and the calling test goes on
// after marking the failure.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Every test works through a fresh TForm1, its temporary answer and work folders, and a
// FakeUserDialogs. The fake records the messages, errors, questions and beeps, and hands out
// queued file names and answers.
class TestWizardFlow : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once, before any init. init and cleanup wrap each test slot and each data
    // row.
    void initTestCase();
    void init();
    void cleanup();

    // The window and its steps.
    void windowFrame();
    void controlPlaces_data();
    void controlPlaces();
    void tabOrder_data();
    void tabOrder();
    void radioFocusChainFollowsNumbers();

    // Step 1.
    void nextRefusedWithoutFile_data();
    void nextRefusedWithoutFile();
    void browse_data();
    void browse();
    void createNewAppendsHtm_data();
    void createNewAppendsHtm();
    void createNewAsksBeforeEmptyingExistingHtm_data();
    void createNewAsksBeforeEmptyingExistingHtm();
    void createNewFailureShowsErrorBox();
    void aboutButtonShowsAboutWindowModally();

    // Steps 2 to 8.
    void fullPassWritesAllAnswerFiles();
    void backButtonsMoveWithoutWriting();
    void keyboardAlone_data();
    void keyboardAlone();
    void choiceChecksRefuseAndStay_data();
    void choiceChecksRefuseAndStay();
    void robotsButtons_data();
    void robotsButtons();
    void refreshField_data();
    void refreshField();
    void descriptionCounterBeepsAtThresholds();
    void descriptionCounterCountsLineBreakAsTwo();
    void lineSeparatorInMemoIsLineBreak();
    void oneLineFieldsJoinLines_data();
    void oneLineFieldsJoinLines();
    void pastedLineBreaksKeepAnswersInTheirLines();
    void longTitleStoredWhole();
    void twoCopiesKeepAnswersApart();
    void writeFailureShowsErrorBoxAndStays_data();
    void writeFailureShowsErrorBoxAndStays();
    void characterOutsideCp1251ArrivesAsReference();
    void undefinedByteSurvivesPreview();
    void closeDeletesAnswerFiles();

    // Steps 9 to 11.
    void existingPageGetsNewHeadAndOldBody();
    void pageViewTakesTabAfterApply();
    void largePageArrivesWholeInPreview();
    void largeHeadArrivesWholeInPreview();
    void newPageGetsHeadAlone();
    void doneBackDoneGivesOneBlock();
    void editedPreviewIsWritten_data();
    void editedPreviewIsWritten();
    void readOnlyTargetKeepsApply();
    void applyFailureShowsErrorBoxAndKeepsApply_data();
    void applyFailureShowsErrorBoxAndKeepsApply();
    void secondPassAfterFinish();
    void compositionFailureStaysOnWorkingStep();
    void workingStepAnswersNoKey_data();
    void workingStepAnswersNoKey();
    void applyRightAfterDoneWritesWholeHead();
    void undoAfterShortTextReplacesUnfinishedFill();
    void windowAnswersWhileApplying();
    void closeWaitsForApply_data();
    void closeWaitsForApply();

    // Input meant for one step never acts on the next.
    void doubleClickActsOnOneStep_data();
    void doubleClickActsOnOneStep();
    void clicksAtAPersonsPaceEachAct();
    void enterAtAPersonsPaceEachActs();
    void heldEnterActsOnce();
    void quickEnterOnApplyWritesNothing();

    // The page's encoding.
    void pageEncodingDecidesHeadBytes_data();
    void pageEncodingDecidesHeadBytes();
    void utf8PageReadsBackAsTyped();
    void widePageRefusedByNext_data();
    void widePageRefusedByNext();
    void pageBecomingWideRefusedByApply();

    // A write that was cut off.
    void interruptedWriteOfferedBeforeApply_data();
    void interruptedWriteOfferedBeforeApply();
    void interruptedWritesOfferedAtStart();

    // The application's one catch.
    void errorTextGetsFullStop_data();
    void errorTextGetsFullStop();
    void errorHandlerStopsTheHandler();

private:
    // Looks a control up by object name and type anywhere under the window. A wrong name or kind
    // ends the whole run, not just one test.
    template <typename T> T *control(const QString &name) const;
    int visibleStep() const;
    void click(const QString &name);
    void waitForApply();
    void typeText(const QString &name, const QString &text);
    void pressKey(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void chooseTarget(const QString &path);
    QByteArray pageViewBytes();
    void paste(const QString &name, const QString &text);
    // Time stamps are in milliseconds on the InputClock's scale, so they can be compared with the
    // values m_clock.now() returns.
    void pressReturnAt(int timestamp, bool autoRepeat = false);
    // `held` is the time between press and release. clicksAtAPersonsPaceEachAct uses it to space
    // clicks the way a person makes them.
    void clickAt(const QPoint &position, int timestamp, int held);
    // Writes the page in place as a copy of the program that is killed halfway does.
    void interruptWriteOf(const QString &path);
    // `typeAnswers` false is for later passes, where the fields still hold earlier text that
    // typing again would extend.
    void pressNext(bool typeAnswers);
    // This only moves forward. A step already past `step` leaves the loop unrun, and the closing
    // comparison then fails.
    void goToStep(int step, bool typeAnswers = true);
    QString workPath(const QString &name) const { return m_workDir->filePath(name); }
    QString answerPath(const QString &name) const { return m_answerDir->filePath(name); }

    // Fresh for every test and deleted in cleanup. cleanup restores permissions first, because
    // some tests take them away.
    std::unique_ptr<QTemporaryDir> m_answerDir;
    std::unique_ptr<QTemporaryDir> m_workDir;
    // The window keeps a reference to these dialogs, so they must outlive it. cleanup resets
    // m_form before m_dialogs for that reason.
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_form;
    // Used through now() before Qt Test clicks and waitUntil() before hand-stamped events. This
    // keeps each synthetic time stamp in step with real time.
    InputClock m_clock;
};

void TestWizardFlow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // backups go to a test cache folder
}

// Each test starts on step 1 of a new window, with empty answer and work folders and a fake that
// has recorded nothing.
void TestWizardFlow::init()
{
    // Everything that clicks twice in one place depends on this ordering of the two intervals. The
    // test stops here rather than giving misleading double-click failures later.
    QVERIFY2(QApplication::doubleClickInterval() < QTest::mouseDoubleClickInterval,
             "clicks one after another would be taken for double clicks");
    m_answerDir = std::make_unique<QTemporaryDir>();
    m_workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_answerDir->isValid() && m_workDir->isValid());
    m_dialogs = std::make_unique<FakeUserDialogs>();
    // The answers go into the temporary folder, so no test reads or deletes answers left by
    // another test or by a real run.
    m_form = std::make_unique<TForm1>(*m_dialogs, tovrell::AnswerFiles(m_answerDir->path()));
    m_form->show();
    // Keys and clicks are only delivered in the expected way once the window is mapped on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// The window goes first: closing or destroying it waits for a running Apply and deletes the answer
// files, and it still uses the fake dialogs while doing so.
void TestWizardFlow::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    // A test may have taken the write permission away; give it back so the folder can go.
    for (const QString &path : {m_workDir->path(), m_answerDir->path()})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_workDir.reset();
    m_answerDir.reset();
    // Interrupted-write tests leave backups in the test-mode cache. Removing them keeps a later
    // test's Apply or start-up check from being offered them.
    QDir(tovrell::SafeFileWriter::defaultBackupFolder()).removeRecursively();
}

template <typename T> T *TestWizardFlow::control(const QString &name) const
{
    // findChild searches recursively, so a control nested inside a panel is found by its name
    // alone.
    T *child = m_form->findChild<T *>(name);
    if (!child)
        qFatal("The window has no control %s of the expected kind", qPrintable(name));
    return child;
}

// The step whose panel is shown, or 0 when not exactly one is.
int TestWizardFlow::visibleStep() const
{
    // isHidden tests each panel's own flag. The answer therefore does not depend on whether the
    // window or a parent is shown.
    int shown = 0;
    for (int step = 1; step <= 11; ++step) {
        if (!control<QWidget>(QStringLiteral("Panel%1").arg(step))->isHidden()) {
            // A second shown panel makes the result 0. Any test comparing with a real step number
            // then fails.
            if (shown != 0)
                return 0;
            shown = step;
        }
    }
    return shown;
}

// A click as a person makes it. Qt Test stamps each click a double-click interval of its own
// (500 ms) after the one before, longer than the system's (400 ms), so clicking Next after Next
// in one place is never taken for a double click; the clock never falls behind real time, so
// no click is taken for one made before its step appeared.
void TestWizardFlow::click(const QString &name)
{
    // QAbstractButton covers the push, tool and radio buttons, so one helper clicks Next, Browse
    // and the choices alike.
    auto *button = control<QAbstractButton>(name);
    // A click on a hidden control would do nothing and silently pass through the rest of the test,
    // so the helper stops here.
    QVERIFY2(button->isVisible(), qPrintable(name + QStringLiteral(" is not on screen")));
    m_clock.now();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Every click waits out any Apply it started. Tests can then read the page right after
    // clicking Apply.
    waitForApply();
}

// Apply writes the page on a worker thread; the window shows the outcome when it is done.
void TestWizardFlow::waitForApply()
{
    // findChild with no name takes the window's first ApplyJob. A failed QVERIFY leaves this
    // helper only.
    const auto *job = m_form->findChild<ApplyJob *>();
    QVERIFY(job);
    // Up to a minute, since tests write pages of tens of megabytes.
    QTRY_VERIFY_WITH_TIMEOUT(!job->isRunning(), 60000);
}

// Types any text, Cyrillic included, one key at a time; "\n" is the Enter key.
void TestWizardFlow::typeText(const QString &name, const QString &text)
{
    auto *widget = control<QWidget>(name);
    QVERIFY2(widget->isVisible(), qPrintable(name + QStringLiteral(" is not on screen")));
    // Each character is sent as an unknown key carrying that text, so Cyrillic and other
    // characters need no key mapping. Only Enter is sent as a real key.
    for (const QChar character : text) {
        // A real Return makes a memo start a new line or a default button fire, just as when a
        // person presses it.
        if (character == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
}

void TestWizardFlow::pressKey(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(control<QWidget>(name), key, modifiers);
}

// What the page view shows, copied out as a person would (Ctrl+A, Ctrl+C), as the page's bytes.
QByteArray TestWizardFlow::pageViewBytes()
{
    auto *view = control<PageView>(QStringLiteral("PageView"));
    // This marker never equals a page's bytes, so a hidden view fails the comparison instead of
    // returning stale text.
    if (!view->isVisible())
        return QByteArray("<page view not shown>");
    // Without clearing, a Ctrl+C that copied nothing would leave text from an earlier copy or
    // paste to be compared.
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Encoding back to Windows-1251 lets the copied text be compared byte for byte with the file
    // and with StandardHead.
    return tovrell::TextEncoding::windows1251().encode(QApplication::clipboard()->text());
}

void TestWizardFlow::chooseTarget(const QString &path)
{
    auto *field = control<QLineEdit>(QStringLiteral("LabeledEdit1"));
    // Clearing first makes the typed path replace the field's text rather than extend it.
    field->clear();
    // Typing rather than setText sends the path through the same editing path a person's keys
    // take.
    typeText(QStringLiteral("LabeledEdit1"), path);
}

// Through the real clipboard and Ctrl+V, as a person pastes.
void TestWizardFlow::paste(const QString &name, const QString &text)
{
    QApplication::clipboard()->setText(text);
    // Ctrl+V below relies on the clipboard holding exactly this text. If it does not, the test
    // fails here rather than on a wrong field.
    QCOMPARE(QApplication::clipboard()->text(), text);
    auto *widget = control<QWidget>(name);
    // Ctrl+V pastes at the focused control's cursor, so the target field takes the focus first.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// Return pressed and released on the focused control at the given time stamp, as a window
// system stamps it.
void TestWizardFlow::pressReturnAt(int timestamp, bool autoRepeat)
{
    // The clock is brought up to the stamp before the event is sent, so no stamp lies ahead of the
    // time it is handled at.
    m_clock.waitUntil(timestamp);
    QWidget *focused = m_form->focusWidget();
    QVERIFY(focused);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                    autoRepeat);
    // Press at `timestamp`, release one millisecond later. autoRepeat marks both, as a held key's
    // repeats are marked.
    press.setTimestamp(ulong(timestamp));
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                      autoRepeat);
    release.setTimestamp(ulong(timestamp + 1));
    // The release goes to whatever holds the focus now. The press may already have moved to the
    // next step and handed the focus to its first control.
    QApplication::sendEvent(m_form->focusWidget(), &release);
    waitForApply();
}

// The left button pressed at `position` in the window at `timestamp` and released `held` ms
// later, each sent through the window system's way in once the clock has reached its time.
void TestWizardFlow::clickAt(const QPoint &position, int timestamp, int held)
{
    QWindow *window = m_form->windowHandle();
    // The position is in window coordinates. Its global point is worked out once and used for both
    // press and release.
    const QPointF global = window->mapToGlobal(position);
    m_clock.waitUntil(timestamp);
    // The event goes to the window, not to a chosen widget, with the given time stamp. Qt finds
    // the target under the position, as with real pointer input.
    qt_handleMouseEvent(window, position, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, {}, timestamp);
    m_clock.waitUntil(timestamp + held);
    qt_handleMouseEvent(window, position, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, {}, timestamp + held);
    // As after click(), any Apply started by the press is waited out before the test goes on.
    waitForApply();
}

// Next on the current step, typing the standard answer first when asked to.
void TestWizardFlow::pressNext(bool typeAnswers)
{
    // Each case types the standard answer for its step, then presses that step's Next. The Next
    // buttons are named with odd numbers, from BitBtn3 on step 2 to BitBtn15 on step 8.
    switch (visibleStep()) {
    case 1:
        click(QStringLiteral("BitBtn2"));
        break;
    case 2:
        if (typeAnswers)
            typeText(QStringLiteral("LabeledEdit2"), TitleAnswer);
        click(QStringLiteral("BitBtn3"));
        break;
    case 3:
        if (typeAnswers)
            typeText(QStringLiteral("Memo1"), DescriptionAnswer);
        click(QStringLiteral("BitBtn5"));
        break;
    case 4:
        if (typeAnswers)
            typeText(QStringLiteral("Memo2"), KeywordsAnswer);
        click(QStringLiteral("BitBtn7"));
        break;
    case 5:
        // RadioButton2 is the robots choice StandardHead expects, index and nofollow.
        if (typeAnswers)
            click(QStringLiteral("RadioButton2"));
        click(QStringLiteral("BitBtn9"));
        break;
    case 6:
        if (typeAnswers) {
            typeText(QStringLiteral("LabeledEdit3"), AuthorAnswer);
            typeText(QStringLiteral("LabeledEdit4"), EmailAnswer);
        }
        click(QStringLiteral("BitBtn11"));
        break;
    case 7:
        if (typeAnswers)
            typeText(QStringLiteral("Edit1"), RefreshAnswer);
        click(QStringLiteral("BitBtn13"));
        break;
    case 8:
        if (typeAnswers)
            click(QStringLiteral("RadioButton6"));
        click(QStringLiteral("BitBtn15"));
        break;
    case 9:
        // Done on step 9 composes the head and moves to step 11 as the controls show it. There is
        // no Next on steps 10 and 11, hence the default case.
        click(QStringLiteral("BitBtn17"));
        break;
    default:
        QFAIL("no Next on this step");
    }
}

void TestWizardFlow::goToStep(int step, bool typeAnswers)
{
    while (visibleStep() < step) {
        // The step is read again before every press. The check after it can then name the step
        // that refused, along with the error texts joined by '|'.
        const int before = visibleStep();
        pressNext(typeAnswers);
        QVERIFY2(visibleStep() > before, qPrintable(QStringLiteral("stuck on step %1: %2")
                                                        .arg(before)
                                                        .arg(m_dialogs->errors.join('|'))));
    }
    QCOMPARE(visibleStep(), step);
}

// The window and its steps

void TestWizardFlow::windowFrame()
{
    // The window's size and frame: fixed at 537 by 242 since its minimum and maximum sizes agree,
    // with minimize offered and maximize not.
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->size(), QSize(537, 242));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The font is a bold 13 pixels. Places in controlPlaces assume that size for controls sized to
    // their text.
    QCOMPARE(m_form->font().pixelSize(), 13);
    QVERIFY(m_form->font().bold());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    QCOMPARE(visibleStep(), 1);
    // Every step's panel covers the whole client area. Only which one is shown changes from step
    // to step.
    for (int step = 1; step <= 11; ++step)
        QCOMPARE(control<QWidget>(QStringLiteral("Panel%1").arg(step))->geometry(),
                 QRect(0, 0, 537, 242));
    QVERIFY(control<QRadioButton>(QStringLiteral("RadioButton1"))->autoExclusive());
    // No choice starts checked, so steps 5 and 8 can refuse a Next with nothing chosen.
    for (int number = 1; number <= 6; ++number)
        QVERIFY(!control<QRadioButton>(QStringLiteral("RadioButton%1").arg(number))->isChecked());
    QCOMPARE(control<QToolButton>(QStringLiteral("SpeedButton1"))->toolTip(),
             QStringLiteral("Обзор"));
    // The memo and the Finish button below start hidden and appear only in later steps or after
    // Apply.
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo3"))->isHidden());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isHidden());
}

void TestWizardFlow::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

    // The control's name serves as both the row's tag and the object name that is looked up. Text
    // defaults to empty for controls without one.
    const auto row = [](const char *name, QRect place, const QString &text = QString()) {
        QTest::newRow(name) << QString::fromLatin1(name) << place << text;
    };
    row("Image1", {8, 8, 121, 225});
    row("LabeledEdit1", {136, 56, 361, 24});
    row("SpeedButton1", {504, 56, 23, 22});
    row("BitBtn1", {136, 88, 393, 25}, QStringLiteral("Создать новый HTML-файл"));
    row("BitBtn22", {312, 200, 115, 25}, QStringLiteral("О программе"));
    row("BitBtn2", {440, 200, 75, 25}, QStringLiteral("Далее"));
    row("Image2", {8, 8, 121, 225});
    row("LabeledEdit2", {136, 72, 385, 24});
    row("BitBtn3", {440, 200, 75, 25}, QStringLiteral("Далее"));
    row("BitBtn4", {360, 200, 75, 25}, QStringLiteral("Назад"));
    row("Memo1", {136, 80, 393, 113});
    row("Memo2", {136, 80, 393, 113});
    row("Image5", {8, 8, 105, 225});
    // A width and height of -1 mean the radio button is sized to its text.
    row("RadioButton1", {120, 80, -1, -1},
        QStringLiteral("Рзрешить индксацию и следование по ссылкам"));
    row("RadioButton2", {120, 104, -1, -1},
        QStringLiteral("Разрешить индексацию, запретить следовать по ссылкам"));
    row("RadioButton4", {120, 128, -1, -1},
        QStringLiteral("Запретить индексацию, разрешить следовать по ссылкам"));
    row("RadioButton3", {120, 152, -1, -1},
        QStringLiteral("Запретить индексацию и следование по ссылкам"));
    row("LabeledEdit3", {128, 72, 393, 24});
    row("LabeledEdit4", {128, 120, 393, 24});
    row("Edit1", {256, 120, 65, 24});
    row("RadioButton5", {232, 96, -1, -1}, QStringLiteral("Да, можно"));
    row("RadioButton6", {232, 120, -1, -1}, QStringLiteral("Нет, нельзя"));
    row("Image8", {8, 8, 105, 225});
    row("Image9", {8, 8, 113, 225});
    row("BitBtn17", {440, 208, 75, 25}, QStringLiteral("Готово"));
    row("BitBtn18", {360, 208, 75, 25}, QStringLiteral("Назад"));
    row("Image10", {16, 8, 113, 225});
    row("Memo3", {136, 56, 393, 177});
    row("Memo4", {1, 1, 535, 200});
    row("PageView", {1, 1, 535, 200});
    row("BitBtn19", {408, 208, 107, 25}, QStringLiteral("Применить"));
    row("BitBtn20", {296, 208, 107, 25}, QStringLiteral("Назад"));
    row("BitBtn21", {231, 208, 75, 25}, QStringLiteral("Всё"));
    row("Label6", {136, 200, -1, -1}, QStringLiteral("Использовано 0 символов"));
    row("Label20", {188, 16, -1, -1}, QStringLiteral("Все приготовления закончены."));
    row("Label22", {208, 48, -1, -1}, QStringLiteral("нажмите кнопку \"Готово\""));
    // The label of the step 1 path field is a control of its own, named after the field.
    row("LabeledEdit1EditLabel", {136, 40, -1, -1}, QStringLiteral("Укажите путь к HTML-файлу"));
}

// Places and texts; a width of -1 stands for a control sized to its text, which must then
// show its text whole.
void TestWizardFlow::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    auto *widget = control<QWidget>(name);
    QCOMPARE(widget->pos(), place.topLeft());
    // A fixed width is compared exactly. Otherwise the width must reach the size hint, so the text
    // is not cut off.
    if (place.width() > 0)
        QCOMPARE(widget->size(), place.size());
    else
        QVERIFY(widget->width() >= widget->sizeHint().width());
    // Push and tool buttons must carry a non-empty 16 by 16 icon. Radio buttons are checked for
    // text only.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QCOMPARE(button->text(), text);
        if (!qobject_cast<QRadioButton *>(widget)) {
            QCOMPARE(button->iconSize(), QSize(16, 16));
            QVERIFY(!button->icon().isNull());
        }
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A label given no text in the table is taken as a picture and must show a pixmap.
        if (text.isEmpty())
            QVERIFY(!label->pixmap().isNull());
        else
            QCOMPARE(label->text(), text);
    }
    // No control may reach past the window's right edge at 537 pixels.
    QVERIFY(widget->x() + widget->width() <= 537);
}

void TestWizardFlow::tabOrder_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("order");

    // Each row gives the focus to the first name and expects each Tab to reach the next name in
    // turn.
    QTest::newRow("step 1") << 1 << QStringList{"LabeledEdit1", "BitBtn1", "BitBtn2", "BitBtn22"};
    QTest::newRow("step 3") << 3 << QStringList{"Memo1", "BitBtn5", "BitBtn6"};
    // On step 4 the buttons come before the memo, unlike step 3, where the memo comes first.
    QTest::newRow("step 4: buttons before the memo")
        << 4 << QStringList{"BitBtn7", "BitBtn8", "Memo2"};
    // A radio group is one Tab stop; the arrow keys move inside it.
    QTest::newRow("step 5") << 5 << QStringList{"RadioButton1", "BitBtn9", "BitBtn10"};
    QTest::newRow("step 6") << 6
                            << QStringList{"LabeledEdit3", "LabeledEdit4", "BitBtn11", "BitBtn12"};
    QTest::newRow("step 8") << 8 << QStringList{"RadioButton5", "BitBtn15", "BitBtn16"};
}

void TestWizardFlow::tabOrder()
{
    QFETCH(int, step);
    QFETCH(QStringList, order);

    // Steps past 1 need an existing page, because step 1's Next refuses without one.
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(step);
    // Tab moves the focus only in the active window, and QApplication::focusWidget is null while
    // the window is inactive.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    control<QWidget>(order.first())->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
}

// On step 5 the focus chain follows the numbers, not the places on screen.
void TestWizardFlow::radioFocusChainFollowsNumbers()
{
    // The chain is walked from RadioButton1 until BitBtn9, keeping only radio buttons, so any
    // focusable controls between them are passed over.
    QStringList chain;
    for (QWidget *widget = control<QWidget>(QStringLiteral("RadioButton1"));
         widget->objectName() != QLatin1String("BitBtn9"); widget = widget->nextInFocusChain()) {
        if (qobject_cast<QRadioButton *>(widget))
            chain << widget->objectName();
    }
    QCOMPARE(chain, (QStringList{"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"}));
    // RadioButton4 lies above RadioButton3 on screen, yet comes after it in the chain.
    QVERIFY(control<QWidget>(QStringLiteral("RadioButton4"))->y() <
            control<QWidget>(QStringLiteral("RadioButton3"))->y());
}

// Step 1

void TestWizardFlow::nextRefusedWithoutFile_data()
{
    // "-" is a marker for typing a character and erasing it, not a path. An empty row types
    // nothing at all.
    QTest::addColumn<QString>("typedPath");

    QTest::newRow("nothing chosen") << QString();
    QTest::newRow("missing file") << QStringLiteral("missing.htm");
    // cleanPath turns the work folder plus "." into the folder itself, which exists but is no
    // file.
    QTest::newRow("folder") << QStringLiteral(".");
    QTest::newRow("path typed then erased") << QStringLiteral("-");
}

void TestWizardFlow::nextRefusedWithoutFile()
{
    QFETCH(QString, typedPath);

    // The field ends empty after being edited, which must count the same as never having been
    // filled.
    if (typedPath == QLatin1String("-")) {
        typeText(QStringLiteral("LabeledEdit1"), QStringLiteral("x"));
        pressKey(QStringLiteral("LabeledEdit1"), Qt::Key_Backspace);
    } else if (!typedPath.isEmpty()) {
        chooseTarget(QDir::cleanPath(workPath(typedPath)));
    }
    click(QStringLiteral("BitBtn2"));

    // Each refusal beeps once and shows the one message. The step and its title stay unchanged.
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{NoFileMessage});
    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
}

void TestWizardFlow::browse_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accepted");

    // Only an existing file is accepted. A cancel, the name of a missing file or a folder leaves
    // everything as Create new set it.
    QTest::newRow("existing file") << QStringLiteral("page.htm") << true;
    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("name of no file") << QStringLiteral("missing.htm") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
}

// Browse after a Create new: an accepted file counts as an existing one; anything else changes
// nothing and reports nothing.
void TestWizardFlow::browse()
{
    QFETCH(QString, chosen);
    QFETCH(bool, accepted);

    // Create new first sets a New target. An accepted browse must then turn it into an Existing
    // one.
    writeFile(workPath("page.htm"), FixturePage);
    QVERIFY(QDir(m_workDir->path()).mkdir("folder"));
    m_dialogs->nextSaveNames << workPath("new.htm");
    click(QStringLiteral("BitBtn1"));
    QCOMPARE(m_form->targetKind(), tovrell::TargetKind::New);

    // An empty name is queued for the cancelled row.
    m_dialogs->nextOpenNames << (chosen.isEmpty() ? QString() : workPath(chosen));
    click(QStringLiteral("SpeedButton1"));

    // The open dialog's filter text is compared exactly, and differs from the save dialog's text
    // in createNewAppendsHtm.
    QCOMPARE(m_dialogs->openFilters, QStringList{QStringLiteral("все-файлы (*)")});
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    // On rejection the field and targetPath keep the path Create new set.
    const QString expected = accepted ? workPath(chosen) : workPath("new.htm");
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit1"))->text(), expected);
    QCOMPARE(m_form->targetPath(), expected);
    QCOMPARE(m_form->targetKind(),
             accepted ? tovrell::TargetKind::Existing : tovrell::TargetKind::New);
}

void TestWizardFlow::createNewAppendsHtm_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("created");

    // ".htm" is added only when the file's own name has no dot. A dot in a folder name does not
    // count, and a trailing dot counts as an extension.
    QTest::newRow("no extension") << QStringLiteral("page") << QStringLiteral("page.htm");
    QTest::newRow("dotted folder")
        << QStringLiteral("site.v2/page") << QStringLiteral("site.v2/page.htm");
    QTest::newRow("trailing dot") << QStringLiteral("page.") << QStringLiteral("page.");
    QTest::newRow("own extension") << QStringLiteral("page.html") << QStringLiteral("page.html");
    QTest::newRow("Cyrillic folder")
        << QStringLiteral("сайт/страница") << QStringLiteral("сайт/страница.htm");
}

void TestWizardFlow::createNewAppendsHtm()
{
    QFETCH(QString, chosen);
    QFETCH(QString, created);

    // Both folders are made first, so creating a file inside them can succeed.
    QDir(m_workDir->path()).mkpath("site.v2");
    QDir(m_workDir->path()).mkpath("сайт");
    m_dialogs->nextSaveNames << workPath(chosen);
    click(QStringLiteral("BitBtn1"));

    QCOMPARE(m_dialogs->saveFilters, QStringList{QStringLiteral("все файлы (*)")});
    // The file did not exist yet, so no question is asked before it is made.
    QVERIFY(m_dialogs->questions.isEmpty());
    // readFile gives empty bytes here, not "<missing>": the file exists and is empty.
    QCOMPARE(readFile(workPath(created)), QByteArray());
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit1"))->text(), workPath(created));
    QCOMPARE(m_form->targetPath(), workPath(created));
    QCOMPARE(m_form->targetKind(), tovrell::TargetKind::New);
    // A page made by Create new counts as a file for Next.
    click(QStringLiteral("BitBtn2"));
    QCOMPARE(visibleStep(), 2);
}

void TestWizardFlow::createNewAsksBeforeEmptyingExistingHtm_data()
{
    QTest::addColumn<bool>("answer");

    QTest::newRow("yes empties it") << true;
    QTest::newRow("no changes nothing") << false;
}

void TestWizardFlow::createNewAsksBeforeEmptyingExistingHtm()
{
    QFETCH(bool, answer);

    writeFile(workPath("page.htm"), FixturePage);
    // "page" becomes "page.htm", which already exists, so the window must ask before emptying it.
    m_dialogs->nextSaveNames << workPath("page");
    m_dialogs->nextAnswers << answer;
    click(QStringLiteral("BitBtn1"));

    QCOMPARE(m_dialogs->questions.size(), 1);
    // The question names the full path with the extension added, not the name as chosen.
    QVERIFY(m_dialogs->questions.first().contains(workPath("page.htm")));
    QCOMPARE(readFile(workPath("page.htm")), answer ? QByteArray() : FixturePage);
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit1"))->text(),
             answer ? workPath("page.htm") : QString());
    // When the user says No, the field stays empty, targetPath reads "none" and the kind stays
    // Existing, with the old page untouched.
    QCOMPARE(m_form->targetPath(), answer ? workPath("page.htm") : QStringLiteral("none"));
    QCOMPARE(m_form->targetKind(),
             answer ? tovrell::TargetKind::New : tovrell::TargetKind::Existing);
}

// The name is taken, the file is not made: the error box shows, the field keeps its old text.
void TestWizardFlow::createNewFailureShowsErrorBox()
{
    // The field is given text first, to show that the failed Create new does not overwrite it.
    chooseTarget(QStringLiteral("old text"));
    m_dialogs->nextSaveNames << workPath("no-such-folder/page");
    click(QStringLiteral("BitBtn1"));

    QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("File not found.")});
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit1"))->text(),
             QStringLiteral("old text"));
    // targetPath still takes the attempted name with ".htm" added, even though the field keeps its
    // old text.
    QCOMPARE(m_form->targetPath(), workPath("no-such-folder/page.htm"));
    // Next then refuses as it does for any missing file.
    click(QStringLiteral("BitBtn2"));
    QCOMPARE(m_dialogs->messages, QStringList{NoFileMessage});
    QCOMPARE(visibleStep(), 1);
}

void TestWizardFlow::aboutButtonShowsAboutWindowModally()
{
    // The test's own dialog stands in for the about box, so it can be inspected and closed.
    QDialog aboutBox;
    m_form->setAboutBox(&aboutBox);
    int shownModally = 0;
    for (int time = 0; time < 2; ++time) {
        // The zero-delay timer fires inside the modal loop the click starts. It records whether
        // the box is shown modal, then accepts it so the click returns.
        QTimer::singleShot(0, &aboutBox, [&] {
            if (aboutBox.isVisible() && aboutBox.isModal())
                ++shownModally;
            aboutBox.accept();
        });
        click(QStringLiteral("BitBtn22"));
    }
    // The box is opened twice, to show it can be opened again after being accepted.
    QCOMPARE(shownModally, 2);
    QCOMPARE(visibleStep(), 1);
}

// Steps 2 to 8

void TestWizardFlow::fullPassWritesAllAnswerFiles()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    // The caption for step N sits at index N - 2, and step 9's caption is the report rather than a
    // step number.
    const QStringList captions = {
        "Tovrell 1.0 - Step 2", "Tovrell 1.0 - Step 3", "Tovrell 1.0 - Step 4",
        "Tovrell 1.0 - Step 5", "Tovrell 1.0 - Step 6", "Tovrell 1.0 - Step 7",
        "Tovrell 1.0 - Step 8", "Tovrell 1.0 - Report",
    };
    for (int step = 2; step <= 9; ++step) {
        goToStep(step);
        QCOMPARE(m_form->windowTitle(), captions[step - 2]);
    }

    QCOMPARE(readFile(answerPath("title.tmp")), TitleBytes + "\r\n");
    QCOMPARE(readFile(answerPath("description.tmp")), DescriptionBytes);
    QCOMPARE(readFile(answerPath("keywords.tmp")), QByteArray("a, b"));
    QCOMPARE(readFile(answerPath("robots.tmp")), QByteArray("index\r\nnofollow\r\n"));
    QCOMPARE(readFile(answerPath("authorreply-to.tmp")), AuthorBytes + "\r\nivan@example.com\r\n");
    QCOMPARE(readFile(answerPath("refresh.tmp")), QByteArray("30\r\n"));
    QCOMPARE(readFile(answerPath("pragma.tmp")), QByteArray("no-cache\r\n"));
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    // The standard description stays far below the counter's beeping counts, so a full pass makes
    // no beep.
    QCOMPARE(m_dialogs->beeps, 0);
}

// Back from every step, stopping nowhere and writing nothing.
void TestWizardFlow::backButtonsMoveWithoutWriting()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    // Each answer file is removed after reaching step 9, so any file found later was written by a
    // Back.
    for (const QString &name : AnswerFileNames)
        QVERIFY(QFile::remove(answerPath(name)));

    // The Back buttons are named with even numbers, from step 9's BitBtn18 down to step 2's
    // BitBtn4. Each takes the window one step down.
    const QStringList backButtons = {"BitBtn18", "BitBtn16", "BitBtn14", "BitBtn12",
                                     "BitBtn10", "BitBtn8",  "BitBtn6",  "BitBtn4"};
    for (int i = 0; i < backButtons.size(); ++i) {
        click(backButtons[i]);
        QCOMPARE(visibleStep(), 8 - i);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step %1").arg(8 - i));
    }
    QVERIFY(QDir(m_answerDir->path()).isEmpty());
    // Moving back keeps what was typed: the title field still holds its answer.
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit2"))->text(), TitleAnswer);
}

void TestWizardFlow::choiceChecksRefuseAndStay_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("answerFile");

    QTest::newRow("robots") << 5 << QStringLiteral("BitBtn9")
                            << QStringLiteral("Не выбран ни один тип указаний для роботов")
                            << QStringLiteral("robots.tmp");
    QTest::newRow("caching") << 8 << QStringLiteral("BitBtn15")
                             << QStringLiteral("Не выбран тип указаний браузеру")
                             << QStringLiteral("pragma.tmp");
}

void TestWizardFlow::choiceChecksRefuseAndStay()
{
    QFETCH(int, step);
    QFETCH(QString, next);
    QFETCH(QString, message);
    QFETCH(QString, answerFile);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(step);
    // Step 5's RadioButton2 is still checked on step 8. Step 8's check must look at its own
    // buttons only.
    if (step == 8) // step 5's choice must not count for step 8
        QVERIFY(control<QRadioButton>(QStringLiteral("RadioButton2"))->isChecked());
    click(next);

    QCOMPARE(m_dialogs->messages, QStringList{message});
    // These choice checks give a message without a beep, unlike step 1's refusal.
    QCOMPARE(m_dialogs->beeps, 0);
    QCOMPARE(visibleStep(), step);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step %1").arg(step));
    // A refused Next writes no answer file.
    QVERIFY(!QFile::exists(answerPath(answerFile)));
}

void TestWizardFlow::robotsButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("stored");

    // RadioButton4 stores noindex and follow, and RadioButton3 stores noindex and nofollow. The
    // numbers do not follow the order on screen.
    QTest::newRow("1st: index, follow") << "RadioButton1" << QByteArray("index\r\nfollow\r\n");
    QTest::newRow("2nd: index, nofollow") << "RadioButton2" << QByteArray("index\r\nnofollow\r\n");
    QTest::newRow("3rd: noindex, follow") << "RadioButton4" << QByteArray("noindex\r\nfollow\r\n");
    QTest::newRow("4th: noindex, nofollow")
        << "RadioButton3" << QByteArray("noindex\r\nnofollow\r\n");
}

// Each button stores its own two lines, also after another button was chosen first.
void TestWizardFlow::robotsButtons()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, stored);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(5);
    // Another button is checked first, RadioButton3 when the tested one is RadioButton1. The
    // tested button must take the choice over from it.
    click(button == QLatin1String("RadioButton1") ? QStringLiteral("RadioButton3")
                                                  : QStringLiteral("RadioButton1"));
    click(button);
    // Exactly one of the four is checked, so the group stays exclusive across the two clicks.
    int checked = 0;
    for (int number = 1; number <= 4; ++number)
        checked += control<QRadioButton>(QStringLiteral("RadioButton%1").arg(number))->isChecked();
    QCOMPARE(checked, 1);
    click(QStringLiteral("BitBtn9"));

    QCOMPARE(visibleStep(), 6);
    QCOMPARE(readFile(answerPath("robots.tmp")), stored);
}

void TestWizardFlow::refreshField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");

    // An empty field is stored as "none". Anything else is stored as typed, with no check that it
    // is a number.
    QTest::newRow("empty") << QString() << QByteArray("none\r\n");
    QTest::newRow("spaces") << QStringLiteral("  ") << QByteArray("  \r\n");
    QTest::newRow("not a number") << QStringLiteral("soon") << QByteArray("soon\r\n");
}

void TestWizardFlow::refreshField()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(7);
    typeText(QStringLiteral("Edit1"), typed);
    click(QStringLiteral("BitBtn13"));

    QCOMPARE(visibleStep(), 8);
    QCOMPARE(readFile(answerPath("refresh.tmp")), stored);
}

void TestWizardFlow::descriptionCounterBeepsAtThresholds()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    auto *counter = control<QLabel>(QStringLiteral("Label6"));

    // Typing 149 characters one at a time gives no beep, since no keystroke leaves the count at a
    // beeping value.
    typeText(QStringLiteral("Memo1"), QString(149, QLatin1Char('x')));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 149 символов"));
    QCOMPARE(m_dialogs->beeps, 0);
    typeText(QStringLiteral("Memo1"), QStringLiteral("ф"));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 150 символов"));
    // Each keystroke that leaves the count at exactly 150 or 200 beeps once. Reaching 150 beeps,
    // and 151 does not.
    QCOMPARE(m_dialogs->beeps, 1);
    typeText(QStringLiteral("Memo1"), QStringLiteral("x"));
    QCOMPARE(m_dialogs->beeps, 1);
    pressKey(QStringLiteral("Memo1"), Qt::Key_Backspace);
    QCOMPARE(counter->text(), QStringLiteral("Использовано 150 символов"));
    // Coming back down to 150 with Backspace beeps again, so the count 150 beeps whichever
    // direction it is reached from.
    QCOMPARE(m_dialogs->beeps, 2);

    typeText(QStringLiteral("Memo1"), QString(50, QLatin1Char('y')));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 200 символов"));
    // The 50 single keystrokes from 150 to 200 beep only on the last one.
    QCOMPARE(m_dialogs->beeps, 3);
    typeText(QStringLiteral("Memo1"), QStringLiteral("z"));
    pressKey(QStringLiteral("Memo1"), Qt::Key_Backspace);
    QCOMPARE(m_dialogs->beeps, 4);

    // A paste that jumps over a threshold does not beep; there is no limit.
    control<QPlainTextEdit>(QStringLiteral("Memo1"))->insertPlainText(QString(100, 'p'));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 300 символов"));
    QCOMPARE(m_dialogs->beeps, 4);
}

void TestWizardFlow::descriptionCounterCountsLineBreakAsTwo()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    auto *counter = control<QLabel>(QStringLiteral("Label6"));

    // 146 letters, one line break counted as two and two letters: 146 + 2 + 2 = 150, so the
    // counter reaches a beeping value and beeps once.
    typeText(QStringLiteral("Memo1"), QString(146, QLatin1Char('x')) + QStringLiteral("\nab"));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 150 символов"));
    QCOMPARE(m_dialogs->beeps, 1);
    // A no-break space is a character of its own and is stored as such.
    typeText(QStringLiteral("Memo1"), QString(QChar::Nbsp));
    click(QStringLiteral("BitBtn5"));
    // The line break becomes CR LF and the no-break space one byte, after the 146 letters and
    // "ab".
    QCOMPARE(readFile(answerPath("description.tmp")), QByteArray(146, 'x') + "\r\nab\xA0");
}

// Shift+Enter puts a line separator into the memo: a line break like any other, counted as two
// and stored as CR LF.
void TestWizardFlow::lineSeparatorInMemoIsLineBreak()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    typeText(QStringLiteral("Memo1"), QStringLiteral("ab"));
    pressKey(QStringLiteral("Memo1"), Qt::Key_Return, Qt::ShiftModifier);
    typeText(QStringLiteral("Memo1"), QStringLiteral("cd"));
    auto *memo = control<QPlainTextEdit>(QStringLiteral("Memo1"));
    // This proves Shift+Return produced a line separator. Without it the test would only repeat a
    // plain Enter.
    QVERIFY(memo->document()->toRawText().contains(QChar::LineSeparator));

    // "ab", the separator counted as two and "cd": 2 + 2 + 2 = 6.
    QCOMPARE(control<QLabel>(QStringLiteral("Label6"))->text(),
             QStringLiteral("Использовано 6 символов"));
    click(QStringLiteral("BitBtn5"));
    QCOMPARE(readFile(answerPath("description.tmp")), QByteArray("ab\r\ncd"));
}

void TestWizardFlow::oneLineFieldsJoinLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Every line break, with CR LF counting as one, becomes a single space where it stood.
    QTest::newRow("CR LF pasted") << "LabeledEdit2"
                                  << "paste"
                                  << "Line1\r\nLine2"
                                  << "Line1 Line2";
    QTest::newRow("lone CR pasted") << "LabeledEdit2"
                                    << "paste"
                                    << "a\rb"
                                    << "a b";
    QTest::newRow("lone LF pasted") << "LabeledEdit2"
                                    << "paste"
                                    << "a\nb"
                                    << "a b";
    QTest::newRow("line separator pasted") << "LabeledEdit2"
                                           << "paste"
                                           << "a\u2028b"
                                           << "a b";
    QTest::newRow("paragraph separator pasted") << "LabeledEdit2"
                                                << "paste"
                                                << "a\u2029b"
                                                << "a b";
    // The leading CR LF gives one space, an LF followed by a CR counts as two breaks and gives two
    // spaces, and the trailing CR gives one more.
    QTest::newRow("two breaks, two spaces") << "LabeledEdit3"
                                            << "paste"
                                            << "\r\nAnn\n\rSmith\r"
                                            << " Ann  Smith ";
    // Text set by the program goes through the same joining as pasted text.
    QTest::newRow("e-mail set by the program") << "LabeledEdit4"
                                               << "setText"
                                               << "e@x\r\n"
                                               << "e@x ";
    // For the path field, insert() is joined too, and targetPath follows the joined text.
    QTest::newRow("path inserted") << "LabeledEdit1"
                                   << "insert"
                                   << "/tmp/a\nb.htm"
                                   << "/tmp/a b.htm";
    QTest::newRow("refresh pasted") << "Edit1"
                                    << "paste"
                                    << "3\r\n0"
                                    << "3 0";
    QTest::newRow("Cyrillic kept") << "LabeledEdit2"
                                   << "paste"
                                   << "Сайт\r\nИвана"
                                   << "Сайт Ивана";
}

// Whichever way a line break reaches a one-line field, it becomes a space where it stood,
// and typing goes on right after it.
void TestWizardFlow::oneLineFieldsJoinLines()
{
    QFETCH(QString, field);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    auto *edit = control<QLineEdit>(field);
    if (way == QLatin1String("paste"))
        paste(field, text);
    else if (way == QLatin1String("setText"))
        edit->setText(text);
    else
        edit->insert(text);
    QCOMPARE(edit->text(), shown);

    // A typed character lands right after the joined text, so the cursor ends where the last break
    // stood.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("!"), Qt::NoModifier);
    QCOMPARE(edit->text(), shown + QLatin1Char('!'));
    if (field == QLatin1String("LabeledEdit1"))
        QCOMPARE(m_form->targetPath(), shown + QLatin1Char('!'));
}

// A pasted line break no longer splits an answer over two lines of its answer file.
void TestWizardFlow::pastedLineBreaksKeepAnswersInTheirLines()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    // The pasted title arrives joined before BitBtn3 writes it, so title.tmp keeps one line.
    paste(QStringLiteral("LabeledEdit2"), QStringLiteral("Line1\r\nLine2"));
    click(QStringLiteral("BitBtn3"));
    // goToStep types the standard answers on steps 3 to 5 on the way to step 6.
    goToStep(6);
    paste(QStringLiteral("LabeledEdit3"), QStringLiteral("Ann\nSmith"));
    typeText(QStringLiteral("LabeledEdit4"), QStringLiteral("e@x"));
    click(QStringLiteral("BitBtn11"));

    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("Line1 Line2\r\n"));
    QCOMPARE(readFile(answerPath("authorreply-to.tmp")), QByteArray("Ann Smith\r\ne@x\r\n"));
}

// No length limit cuts an answer short: 100,000 characters arrive whole.
void TestWizardFlow::longTitleStoredWhole()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    // 99999 copies of one Cyrillic letter plus "!" make 100000 characters. The size check below
    // shows none was cut.
    const QString title = QString(99999, QChar(0x0416)) + QLatin1Char('!');
    paste(QStringLiteral("LabeledEdit2"), title);
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit2"))->text().size(), 100000);
    click(QStringLiteral("BitBtn3"));

    // Each of the 99999 letters becomes the one byte repeated here, followed by "!" and CR LF.
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray(99999, '\xC6') + "!\r\n");
}

// Two windows started on one answer folder: the first keeps its answers there, the second in
// a private folder that goes when it closes; neither reads or deletes the other's answers.
void TestWizardFlow::twoCopiesKeepAnswersApart()
{
    writeFile(workPath("page.htm"), FixturePage);
    // The test's own window is destroyed first, so its answer folder does not take the shared
    // folder before the two below.
    m_form.reset();
    auto first = std::make_unique<tovrell::AnswerFolder>(m_answerDir->path());
    auto second = std::make_unique<tovrell::AnswerFolder>(m_answerDir->path());
    // The first folder gets the shared path itself, with a trailing slash added.
    QCOMPARE(first->path(), m_answerDir->path() + QLatin1Char('/'));
    // The second finds the shared folder taken and uses a private folder instead.
    QVERIFY(second->isPrivate());
    const QString privateFolder = second->path();

    TForm1 firstWindow(*m_dialogs, tovrell::AnswerFiles(first->path()));
    auto secondWindow = std::make_unique<TForm1>(*m_dialogs, tovrell::AnswerFiles(second->path()));
    // Text is set and buttons clicked directly on each window, since the helpers work on m_form
    // only.
    for (auto [window, title] : {std::pair{&firstWindow, QStringLiteral("first")},
                                 std::pair{secondWindow.get(), QStringLiteral("second")}}) {
        window->show();
        window->findChild<QLineEdit *>(QStringLiteral("LabeledEdit1"))
            ->setText(workPath("page.htm"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BitBtn2")),
                          Qt::LeftButton);
        window->findChild<QLineEdit *>(QStringLiteral("LabeledEdit2"))->setText(title);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BitBtn3")),
                          Qt::LeftButton);
    }
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("first\r\n"));
    QCOMPARE(readFile(privateFolder + "title.tmp"), QByteArray("second\r\n"));

    // Closing the second window keeps the first window's title.tmp in the shared folder.
    QVERIFY(secondWindow->close());
    secondWindow.reset();
    second.reset();
    // The private folder is gone once both the second window and its AnswerFolder are destroyed.
    QVERIFY(!QFileInfo::exists(privateFolder));
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("first\r\n"));

    QVERIFY(firstWindow.close());
    // Closing the first window deletes the answers in the shared folder.
    QVERIFY(!QFile::exists(answerPath("title.tmp")));
    first.reset();
    // A new AnswerFolder on the same path is not private, so releasing the first one freed the
    // shared folder.
    QVERIFY(!tovrell::AnswerFolder(m_answerDir->path()).isPrivate()); // the lock was let go
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestWizardFlow::writeFailureShowsErrorBoxAndStays_data()
{
    QTest::addColumn<bool>("replaceByFile");
    QTest::addColumn<QString>("error");

    // A removed folder reports "File not found.", and a file in the folder's place reports
    // "Invalid filename.". Both appear as error boxes.
    QTest::newRow("answer folder removed") << false << QStringLiteral("File not found.");
    QTest::newRow("answer folder made a file") << true << QStringLiteral("Invalid filename.");
}

void TestWizardFlow::writeFailureShowsErrorBoxAndStays()
{
    QFETCH(bool, replaceByFile);
    QFETCH(QString, error);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    // The folder disappears after step 1, so only step 2's write meets the failure.
    QVERIFY(m_answerDir->remove());
    if (replaceByFile)
        writeFile(m_answerDir->path(), "not a folder");
    typeText(QStringLiteral("LabeledEdit2"), TitleAnswer);
    click(QStringLiteral("BitBtn3"));

    QCOMPARE(m_dialogs->errors, QStringList{error});
    QCOMPARE(visibleStep(), 2);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 2"));
    if (replaceByFile)
        QFile::remove(m_answerDir->path());
}

void TestWizardFlow::characterOutsideCp1251ArrivesAsReference()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    // U+2713 is outside Windows-1251 and is stored as a decimal reference: 0x2713 = 8192 + 1792 +
    // 16 + 3 = 10003.
    typeText(QStringLiteral("LabeledEdit2"), QStringLiteral("\u2713 Да"));
    click(QStringLiteral("BitBtn3"));

    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("&#10003; \xC4\xE0\r\n"));
}

// The one byte the code page leaves undefined goes out, is shown back in the preview and is
// written into the page as that same byte.
void TestWizardFlow::undefinedByteSurvivesPreview()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    // U+0098 cannot be typed, so it is set directly.
    control<QLineEdit>(QStringLiteral("LabeledEdit2"))->setText(QStringLiteral("a\u0098b"));
    click(QStringLiteral("BitBtn3"));
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("a\x98"
                                                           "b\r\n"));
    goToStep(11);
    // The preview shows the same character back, not a replacement character.
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo4"))
                ->toPlainText()
                .contains(QStringLiteral("<TITLE>a\u0098b</TITLE>")));
    // BitBtn19 is Apply. The title in the written page holds that byte again.
    click(QStringLiteral("BitBtn19"));

    QVERIFY(readFile(workPath("page.htm"))
                .contains("<TITLE>a\x98"
                          "b</TITLE>\r\n"));
}

// Each step hands the focus to its first control, and Enter presses the focused button, so
// the wizard can be walked without a mouse.
void TestWizardFlow::keyboardAlone_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("tabsToNext");
    QTest::addColumn<QString>("firstControlAfter");

    // `tabsToNext` counts the Tab presses from a step's first control to its Next.
    // `firstControlAfter` is where the focus must land on the following step.
    QTest::newRow("step 1") << 1 << "BitBtn2" << 2 << "LabeledEdit2";
    QTest::newRow("step 2") << 2 << "BitBtn3" << 1 << "Memo1";
    QTest::newRow("step 3") << 3 << "BitBtn5" << 1 << "BitBtn7";
    // On step 4 the buttons come first in the tab order, so the focus already rests on Next.
    QTest::newRow("step 4") << 4 << "BitBtn7" << 0 << "RadioButton1";
}

void TestWizardFlow::keyboardAlone()
{
    QFETCH(int, step);
    QFETCH(QString, next);
    QFETCH(int, tabsToNext);
    QFETCH(QString, firstControlAfter);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(step);
    // The tabs on step 1 are counted from the path field, so the focus is put there explicitly.
    if (step == 1)
        control<QWidget>(QStringLiteral("LabeledEdit1"))->setFocus();

    // QApplication::focusWidget is used rather than a named control, so each Tab goes where the
    // focus really is.
    for (int i = 0; i < tabsToNext; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(next));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(visibleStep(), step + 1);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(firstControlAfter));
}

void TestWizardFlow::closeDeletesAnswerFiles()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    // A file with a name outside AnswerFileNames must survive the close.
    writeFile(answerPath("other.txt"), "kept");
    // Messages from reaching step 9 are cleared, so the checks below see only what the close
    // itself showed.
    m_dialogs->clear();

    QVERIFY(m_form->close());

    for (const QString &name : AnswerFileNames)
        QVERIFY2(!QFile::exists(answerPath(name)), qPrintable(name));
    QVERIFY(QFile::exists(answerPath("other.txt")));
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    QVERIFY(m_dialogs->questions.isEmpty());
}

// Steps 9 to 11

void TestWizardFlow::existingPageGetsNewHeadAndOldBody()
{
    writeFile(workPath("page.htm"), FixturePage);
    // The page is chosen with Browse instead of typing, to show a browsed file counts as an
    // existing page.
    m_dialogs->nextOpenNames << workPath("page.htm");
    click(QStringLiteral("SpeedButton1"));
    goToStep(11);
    // On step 11 the caption loses its step number.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0"));
    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    // memoText gives the preview's text, which encodes in Windows-1251 to exactly StandardHead.
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(memoText(preview)), StandardHead);
    // Memo3 holds text before Apply and is found emptied after it.
    QVERIFY(!control<QPlainTextEdit>(QStringLiteral("Memo3"))->toPlainText().isEmpty());

    click(QStringLiteral("BitBtn19"));

    // The page keeps only its body, from the body tag on, behind the new head.
    QCOMPARE(readFile(workPath("page.htm")), StandardHead + FixtureKept);
    // After Apply the preview hides, the page view shows the written page, and the keyboard focus
    // goes to Finish.
    QVERIFY(preview->isHidden());
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("BitBtn21")));
    QCOMPARE(pageViewBytes(), StandardHead + FixtureKept);
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo3"))->toPlainText().isEmpty());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isHidden());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn20"))->isHidden());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isVisible());
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

// After Apply the keyboard goes from Finish to the page view and back, as it went to the memo.
void TestWizardFlow::pageViewTakesTabAfterApply()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    click(QStringLiteral("BitBtn19"));
    // Tab moves the focus only in the active window.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("BitBtn21")));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("PageView")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("BitBtn21")));
}

// A large page stands whole in the page view after Apply, every line once.
void TestWizardFlow::largePageArrivesWholeInPreview()
{
    QByteArray body = "<body>\n";
    // The body begins with an LF line and continues with CR LF lines until it reaches 2 MiB.
    for (int line = 0; body.size() < 2 * 1024 * 1024; ++line)
        body += "<p>\xD1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(line) + "</p>\r\n";
    // The short old head is dropped, and StandardHead replaces it.
    writeFile(workPath("large.htm"), "<html><head></head>" + body);
    chooseTarget(workPath("large.htm"));
    goToStep(11);

    click(QStringLiteral("BitBtn19"));

    QByteArray expected = StandardHead + body;
    // CR LF is first folded to LF and every LF then made CR LF, so each line break is counted
    // once, without CR CR LF.
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    QCOMPARE(readFile(workPath("large.htm")), expected);
    // QVERIFY on == avoids printing megabytes when the comparison fails.
    QVERIFY(pageViewBytes() == expected);
}

// A head too large to set at once reaches the preview a piece at a time; in the end it
// stands there whole, and the preview can be edited and undone as before.
void TestWizardFlow::largeHeadArrivesWholeInPreview()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    QString description;
    for (int word = 0; description.size() < 300 * 1024; ++word)
        description += QStringLiteral("слово%1 ").arg(word);
    // About 300 KiB is set directly, since typing it key by key would take far too long.
    control<QPlainTextEdit>(QStringLiteral("Memo1"))->setPlainText(description);
    click(QStringLiteral("BitBtn5"));
    goToStep(11);

    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    // ChunkedTextFill is a child of the preview, and it sets the large head a piece at a time.
    const auto *fill = preview->findChild<ChunkedTextFill *>();
    QVERIFY(fill);
    // Up to 30 seconds for the last piece to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!fill->isFilling(), 30000);
    const QString head = memoText(preview);
    QVERIFY(head.contains(QLatin1String("CONTENT=\"") + description + QLatin1String("\">\r\n")));
    QVERIFY(head.endsWith(QLatin1String("</HEAD>\r\n")));

    // The pieces do not enter the undo history. Only the edit typed after them does.
    QVERIFY(!preview->document()->isUndoAvailable());
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral("Memo4"), QStringLiteral("x"));
    QVERIFY(preview->document()->isUndoAvailable());
}

void TestWizardFlow::newPageGetsHeadAlone()
{
    // A page made by Create new has no body to keep.
    m_dialogs->nextSaveNames << workPath("new");
    click(QStringLiteral("BitBtn1"));
    goToStep(11);
    click(QStringLiteral("BitBtn19"));

    // The new file holds the head alone.
    QCOMPARE(readFile(workPath("new.htm")), StandardHead);
    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    // After this Apply the preview stays and the page view stays hidden. Finish replaces Apply.
    QVERIFY(preview->isVisible());
    QVERIFY(control<PageView>(QStringLiteral("PageView"))->isHidden());
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(memoText(preview)), StandardHead);
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isHidden());
}

void TestWizardFlow::doneBackDoneGivesOneBlock()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    // Back from step 11 goes to step 8, skipping steps 9 and 10.
    click(QStringLiteral("BitBtn20"));
    QCOMPARE(visibleStep(), 8);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 8"));
    // Answers are not typed again, since the fields still hold them.
    goToStep(9, false);
    click(QStringLiteral("BitBtn18"));
    QCOMPARE(visibleStep(), 8);
    goToStep(11, false);

    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    // After Done, Back and Done again, the preview holds one copy of the head, not two.
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(memoText(preview)), StandardHead);
    // 13 blocks, as many as StandardHead has lines, so Memo3 did not gain a second copy either.
    QCOMPARE(control<QPlainTextEdit>(QStringLiteral("Memo3"))->blockCount(), 13);
}

void TestWizardFlow::editedPreviewIsWritten_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("written");

    QByteArray withoutGenerator = StandardHead;
    withoutGenerator.replace(GeneratorLine, "");
    QTest::newRow("Generator line deleted") << "generator" << withoutGenerator + FixtureKept;
    // chopped(2) removes the final CR LF, so </HEAD> runs straight into the kept body tag.
    QTest::newRow("final line break deleted")
        << "final break" << StandardHead.chopped(2) + FixtureKept;
    // The typed comment arrives in Windows-1251, right after </HEAD>\r\n, and the body follows
    // with no break between them.
    QTest::newRow("line typed at the end")
        << "typed" << StandardHead + "<!-- \xEC\xEE\xE9 -->" + FixtureKept;
}

void TestWizardFlow::editedPreviewIsWritten()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, written);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    preview->setFocus();
    if (edit == QLatin1String("generator")) {
        // Block 6 is the seventh line, after HTML, HEAD, Refresh, Keywords, Author and Reply-To,
        // which is the Generator line.
        const QTextBlock generator = preview->document()->findBlockByNumber(6);
        QVERIFY(generator.text().contains(QLatin1String("Generator")));
        QTextCursor cursor(generator);
        preview->setTextCursor(cursor);
        // Shift+End selects the line, the first Delete removes the selection, and the second
        // removes the line break left behind.
        pressKey(QStringLiteral("Memo4"), Qt::Key_End, Qt::ShiftModifier);
        pressKey(QStringLiteral("Memo4"), Qt::Key_Delete);
        pressKey(QStringLiteral("Memo4"), Qt::Key_Delete);
    } else {
        pressKey(QStringLiteral("Memo4"), Qt::Key_End, Qt::ControlModifier);
        if (edit == QLatin1String("final break"))
            pressKey(QStringLiteral("Memo4"), Qt::Key_Backspace);
        else
            typeText(QStringLiteral("Memo4"), QStringLiteral("<!-- мой -->"));
    }
    click(QStringLiteral("BitBtn19"));

    QCOMPARE(readFile(workPath("page.htm")), written);
}

void TestWizardFlow::readOnlyTargetKeepsApply()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    // Read permission alone, for owner, group and others, is set after reaching step 11, so only
    // Apply meets it.
    QVERIFY(QFile::setPermissions(workPath("page.htm"),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    click(QStringLiteral("BitBtn19"));

    // A write that is refused shows the read-only message, not an error box, and leaves the page
    // as it was.
    QCOMPARE(m_dialogs->messages, QStringList{ReadOnlyMessage});
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    // Apply and Back stay and Finish stays hidden, so the user can try again.
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn20"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isHidden());

    // Made writable again, the same Apply succeeds.
    QVERIFY(QFile::setPermissions(workPath("page.htm"), QFile::ReadOwner | QFile::WriteOwner));
    click(QStringLiteral("BitBtn19"));
    QCOMPARE(readFile(workPath("page.htm")), StandardHead + FixtureKept);
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isVisible());
}

void TestWizardFlow::applyFailureShowsErrorBoxAndKeepsApply_data()
{
    QTest::addColumn<bool>("createNew");
    QTest::addColumn<QString>("errorStart");

    // A deleted existing page reports "Cannot open file", and a new page whose folder is gone
    // reports "Cannot create file".
    QTest::newRow("existing page deleted") << false << QStringLiteral("Cannot open file ");
    QTest::newRow("new page's folder removed") << true << QStringLiteral("Cannot create file ");
}

void TestWizardFlow::applyFailureShowsErrorBoxAndKeepsApply()
{
    QFETCH(bool, createNew);
    QFETCH(QString, errorStart);

    QDir(m_workDir->path()).mkdir("site");
    const QString target = workPath("site/page.htm");
    if (createNew) {
        m_dialogs->nextSaveNames << workPath("site/page");
        click(QStringLiteral("BitBtn1"));
    } else {
        writeFile(target, FixturePage);
        chooseTarget(target);
    }
    goToStep(11);
    // The folder is removed only after reaching step 11, so Apply is the first thing to fail.
    QVERIFY(QDir(workPath("site")).removeRecursively());
    click(QStringLiteral("BitBtn19"));

    QCOMPARE(m_dialogs->errors.size(), 1);
    // The error text is the start given in the row, the full target path and the stop added by the
    // error handler.
    QCOMPARE(m_dialogs->errors.first(), errorStart + target + QLatin1Char('.'));
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn20"))->isVisible());
    // Everything the running write disabled is given back: Apply and Back are enabled, the focus
    // returns to Apply, and the preview is editable and shows the same head.
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isEnabled());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn20"))->isEnabled());
    QCOMPARE(m_form->focusWidget(), control<QWidget>(QStringLiteral("BitBtn19")));
    QVERIFY(!control<QPlainTextEdit>(QStringLiteral("Memo4"))->isReadOnly());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isHidden());
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(
                 memoText(control<QPlainTextEdit>(QStringLiteral("Memo4")))),
             StandardHead);
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo4"))->isVisible());
    QVERIFY(control<PageView>(QStringLiteral("PageView"))->isHidden());
}

void TestWizardFlow::secondPassAfterFinish()
{
    writeFile(workPath("first.htm"), FixturePage);
    chooseTarget(workPath("first.htm"));
    goToStep(11);
    click(QStringLiteral("BitBtn19"));
    QVERIFY(control<PageView>(QStringLiteral("PageView"))->isVisible());
    // BitBtn21 is Finish, which returns the window to step 1 for another page.
    click(QStringLiteral("BitBtn21"));

    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    // The field still shows the first path, yet Next refuses it.
    QCOMPARE(control<QLineEdit>(QStringLiteral("LabeledEdit1"))->text(), workPath("first.htm"));
    click(QStringLiteral("BitBtn2")); // the reset forgot the file
    QCOMPARE(m_dialogs->messages, QStringList{NoFileMessage});
    QCOMPARE(visibleStep(), 1);

    // The second page is only a body tag with an LF, which ends up as "<body>\r\n" behind the
    // head.
    writeFile(workPath("second.htm"), "<body>\n");
    m_dialogs->nextOpenNames << workPath("second.htm");
    click(QStringLiteral("SpeedButton1"));
    goToStep(11, false); // the first pass's answers are still filled in
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo4"))->isVisible());
    QVERIFY(control<PageView>(QStringLiteral("PageView"))->isHidden());
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(
                 memoText(control<QPlainTextEdit>(QStringLiteral("Memo4")))),
             StandardHead);
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn20"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isHidden());
    // Apply writes only the second page. The first page keeps what the first pass wrote.
    click(QStringLiteral("BitBtn19"));

    QCOMPARE(readFile(workPath("second.htm")), StandardHead + "<body>\r\n");
    QCOMPARE(readFile(workPath("first.htm")), StandardHead + FixtureKept);
}

void TestWizardFlow::compositionFailureStaysOnWorkingStep()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    // robots.tmp is removed before Done, so composing the head fails to read it.
    QVERIFY(QFile::remove(answerPath("robots.tmp")));
    click(QStringLiteral("BitBtn17"));

    // The failure appears as an error box, and the window stays on step 10 with the bare caption
    // and an empty preview.
    QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("File not found.")});
    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0"));
    QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo4"))->toPlainText().isEmpty());
}

// The page's encoding

namespace {

// The standard head as a page in another encoding gets it: the same lines in that encoding,
// declaring it.
QByteArray standardHeadIn(const QByteArray &encoding)
{
    // StandardHead is decoded from Windows-1251, encoded in the named encoding, and given that
    // encoding's charset. Named "utf-8", it gives the same lines in UTF-8 declaring utf-8.
    return tovrell::TextEncoding::named(encoding)
        .encode(tovrell::TextEncoding::windows1251().decode(StandardHead))
        .replace("charset=windows-1251", "charset=" + encoding);
}

// Held as UTF-8 bytes and turned into a QString with fromUtf8 wherever it is compared.
const QByteArray WideMessage = "Файл записан в кодировке UTF-16 или UTF-32. Мастер работает "
                               "только с 8-битными файлами.";

} // namespace

void TestWizardFlow::pageEncodingDecidesHeadBytes_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("written");

    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray helloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8";
    const QByteArray hello1251 = "\xCF\xF0\xE8";
    const QByteArray utf8Head = standardHeadIn("utf-8");

    // A UTF-8 byte order mark stays at the very front, and the UTF-8 head goes after it. The
    // "<html>" is dropped, and the body keeps its bytes with LF made CR LF.
    QTest::newRow("byte order mark") << mark + "<html><body>" + helloUtf8 + "\n"
                                     << mark + utf8Head + "<body>" + helloUtf8 + "\r\n";
    // With no body tag the whole old content is kept behind the head.
    QTest::newRow("byte order mark, no body")
        << mark + "<p>" + helloUtf8 << mark + utf8Head + "<p>" + helloUtf8;
    QTest::newRow("meta charset") << QByteArray("<meta charset=\"utf-8\"><BODY>hi\n</BODY>")
                                  << utf8Head + "<BODY>hi\r\n</BODY>";
    // The Content-Type form counts as well as meta charset, even spelled "UTF8".
    QTest::newRow("content-type utf8")
        << QByteArray("<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF8\">"
                      "<body>")
        << utf8Head + "<body>";
    // A declared Windows-1251 wins over bytes that would read as UTF-8, so the head stays
    // Windows-1251.
    QTest::newRow("declared windows-1251 over UTF-8 bytes")
        << "<meta charset=windows-1251><body>" + helloUtf8 << StandardHead + "<body>" + helloUtf8;
    // With no declaration, bytes that read as UTF-8 give a UTF-8 head. The lone CR line breaks
    // become CR LF.
    QTest::newRow("undeclared UTF-8")
        << "<html>\r<body>" + helloUtf8 + "\r" << utf8Head + "<body>" + helloUtf8 + "\r\n";
    // Only the declaration outside the comment decides the encoding.
    QTest::newRow("declaration inside a comment does not count")
        << "<!-- <meta charset=windows-1251> --><meta charset=utf-8><body>" + helloUtf8
        << utf8Head + "<body>" + helloUtf8;
    const QByteArray helloKoi8 = "\xF0\xD2\xC9";
    QTest::newRow("KOI8-R page keeps KOI8-R") << "<meta charset=koi8-r><body>" + helloKoi8
                                              << standardHeadIn("koi8-r") + "<body>" + helloKoi8;
    // A page declaring ISO-8859-1 gets a head declaring windows-1252, and its body bytes stay as
    // they were.
    QTest::newRow("ISO-8859-1 page is written as windows-1252")
        << QByteArray("<meta http-equiv=Content-Type content='text/html; charset=ISO-8859-1'>"
                      "<body>Caf\xE9")
        << standardHeadIn("windows-1252") + "<body>Caf\xE9";
    QTest::newRow("Windows-1251 Cyrillic")
        << "<html><body>" + hello1251 << StandardHead + "<body>" + hello1251;
    // A page of ASCII alone, or an empty page, gets the Windows-1251 head.
    QTest::newRow("ASCII only") << QByteArray("<html><body>hi</body>")
                                << StandardHead + "<body>hi</body>";
    QTest::newRow("empty") << QByteArray() << StandardHead;
}

// The preview after Done already declares the encoding Apply writes in.
void TestWizardFlow::pageEncodingDecidesHeadBytes()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, written);
    writeFile(workPath("page.htm"), page);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    // The charset is cut from "charset=" up to the next double quote. In StandardHead that gives
    // "charset=windows-1251".
    const qsizetype declared = written.indexOf("charset=");
    const QByteArray charset = written.mid(declared, written.indexOf('"', declared) - declared);
    // The preview already declares the encoding Apply will use.
    QVERIFY(memoText(control<QPlainTextEdit>(QStringLiteral("Memo4"))).contains(charset));

    click(QStringLiteral("BitBtn19"));

    QCOMPARE(readFile(workPath("page.htm")), written);
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

// The answer files stay Windows-1251; the page gets the answers back as typed, in UTF-8, and
// a character Windows-1251 lacks stays the reference the answer file holds.
void TestWizardFlow::utf8PageReadsBackAsTyped()
{
    writeFile(workPath("page.htm"), "<meta charset=utf-8><body>\xD0\x9F</body>");
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    // goToStep types the standard title after this text on step 2, so the title becomes this text
    // followed by the standard title.
    typeText(QStringLiteral("LabeledEdit2"), QStringLiteral("Ёлка ✓ "));
    goToStep(11);
    // title.tmp stays Windows-1251, with the check mark as its decimal reference.
    QCOMPARE(readFile(answerPath("title.tmp")),
             QByteArray("\xA8\xEB\xEA\xE0 &#10003; \xD1\xE0\xE9\xF2\r\n"));

    click(QStringLiteral("BitBtn19"));

    const QString page = QString::fromUtf8(readFile(workPath("page.htm")));
    // In the UTF-8 page the reference stays as written, and the Cyrillic comes back as typed.
    QVERIFY2(page.contains(QStringLiteral("<TITLE>Ёлка &#10003; Сайт</TITLE>")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("<META NAME=\"Author\" CONTENT=\"Иван\">")));
    // Only the first line of the description reaches the head.
    QVERIFY(page.contains(QStringLiteral("<META NAME=\"Description\" CONTENT=\"Описание\">")));
    QVERIFY(page.endsWith(QStringLiteral("<body>П</body>")));
}

void TestWizardFlow::widePageRefusedByNext_data()
{
    QTest::addColumn<QByteArray>("page");
    // The lengths are given explicitly so that the zero bytes stay in the arrays.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE<\0b\0", 6);
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0<\0b", 6);
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8);
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0<", 8);
}

void TestWizardFlow::widePageRefusedByNext()
{
    QFETCH(QByteArray, page);
    writeFile(workPath("page.htm"), page);
    chooseTarget(workPath("page.htm"));
    // UTF-16 and UTF-32 pages are refused already at step 1, with a beep and the message, and are
    // left unchanged.
    click(QStringLiteral("BitBtn2"));

    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{QString::fromUtf8(WideMessage)});
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(readFile(workPath("page.htm")), page);
}

void TestWizardFlow::pageBecomingWideRefusedByApply()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    // The page turns into UTF-16 after step 11 is reached, so only Apply can notice.
    const QByteArray wide("\xFF\xFE<\0b\0o\0d\0y\0>\0", 14);
    writeFile(workPath("page.htm"), wide);
    // Messages from earlier steps are cleared, so the comparison below sees only Apply's.
    m_dialogs->clear();

    click(QStringLiteral("BitBtn19"));

    // Apply writes nothing to such a page, and it keeps Apply and Back for another try.
    QCOMPARE(readFile(workPath("page.htm")), wide);
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{QString::fromUtf8(WideMessage)});
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn19"))->isVisible());
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn20"))->isVisible());
}

void TestWizardFlow::workingStepAnswersNoKey_data()
{
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("Enter") << Qt::Key_Return;
    QTest::newRow("Space") << Qt::Key_Space;
    // Keypad Enter is a key of its own, distinct from Return.
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

// After a failed composition the working step, which has no buttons, holds the keyboard: no key
// reaches the hidden Done.
void TestWizardFlow::workingStepAnswersNoKey()
{
    QFETCH(Qt::Key, key);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    QVERIFY(QFile::remove(answerPath("robots.tmp")));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    control<QWidget>(QStringLiteral("BitBtn17"))->setFocus();
    // Keys go through the window handle, so they reach the focused control as real keys would.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Return);
    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_dialogs->errors.size(), 1);

    // Two more presses of each key must neither leave step 10 nor show another error.
    QTest::keyClick(m_form->windowHandle(), key);
    QTest::keyClick(m_form->windowHandle(), key);

    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_dialogs->errors.size(), 1);
    // The focus rests on a visible control, not on the hidden Done.
    QVERIFY(m_form->focusWidget() && m_form->focusWidget()->isVisible());
}

// A head too large to reach the preview at once, and Apply pressed before the rest has come:
// the file gets every line of the head, up to </HEAD>.
void TestWizardFlow::applyRightAfterDoneWritesWholeHead()
{
    const QByteArray description =
        QByteArray("\xEE\xEF\xE8\xF1\xE0\xED\xE8\xE5 ").repeated(600000 / 9);
    const QByteArray keywords = QByteArray("k\xEB, ").repeated(70000 / 4);
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    control<QPlainTextEdit>(QStringLiteral("Memo1"))
        ->setPlainText(tovrell::TextEncoding::windows1251().decode(description));
    click(QStringLiteral("BitBtn5"));
    control<QPlainTextEdit>(QStringLiteral("Memo2"))
        ->setPlainText(tovrell::TextEncoding::windows1251().decode(keywords));
    click(QStringLiteral("BitBtn7"));
    goToStep(11);
    const auto *fill =
        control<QPlainTextEdit>(QStringLiteral("Memo4"))->findChild<ChunkedTextFill *>();
    // The fill must still be running, so Apply is pressed before the whole head has reached the
    // preview.
    QVERIFY(fill->isFilling());

    click(QStringLiteral("BitBtn19"));

    QByteArray head = StandardHead;
    // The expected head is StandardHead with the long keywords and description put in place of the
    // standard ones.
    head.replace("CONTENT=\"a, b\"", "CONTENT=\"" + keywords + "\"");
    head.replace("CONTENT=\"\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\"", "CONTENT=\"" + description + "\"");
    // Sizes are compared first, so a mismatch reports two lengths instead of megabytes of bytes.
    QCOMPARE(readFile(workPath("page.htm")).size(), head.size() + FixtureKept.size());
    QVERIFY(readFile(workPath("page.htm")) == head + FixtureKept);
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isVisible());
}

// A fill that had not ended, replaced by a short text: the preview can be undone again.
void TestWizardFlow::undoAfterShortTextReplacesUnfinishedFill()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    auto *description = control<QPlainTextEdit>(QStringLiteral("Memo1"));
    QString longLine;
    // Each "word " adds 5 characters. The loop ends at 14336 of them, exactly 71680 characters,
    // the first size at or over 70 KiB.
    while (longLine.size() < 70 * 1024)
        longLine += QStringLiteral("word ");
    description->setPlainText(longLine);
    click(QStringLiteral("BitBtn5"));
    goToStep(11);
    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    const auto *fill = preview->findChild<ChunkedTextFill *>();
    QVERIFY(fill->isFilling());

    // From step 11, BitBtn20 goes back to step 8, and each later Back goes one step down, ending
    // on step 3.
    for (const char *back : {"BitBtn20", "BitBtn16", "BitBtn14", "BitBtn12", "BitBtn10", "BitBtn8"})
        click(QLatin1String(back));
    QCOMPARE(visibleStep(), 3);
    description->setPlainText(QStringLiteral("short"));
    click(QStringLiteral("BitBtn5"));
    goToStep(9);
    // Back does not stop the fill. It is still running when the short description goes in.
    QVERIFY(fill->isFilling());
    click(QStringLiteral("BitBtn17"));
    // Done replaces the unfinished fill, so the preview holds the short description right away.
    QVERIFY(!fill->isFilling());
    QVERIFY(memoText(preview).contains(QLatin1String("CONTENT=\"short\"")));

    // As after a finished fill, the preview starts with no undo history, and the first edit starts
    // a new one.
    QVERIFY(!preview->document()->isUndoAvailable());
    preview->setFocus();
    const QString head = memoText(preview);
    pressKey(QStringLiteral("Memo4"), Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral("Memo4"), QStringLiteral("x"));
    QVERIFY(preview->document()->isUndoAvailable());
    // Ctrl+Z undoes only the typed "x" and leaves the head that Done set.
    pressKey(QStringLiteral("Memo4"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memoText(preview), head);
}

// A large page takes a while to write. Meanwhile the window answers, and nothing done on step
// 11 changes what is written, starts another write or leaves the page; then Finish is offered.
void TestWizardFlow::windowAnswersWhileApplying()
{
    // 32 << 20 is 32 MiB, large enough that the timer below fires while the write is still
    // running.
    const QByteArray body = largeBody(32 << 20);
    writeFile(workPath("large.htm"), "<html><head></head>" + body);
    chooseTarget(workPath("large.htm"));
    goToStep(11);
    auto *preview = control<QPlainTextEdit>(QStringLiteral("Memo4"));
    auto *apply = control<QPushButton>(QStringLiteral("BitBtn19"));
    auto *back = control<QPushButton>(QStringLiteral("BitBtn20"));
    const auto *job = m_form->findChild<ApplyJob *>();
    QSignalSpy finished(job, &ApplyJob::finished);

    // `finishShown` starts true and `answered` false, so a timer that never fired fails the check
    // below.
    struct
    {
        bool answered = false;
        bool running = false;
        bool finishShown = true;
        bool focusShown = false;
        QString preview;
    } during;
    // The zero-delay timer fires on the first pass of the event loop after Apply starts the job,
    // inside waitForApply's polling.
    QTimer::singleShot(0, m_form.get(), [&] {
        during.answered = true;
        during.running = job->isRunning();
        during.finishShown = control<QWidget>(QStringLiteral("BitBtn21"))->isVisible();
        QWidget *focus = m_form->focusWidget(); // where the disabled Apply left the focus
        during.focusShown = focus && focus->isVisible();
        // Return on the focused control, clicks on Apply and Back, and typing into the preview
        // must all change nothing while the write runs.
        if (focus)
            QTest::keyClick(focus, Qt::Key_Return);
        QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        preview->setFocus();
        typeText(QStringLiteral("Memo4"), QStringLiteral("x\n"));
        during.preview = memoText(preview);
    });
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
    QVERIFY(job->isRunning());
    // While the write runs, Apply and Back are disabled and the preview is read-only.
    QVERIFY(!apply->isEnabled() && !back->isEnabled() && preview->isReadOnly());
    waitForApply();

    QVERIFY(during.answered && during.running && !during.finishShown && during.focusShown);
    // The preview holds the head unchanged, since the typed "x" and line break did not arrive.
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(during.preview), StandardHead);
    QTest::qWait(50); // room for a second write, had one started
    // finished fired exactly once, so none of the presses inside the timer started a second write.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(visibleStep(), 11);
    QVERIFY(readFile(workPath("large.htm")) == StandardHead + body);
    QVERIFY(control<QPushButton>(QStringLiteral("BitBtn21"))->isVisible());
    // After the write, Finish shows and holds the focus.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("BitBtn21")));
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

void TestWizardFlow::closeWaitsForApply_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("closed") << false << false;
    QTest::newRow("destroyed") << true << false;
    QTest::newRow("closed, write refused") << false << true;
}

// The window closed, or destroyed, right after Apply: the page is written to its end (or left
// as it was, with the usual message), and no temporary copy stays beside it.
void TestWizardFlow::closeWaitsForApply()
{
    QFETCH(bool, destroy);
    QFETCH(bool, readOnly);

    const QByteArray page = "<html><head></head>" + largeBody(32 << 20);
    const QString path = workPath("large.htm");
    writeFile(path, page);
    chooseTarget(path);
    goToStep(11);
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // The head is taken from the preview before Apply, since that head is what gets written.
    const QByteArray head =
        tovrell::TextEncoding::windows1251().encode(memoText(control<QPlainTextEdit>("Memo4")));
    auto *apply = control<QPushButton>(QStringLiteral("BitBtn19"));
    // Apply is clicked directly, not through click(), so the window closes while the write is
    // still running.
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());

    // Destroying the window must wait for the write just as closing it does.
    if (destroy)
        m_form.reset();
    else
        QVERIFY(m_form->close());

    const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // Only the page remains in the work folder, so no temporary copy stays beside it.
    QCOMPARE(QDir(m_workDir->path()).entryList(everything), QStringList{"large.htm"});
    // A write that was refused leaves the page as it was. Otherwise the page is the head followed
    // by the old page from its body tag on.
    QVERIFY(readFile(path) == (readOnly ? page : head + page.mid(page.indexOf("<body>"))));
    QCOMPARE(m_dialogs->messages, readOnly ? QStringList{ReadOnlyMessage} : QStringList());
    QVERIFY(m_dialogs->errors.isEmpty());
    if (!destroy) {
        // Finish shows only when the write went through, and the answer files are gone either way.
        QCOMPARE(control<QWidget>(QStringLiteral("BitBtn21"))->isHidden(), readOnly);
        for (const QString &name : AnswerFileNames)
            QVERIFY2(!QFile::exists(answerPath(name)), qPrintable(name));
    }
}

// Input meant for one step never acts on the next

void TestWizardFlow::doubleClickActsOnOneStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("underPointerAfter");
    QTest::addColumn<int>("stepAfter");

    // Each row gives the step, the button clicked twice, the button that takes its place under the
    // pointer, and the step the double click must end on.
    QTest::newRow("Done, then Apply in its place") << 9 << "BitBtn17"
                                                   << "BitBtn19" << 11;
    QTest::newRow("Next of step 1, then Next of step 2") << 1 << "BitBtn2"
                                                         << "BitBtn3" << 2;
    QTest::newRow("Next of step 6, then Next of step 7") << 6 << "BitBtn11"
                                                         << "BitBtn13" << 7;
    QTest::newRow("Back of step 9, then Back of step 8") << 9 << "BitBtn18"
                                                         << "BitBtn16" << 8;
}

// A double click as the window system delivers it: the first click moves on, the second lands
// on the button now under the pointer and does nothing. A click half a second later acts.
void TestWizardFlow::doubleClickActsOnOneStep()
{
    QFETCH(int, step);
    QFETCH(QString, button);
    QFETCH(QString, underPointerAfter);
    QFETCH(int, stepAfter);

    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(step);
    auto *first = control<QWidget>(button);
    auto *second = control<QWidget>(underPointerAfter);
    // The button's centre is mapped into window coordinates, so the double click is delivered to
    // the window at that point.
    const QPoint centre = first->mapTo(m_form.get(), first->rect().center());
    // The second button must lie under the same point, or the second press would hit nothing and
    // prove nothing.
    QVERIFY(second->geometry().contains(second->parentWidget()->mapFrom(m_form.get(), centre)));

    m_clock.now();
    // mouseDClick sends both clicks of a double click, so the second press arrives after the first
    // has changed the step.
    QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {}, centre);

    QCOMPARE(visibleStep(), stepAfter);
    QVERIFY(second->isVisible());
    // Neither press wrote the page or showed anything.
    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    if (stepAfter == 11)
        QCOMPARE(tovrell::TextEncoding::windows1251().encode(
                     memoText(control<QPlainTextEdit>(QStringLiteral("Memo4")))),
                 StandardHead);

    m_clock.now();
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, centre);
    waitForApply();
    // A later single click acts: it either changes the step or, for Apply on step 11, writes the
    // page.
    QVERIFY(visibleStep() != stepAfter || readFile(workPath("page.htm")) != FixturePage);
}

// Four clicks on Next at a person's pace, each held 150 ms and begun 450 ms after the one
// before: each moves one page, however soon after the page appeared it comes.
void TestWizardFlow::clicksAtAPersonsPaceEachAct()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    auto *next = control<QWidget>(QStringLiteral("BitBtn2"));
    const QPoint centre = next->mapTo(m_form.get(), next->rect().center());
    // Ten milliseconds ahead of the clock, so the first press is not stamped in the past.
    const int start = m_clock.now() + 10;
    // Each press comes 300 ms after the previous release, long enough apart not to form a double
    // click.
    for (int press = 0; press < 4; ++press)
        clickAt(centre, start + press * 450, 150);

    // Four clicks at the place Next holds on steps 1 to 4 take the window from step 1 to step 5.
    QCOMPARE(visibleStep(), 5);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 5"));
}

// Enter on Next, then Enter again 250 ms later on the Next that took the focus: two pages.
void TestWizardFlow::enterAtAPersonsPaceEachActs()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    control<QWidget>(QStringLiteral("BitBtn5"))->setFocus();
    const int start = m_clock.now() + 10;
    pressReturnAt(start);
    QCOMPARE(visibleStep(), 4);
    // Step 4 gives the focus to its Next first, so the second Enter presses it.
    QCOMPARE(m_form->focusWidget(), control<QWidget>(QStringLiteral("BitBtn7")));

    // 250 ms after the first Enter, the second one acts.
    pressReturnAt(start + 250);

    QCOMPARE(visibleStep(), 5);
}

// A held Enter moves one page: its repeats press nothing.
void TestWizardFlow::heldEnterActsOnce()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(3);
    control<QWidget>(QStringLiteral("BitBtn5"))->setFocus();
    const int start = m_clock.now() + 10;
    pressReturnAt(start);
    // Twenty repeats 33 ms apart, beginning 533 ms after the first press, are all marked as
    // repeats and ignored.
    for (int repeat = 1; repeat <= 20; ++repeat)
        pressReturnAt(start + 500 + repeat * 33, true);

    QCOMPARE(visibleStep(), 4);
}

// Enter, Enter on Done: the second Enter, on Apply, writes no page nobody has read. An Enter
// once the double-click interval has passed writes it.
void TestWizardFlow::quickEnterOnApplyWritesNothing()
{
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    control<QWidget>(QStringLiteral("BitBtn17"))->setFocus();
    const int start = m_clock.now() + 10;
    pressReturnAt(start);
    QCOMPARE(visibleStep(), 11);
    // The focus is put on Apply by hand, as if Done had left it there.
    control<QWidget>(QStringLiteral("BitBtn19"))->setFocus();

    // An Enter 150 ms after the one on Done falls within the double-click interval, so Apply
    // writes nothing.
    pressReturnAt(start + 150);

    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QVERIFY(control<QWidget>(QStringLiteral("BitBtn19"))->isVisible());

    // An Enter a full double-click interval later writes the page.
    pressReturnAt(start + 150 + QApplication::doubleClickInterval());
    QCOMPARE(readFile(workPath("page.htm")), StandardHead + FixtureKept);
    QVERIFY(control<QWidget>(QStringLiteral("BitBtn21"))->isVisible());
}

// A write that was cut off

void TestWizardFlow::interruptWriteOf(const QString &path)
{
    // A second hard link makes the write go in place, with a backup.
    QCOMPARE(
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()),
        0);
    // The child writes the page and ends partway through, so the parent finds a write that was cut
    // off.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        FaultyDiskWrites faults;
        // After 20 writes the fault runs atBreakOff, and _exit(9) ends the child at once without
        // running any destructors.
        faults.breakOffAfter = 20;
        faults.atBreakOff = [] { ::_exit(9); };
        tovrell::SafeFileWriter killed(path, QString(), faults);
        killed.write([](const tovrell::ReadAt &, const tovrell::WritePiece &out) {
            return out("<p>half a new page that never ended</p>", 40);
        });
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Exit status 9 shows the child stopped at the break-off point.
    QCOMPARE(WEXITSTATUS(status), 9);
}

void TestWizardFlow::interruptedWriteOfferedBeforeApply_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("put back, then Apply") << true;
    QTest::newRow("left as it is") << false;
}

// Apply on a page whose last write was cut off first offers to put the page back; the head
// then goes into the page as the user chose to keep it.
void TestWizardFlow::interruptedWriteOfferedBeforeApply()
{
    QFETCH(bool, restore);
    const QString page = workPath("page.htm");
    writeFile(page, FixturePage);
    chooseTarget(page);
    goToStep(11);
    interruptWriteOf(page);
    // The page left behind is neither the old page nor the new one.
    const QByteArray mixed = readFile(page);
    QVERIFY(mixed != FixturePage);
    // The single queued answer decides whether the page is put back before Apply.
    m_dialogs->nextAnswers = {restore};

    click(QStringLiteral("BitBtn19"));

    QCOMPARE(m_dialogs->questions.size(), 1);
    // The question names the canonical path of the page.
    QVERIFY2(m_dialogs->questions.first().contains(QFileInfo(page).canonicalFilePath()),
             qPrintable(m_dialogs->questions.first()));
    // When the page is left as it is, its body from the body tag on is kept, with its line breaks
    // made CR LF.
    QByteArray mixedKept = mixed.mid(mixed.indexOf("<Body"));
    mixedKept.replace("\r\n", "\n").replace("\n", "\r\n");
    QCOMPARE(readFile(page), StandardHead + (restore ? FixtureKept : mixedKept));
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());
    const QStringList backups =
        QDir(tovrell::SafeFileWriter::defaultBackupFolder()).entryList(QDir::Files);
    // When the page is left as it is, two files stay in the backup folder. Putting it back removes
    // both.
    QCOMPARE(backups.size(), restore ? 0 : 2); // kept, with its ticket, until put back
}

// At start, every interrupted write is offered, and only once put back is it gone.
void TestWizardFlow::interruptedWritesOfferedAtStart()
{
    writeFile(workPath("one.htm"), FixturePage);
    writeFile(workPath("two.htm"), FixturePage);
    interruptWriteOf(workPath("one.htm"));
    interruptWriteOf(workPath("two.htm"));
    // The first question is answered yes and the second no. The order of the questions is not
    // fixed, so the code below reads which page came first.
    m_dialogs->nextAnswers = {true, false};

    m_form->checkInterruptedWrites();

    QCOMPARE(m_dialogs->questions.size(), 2);
    // The page named in the first question is the one put back, and the other is left as the
    // cut-off write made it.
    const int restored = m_dialogs->questions.first().contains("one.htm") ? 1 : 2;
    QCOMPARE(readFile(workPath(restored == 1 ? "one.htm" : "two.htm")), FixturePage);
    QVERIFY(readFile(workPath(restored == 1 ? "two.htm" : "one.htm")) != FixturePage);

    m_dialogs->clear();
    m_form->checkInterruptedWrites();
    // Only the page left as it was is offered on the next check.
    QCOMPARE(m_dialogs->questions.size(), 1); // the one left as it was is asked about again
}

// The application's one catch

void TestWizardFlow::errorTextGetsFullStop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // A stop follows a letter or digit in any script. Other punctuation and empty text stay as
    // given.
    QTest::newRow("letter") << "File not found"
                            << "File not found.";
    QTest::newRow("digit") << "I/O error 13"
                           << "I/O error 13.";
    QTest::newRow("Cyrillic") << "Ошибка"
                              << "Ошибка.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("closing parenthesis") << "failed (disk)"
                                         << "failed (disk)";
    QTest::newRow("hyphen") << "a -"
                            << "a -";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWizardFlow::errorTextGetsFullStop()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    // withFullStop is static, so it needs no window or dialogs.
    QCOMPARE(StandardErrorHandler::withFullStop(text), shown);
}

void TestWizardFlow::errorHandlerStopsTheHandler()
{
    FakeUserDialogs dialogs;
    // A handler of its own on local fake dialogs, apart from the window's.
    StandardErrorHandler handler(dialogs);
    bool rest = false;
    handler.run([&] {
        // The number 5 is expected to come out as "File access denied.".
        throw tovrell::InOutError(5);
        rest = true;
    });
    handler.run([] { throw std::runtime_error("Out of memory"); });
    // A run that throws nothing adds no error.
    handler.run([] {});

    QVERIFY(!rest);
    QCOMPARE(dialogs.errors, (QStringList{QStringLiteral("File access denied."),
                                          QStringLiteral("Out of memory.")}));
}

// Runs the slots in the order declared, with init and cleanup around each.
QTEST_MAIN(TestWizardFlow)
#include "tst_wizardflow.moc"
