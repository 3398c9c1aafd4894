// SPDX-License-Identifier: GPL-3.0-or-later
// Steps 9 to 11, driven as a person would: Done composes the head into the preview, Apply
// writes it into the page in the page's own encoding, Finish starts again; failures, large
// pages and heads, and a write that was cut off.
#include "TestMain.h"
#include "WindowTest.h"
#include "controls/LongLineMemo.h"

namespace {

// The standard head as a page in another encoding gets it: the same lines in that encoding,
// declaring it.
QByteArray standardHeadIn(const QByteArray &encoding)
{
    return tovrell::TextEncoding::named(encoding)
        .encode(tovrell::TextEncoding::windows1251().decode(StandardHead))
        .replace("charset=windows-1251", "charset=" + encoding);
}

const QByteArray WideMessage = "Файл записан в кодировке UTF-16 или UTF-32. Мастер работает "
                               "только с 8-битными файлами.";
const QByteArray Iso2022JpMessage = "Файл записан в кодировке ISO-2022-JP. Мастер работает только "
                                    "с кодировками, совместимыми с ASCII.";

// "あなた" in ISO-2022-JP: read as ASCII, its first letter is a '$' and a '"'.
const QByteArray JapaneseIso2022Jp = "\x1B$B$\"$J$?\x1B(B";

} // namespace

class TestPreviewAndApply : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
    void longOneLineAnswerIsWrittenWhole_data();
    void longOneLineAnswerIsWrittenWhole();
    void undoAfterShortTextReplacesUnfinishedFill();
    void windowAnswersWhileApplying();
    void doneReadsThePageWhileTheWindowAnswers();
    void closeWaitsForApply_data();
    void closeWaitsForApply();
    void pageEncodingDecidesHeadBytes_data();
    void pageEncodingDecidesHeadBytes();
    void utf8PageReadsBackAsTyped();
    void unreadablePageRefusedByNext_data();
    void unreadablePageRefusedByNext();
    void unreadablePageRefusedByDone_data();
    void unreadablePageRefusedByDone();
    void pageBecomingWideRefusedByDoneAfterApply();
    void interruptedWriteOfferedBeforeApply_data();
    void interruptedWriteOfferedBeforeApply();
    void interruptedWritesOfferedAtStart();
    void puttingBackRunsOnTheWorker();
};

void TestPreviewAndApply::existingPageGetsNewHeadAndOldBody()
{
    writeFile(workPath("page.htm"), FixturePage);
    m_dialogs->nextOpenNames << workPath("page.htm");
    click(ControlName::SpeedButton1);
    goToStep(11);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0"));
    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(memoText(preview)), StandardHead);
    QVERIFY(!control<QPlainTextEdit>(ControlName::Memo3)->toPlainText().isEmpty());

    click(ControlName::BitBtn19);

    QCOMPARE(readFile(workPath("page.htm")), StandardHead + FixtureKept);
    QVERIFY(preview->isHidden());
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(ControlName::BitBtn21));
    QCOMPARE(pageViewBytes(), StandardHead + FixtureKept);
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo3)->toPlainText().isEmpty());
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isHidden());
    QVERIFY(control<QPushButton>(ControlName::BitBtn20)->isHidden());
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isVisible());
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

// After Apply the keyboard goes from Finish to the page view and back, as it went to the memo.
void TestPreviewAndApply::pageViewTakesTabAfterApply()
{
    openFixturePageAt(11);
    click(ControlName::BitBtn19);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(ControlName::BitBtn21));

    // Finish, then Undo beside it, then the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(ControlName::UndoButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(ControlName::PageView));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(ControlName::BitBtn21));
}

// A large page stands whole in the page view after Apply, every line once.
void TestPreviewAndApply::largePageArrivesWholeInPreview()
{
    QByteArray body = "<body>\n";
    for (int line = 0; body.size() < 2 * 1024 * 1024; ++line)
        body += "<p>\xD1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(line) + "</p>\r\n";
    writeFile(workPath("large.htm"), "<html><head></head>" + body);
    chooseTarget(workPath("large.htm"));
    goToStep(11);

    click(ControlName::BitBtn19);

    QByteArray expected = StandardHead + body;
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    QCOMPARE(readFile(workPath("large.htm")), expected);
    QVERIFY(pageViewBytes() == expected);
}

// A head too large to set at once reaches the preview a piece at a time; in the end it
// stands there whole, and the preview can be edited and undone as before.
void TestPreviewAndApply::largeHeadArrivesWholeInPreview()
{
    openFixturePageAt(3);
    QString description;
    for (int word = 0; description.size() < 300 * 1024; ++word)
        description += QStringLiteral("слово%1 ").arg(word);
    control<QPlainTextEdit>(ControlName::Memo1)->setPlainText(description);
    click(ControlName::BitBtn5);
    goToStep(11);

    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    const auto *fill = preview->findChild<ChunkedTextFill *>();
    QVERIFY(fill);
    QTRY_VERIFY_WITH_TIMEOUT(!fill->isFilling(), 30000);
    const QString head = memoText(preview);
    QVERIFY(head.contains(QLatin1String("CONTENT=\"") + description + QLatin1String("\">\r\n")));
    QVERIFY(head.endsWith(QLatin1String("</HEAD>\r\n")));

    QVERIFY(!preview->document()->isUndoAvailable());
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    typeText(ControlName::Memo4, QStringLiteral("x"));
    QVERIFY(preview->document()->isUndoAvailable());
}

void TestPreviewAndApply::newPageGetsHeadAlone()
{
    m_dialogs->nextSaveNames << workPath("new");
    click(ControlName::BitBtn1);
    goToStep(11);
    click(ControlName::BitBtn19);

    QCOMPARE(readFile(workPath("new.htm")), StandardHead);
    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    QVERIFY(preview->isVisible());
    QVERIFY(control<PageView>(ControlName::PageView)->isHidden());
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(memoText(preview)), StandardHead);
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isHidden());
}

void TestPreviewAndApply::doneBackDoneGivesOneBlock()
{
    openFixturePageAt(11);
    click(ControlName::BitBtn20);
    QCOMPARE(visibleStep(), 8);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 8"));
    goToStep(9, false);
    click(ControlName::BitBtn18);
    QCOMPARE(visibleStep(), 8);
    goToStep(11, false);

    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(memoText(preview)), StandardHead);
    QCOMPARE(control<QPlainTextEdit>(ControlName::Memo3)->blockCount(), 13);
}

void TestPreviewAndApply::editedPreviewIsWritten_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("written");

    QByteArray withoutGenerator = StandardHead;
    withoutGenerator.replace(GeneratorLine, "");
    QTest::newRow("Generator line deleted") << "generator" << withoutGenerator + FixtureKept;
    QTest::newRow("final line break deleted")
        << "final break" << StandardHead.chopped(2) + FixtureKept;
    QTest::newRow("line typed at the end")
        << "typed" << StandardHead + "<!-- \xEC\xEE\xE9 -->" + FixtureKept;
}

void TestPreviewAndApply::editedPreviewIsWritten()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, written);

    openFixturePageAt(11);
    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    preview->setFocus();
    if (edit == QLatin1String("generator")) {
        const QTextBlock generator = preview->document()->findBlockByNumber(6);
        QVERIFY(generator.text().contains(QLatin1String("Generator")));
        QTextCursor cursor(generator);
        preview->setTextCursor(cursor);
        pressKey(ControlName::Memo4, Qt::Key_End, Qt::ShiftModifier);
        pressKey(ControlName::Memo4, Qt::Key_Delete);
        pressKey(ControlName::Memo4, Qt::Key_Delete);
    } else {
        pressKey(ControlName::Memo4, Qt::Key_End, Qt::ControlModifier);
        if (edit == QLatin1String("final break"))
            pressKey(ControlName::Memo4, Qt::Key_Backspace);
        else
            typeText(ControlName::Memo4, QStringLiteral("<!-- мой -->"));
    }
    click(ControlName::BitBtn19);

    QCOMPARE(readFile(workPath("page.htm")), written);
}

void TestPreviewAndApply::readOnlyTargetKeepsApply()
{
    openFixturePageAt(11);
    QVERIFY(QFile::setPermissions(workPath("page.htm"),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    click(ControlName::BitBtn19);

    QCOMPARE(m_dialogs->messages, QStringList{ReadOnlyMessage});
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn20)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isHidden());

    // Made writable again, the same Apply succeeds.
    QVERIFY(QFile::setPermissions(workPath("page.htm"), QFile::ReadOwner | QFile::WriteOwner));
    click(ControlName::BitBtn19);
    QCOMPARE(readFile(workPath("page.htm")), StandardHead + FixtureKept);
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isVisible());
}

void TestPreviewAndApply::applyFailureShowsErrorBoxAndKeepsApply_data()
{
    QTest::addColumn<bool>("createNew");
    QTest::addColumn<QString>("errorStart");

    QTest::newRow("existing page deleted") << false << QStringLiteral("Cannot open file ");
    QTest::newRow("new page's folder removed") << true << QStringLiteral("Cannot create file ");
}

void TestPreviewAndApply::applyFailureShowsErrorBoxAndKeepsApply()
{
    QFETCH(bool, createNew);
    QFETCH(QString, errorStart);

    QDir(m_workDir->path()).mkdir("site");
    const QString target = workPath("site/page.htm");
    if (createNew) {
        m_dialogs->nextSaveNames << workPath("site/page");
        click(ControlName::BitBtn1);
    } else {
        writeFile(target, FixturePage);
        chooseTarget(target);
    }
    goToStep(11);
    QVERIFY(QDir(workPath("site")).removeRecursively());
    click(ControlName::BitBtn19);

    QCOMPARE(m_dialogs->errors.size(), 1);
    QCOMPARE(m_dialogs->errors.first(), errorStart + target + QLatin1Char('.'));
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn20)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isEnabled());
    QVERIFY(control<QPushButton>(ControlName::BitBtn20)->isEnabled());
    QCOMPARE(m_form->focusWidget(), control<QWidget>(ControlName::BitBtn19));
    QVERIFY(!control<QPlainTextEdit>(ControlName::Memo4)->isReadOnly());
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isHidden());
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(
                 memoText(control<QPlainTextEdit>(ControlName::Memo4))),
             StandardHead);
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo4)->isVisible());
    QVERIFY(control<PageView>(ControlName::PageView)->isHidden());
}

void TestPreviewAndApply::secondPassAfterFinish()
{
    writeFile(workPath("first.htm"), FixturePage);
    chooseTarget(workPath("first.htm"));
    goToStep(11);
    click(ControlName::BitBtn19);
    QVERIFY(control<PageView>(ControlName::PageView)->isVisible());
    click(ControlName::BitBtn21);

    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    // The reset forgot the file, and the field does not show it as if it were chosen.
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), QString());
    QCOMPARE(m_form->targetPath(), QStringLiteral("none"));
    click(ControlName::BitBtn2);
    QCOMPARE(m_dialogs->messages, QStringList{NoFileMessage});
    QCOMPARE(visibleStep(), 1);

    writeFile(workPath("second.htm"), "<body>\n");
    m_dialogs->nextOpenNames << workPath("second.htm");
    click(ControlName::SpeedButton1);
    goToStep(11, false); // the first pass's answers are still filled in
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo4)->isVisible());
    QVERIFY(control<PageView>(ControlName::PageView)->isHidden());
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(
                 memoText(control<QPlainTextEdit>(ControlName::Memo4))),
             StandardHead);
    QVERIFY(control<QPushButton>(ControlName::BitBtn19)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn20)->isVisible());
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isHidden());
    click(ControlName::BitBtn19);

    QCOMPARE(readFile(workPath("second.htm")), StandardHead + "<body>\r\n");
    QCOMPARE(readFile(workPath("first.htm")), StandardHead + FixtureKept);
}

void TestPreviewAndApply::compositionFailureStaysOnWorkingStep()
{
    openFixturePageAt(9);
    QVERIFY(QFile::remove(answerPath("robots.tmp")));
    click(ControlName::BitBtn17);

    QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("File not found.")});
    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0"));
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo4)->toPlainText().isEmpty());
}

void TestPreviewAndApply::workingStepAnswersNoKey_data()
{
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("Enter") << Qt::Key_Return;
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

// After a failed composition the working step, which has no buttons, holds the keyboard: no key
// reaches the hidden Done.
void TestPreviewAndApply::workingStepAnswersNoKey()
{
    QFETCH(Qt::Key, key);

    openFixturePageAt(9);
    QVERIFY(QFile::remove(answerPath("robots.tmp")));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    control<QWidget>(ControlName::BitBtn17)->setFocus();
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Return);
    waitForPageWork();
    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_dialogs->errors.size(), 1);

    QTest::keyClick(m_form->windowHandle(), key);
    QTest::keyClick(m_form->windowHandle(), key);

    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_form->focusWidget() && m_form->focusWidget()->isVisible());
}

// A head too large to reach the preview at once, and Apply pressed before the rest has come:
// the file gets every line of the head, up to </HEAD>.
void TestPreviewAndApply::applyRightAfterDoneWritesWholeHead()
{
    const QByteArray description =
        QByteArray("\xEE\xEF\xE8\xF1\xE0\xED\xE8\xE5 ").repeated(600000 / 9);
    const QByteArray keywords = QByteArray("k\xEB, ").repeated(70000 / 4);
    openFixturePageAt(3);
    control<LongLineMemo>(ControlName::Memo1)
        ->setText(tovrell::TextEncoding::windows1251().decode(description));
    click(ControlName::BitBtn5);
    control<LongLineMemo>(ControlName::Memo2)
        ->setText(tovrell::TextEncoding::windows1251().decode(keywords));
    click(ControlName::BitBtn7);
    goToStep(11);
    const auto *fill = control<QPlainTextEdit>(ControlName::Memo4)->findChild<ChunkedTextFill *>();
    QVERIFY(fill->isFilling());

    click(ControlName::BitBtn19);

    // The Content-Type line would end past the first 1024 bytes: it stands right after <HEAD>.
    const QByteArray contentType =
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\r\n";
    QByteArray head = StandardHead;
    head.replace(contentType, "").replace("<HEAD>\r\n", "<HEAD>\r\n" + contentType);
    head.replace("CONTENT=\"a, b\"", "CONTENT=\"" + keywords + "\"");
    head.replace("CONTENT=\"\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\"", "CONTENT=\"" + description + "\"");
    QCOMPARE(readFile(workPath("page.htm")).size(), head.size() + FixtureKept.size());
    QVERIFY(readFile(workPath("page.htm")) == head + FixtureKept);
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isVisible());
}

void TestPreviewAndApply::longOneLineAnswerIsWrittenWhole_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("one word") << QString(600000, QChar(0x0436));
    QTest::newRow("words") << QStringLiteral("слово word ").repeated(60000);
}

// A description of hundreds of thousands of characters in one line, pasted, a letter typed
// after it: counted, shown and written to the last character, as one line.
void TestPreviewAndApply::longOneLineAnswerIsWrittenWhole()
{
    QFETCH(QString, description);
    openFixturePageAt(3);
    paste(ControlName::Memo1, description);
    typeText(ControlName::Memo1, QStringLiteral("!"));
    QCOMPARE(control<QLabel>(ControlName::Label6)->text(),
             QStringLiteral("Использовано %1 символов").arg(description.size() + 1));
    click(ControlName::BitBtn5);
    goToStep(11);
    click(ControlName::BitBtn19);
    waitForPageWork();

    const QByteArray written = tovrell::TextEncoding::windows1251().encode(description + "!");
    QVERIFY(readFile(workPath("page.htm")).contains("CONTENT=\"" + written + "\">\r\n"));
}

// A fill that had not ended, replaced by a short text: the preview can be undone again.
// Done reads the page on a worker thread: the working step is on screen meanwhile, the window
// answers, a key pressed then presses nothing, and the preview follows once the page is read.
void TestPreviewAndApply::doneReadsThePageWhileTheWindowAnswers()
{
    // Undeclared UTF-8 text, which must be read to its end to tell its encoding.
    const QByteArray line = "<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 text</p>\n";
    writeFile(workPath("page.htm"), "<html><head></head><body>\n" + line.repeated(400000));
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    const auto *reading = control<PageJob>(ControlName::ReadJob);

    m_clock.now();
    QTest::mouseClick(control<QWidget>(ControlName::BitBtn17), Qt::LeftButton);

    QVERIFY(reading->isRunning());
    QCOMPARE(visibleStep(), 10);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0"));
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Return);
    bool answered = false;
    QTimer::singleShot(0, m_form.get(), [&answered] { answered = true; });
    QTRY_VERIFY(answered);

    waitForPageWork();
    QCOMPARE(visibleStep(), 11);
    QVERIFY(memoText(control<QPlainTextEdit>(ControlName::Memo4)).contains("charset=utf-8"));
}

void TestPreviewAndApply::undoAfterShortTextReplacesUnfinishedFill()
{
    openFixturePageAt(3);
    auto *description = control<LongLineMemo>(ControlName::Memo1);
    QString longLine;
    while (longLine.size() < 70 * 1024)
        longLine += QStringLiteral("word ");
    description->setText(longLine);
    click(ControlName::BitBtn5);
    goToStep(11);
    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    const auto *fill = preview->findChild<ChunkedTextFill *>();
    QVERIFY(fill->isFilling());

    for (const char *back : {"BitBtn20", "BitBtn16", "BitBtn14", "BitBtn12", "BitBtn10", "BitBtn8"})
        click(QLatin1String(back));
    QCOMPARE(visibleStep(), 3);
    description->setText(QStringLiteral("short"));
    click(ControlName::BitBtn5);
    goToStep(9);
    QVERIFY(fill->isFilling());
    click(ControlName::BitBtn17);
    QVERIFY(!fill->isFilling());
    QVERIFY(memoText(preview).contains(QLatin1String("CONTENT=\"short\"")));

    QVERIFY(!preview->document()->isUndoAvailable());
    preview->setFocus();
    const QString head = memoText(preview);
    pressKey(ControlName::Memo4, Qt::Key_End, Qt::ControlModifier);
    typeText(ControlName::Memo4, QStringLiteral("x"));
    QVERIFY(preview->document()->isUndoAvailable());
    pressKey(ControlName::Memo4, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memoText(preview), head);
}

// A large page takes a while to write. Meanwhile the window answers, and nothing done on step
// 11 changes what is written, starts another write or leaves the page; then Finish is offered.
void TestPreviewAndApply::windowAnswersWhileApplying()
{
    const QByteArray body = largeBody(32 << 20);
    writeFile(workPath("large.htm"), "<html><head></head>" + body);
    chooseTarget(workPath("large.htm"));
    goToStep(11);
    auto *preview = control<QPlainTextEdit>(ControlName::Memo4);
    auto *apply = control<QPushButton>(ControlName::BitBtn19);
    auto *back = control<QPushButton>(ControlName::BitBtn20);
    const auto *job = m_form->findChild<PageJob *>(ControlName::ApplyJob);
    QSignalSpy finished(job, &PageJob::finished);

    struct
    {
        bool answered = false;
        bool running = false;
        bool finishShown = true;
        bool focusShown = false;
        QString preview;
    } during;
    QTimer::singleShot(0, m_form.get(), [&] {
        during.answered = true;
        during.running = job->isRunning();
        during.finishShown = control<QWidget>(ControlName::BitBtn21)->isVisible();
        QWidget *focus = m_form->focusWidget(); // where the disabled Apply left the focus
        during.focusShown = focus && focus->isVisible();
        if (focus)
            QTest::keyClick(focus, Qt::Key_Return);
        QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        preview->setFocus();
        typeText(ControlName::Memo4, QStringLiteral("x\n"));
        during.preview = memoText(preview);
    });
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
    QVERIFY(job->isRunning());
    QVERIFY(!apply->isEnabled() && !back->isEnabled() && preview->isReadOnly());
    waitForPageWork();

    QVERIFY(during.answered && during.running && !during.finishShown && during.focusShown);
    QCOMPARE(tovrell::TextEncoding::windows1251().encode(during.preview), StandardHead);
    QTest::qWait(50); // room for a second write, had one started
    QCOMPARE(finished.size(), 1);
    QCOMPARE(visibleStep(), 11);
    QVERIFY(readFile(workPath("large.htm")) == StandardHead + body);
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isVisible());
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(ControlName::BitBtn21));
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

void TestPreviewAndApply::closeWaitsForApply_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("closed") << false << false;
    QTest::newRow("destroyed") << true << false;
    QTest::newRow("closed, write refused") << false << true;
}

// The window closed, or destroyed, right after Apply: the page is written to its end (or left
// as it was, with the usual message), and no temporary copy stays beside it.
void TestPreviewAndApply::closeWaitsForApply()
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
    const QByteArray head =
        tovrell::TextEncoding::windows1251().encode(memoText(control<QPlainTextEdit>("Memo4")));
    auto *apply = control<QPushButton>(ControlName::BitBtn19);
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());

    if (destroy)
        m_form.reset();
    else
        QVERIFY(m_form->close());

    const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QCOMPARE(QDir(m_workDir->path()).entryList(everything), QStringList{"large.htm"});
    QVERIFY(readFile(path) == (readOnly ? page : head + page.mid(page.indexOf("<body>"))));
    QCOMPARE(m_dialogs->messages, readOnly ? QStringList{ReadOnlyMessage} : QStringList());
    QVERIFY(m_dialogs->errors.isEmpty());
    if (!destroy) {
        QCOMPARE(control<QWidget>(ControlName::BitBtn21)->isHidden(), readOnly);
        for (const QString &name : AnswerFileNames)
            QVERIFY2(!QFile::exists(answerPath(name)), qPrintable(name));
    }
}

void TestPreviewAndApply::pageEncodingDecidesHeadBytes_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("written");

    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray helloUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8";
    const QByteArray hello1251 = "\xCF\xF0\xE8";
    const QByteArray utf8Head = standardHeadIn("utf-8");

    QTest::newRow("byte order mark") << mark + "<html><body>" + helloUtf8 + "\n"
                                     << mark + utf8Head + "<body>" + helloUtf8 + "\r\n";
    QTest::newRow("byte order mark, no body")
        << mark + "<p>" + helloUtf8 << mark + utf8Head + "<p>" + helloUtf8;
    QTest::newRow("meta charset") << QByteArray("<meta charset=\"utf-8\"><BODY>hi\n</BODY>")
                                  << utf8Head + "<BODY>hi\r\n</BODY>";
    QTest::newRow("content-type utf8: the page's spelling of the label stays")
        << QByteArray("<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF8\">"
                      "<body>")
        << QByteArray(utf8Head).replace("charset=utf-8", "charset=UTF8") + "<body>";
    QTest::newRow("declared windows-1251 over UTF-8 bytes")
        << "<meta charset=windows-1251><body>" + helloUtf8 << StandardHead + "<body>" + helloUtf8;
    QTest::newRow("undeclared UTF-8")
        << "<html>\r<body>" + helloUtf8 + "\r" << utf8Head + "<body>" + helloUtf8 + "\r\n";
    QTest::newRow("declaration inside a comment does not count; the comment is kept in front")
        << "<!-- <meta charset=windows-1251> --><meta charset=utf-8><body>" + helloUtf8
        << "<!-- <meta charset=windows-1251> -->\r\n" + utf8Head + "<body>" + helloUtf8;
    const QByteArray helloKoi8 = "\xF0\xD2\xC9";
    QTest::newRow("KOI8-R page keeps KOI8-R") << "<meta charset=koi8-r><body>" + helloKoi8
                                              << standardHeadIn("koi8-r") + "<body>" + helloKoi8;
    QTest::newRow("ISO-8859-1 page is written as windows-1252, declared as it spells it")
        << QByteArray("<meta http-equiv=Content-Type content='text/html; charset=ISO-8859-1'>"
                      "<body>Caf\xE9")
        << QByteArray(standardHeadIn("windows-1252"))
                   .replace("charset=windows-1252", "charset=ISO-8859-1") +
               "<body>Caf\xE9";
    QTest::newRow("Windows-1251 Cyrillic")
        << "<html><body>" + hello1251 << StandardHead + "<body>" + hello1251;
    QTest::newRow("ASCII only") << QByteArray("<html><body>hi</body>")
                                << StandardHead + "<body>hi</body>";
    QTest::newRow("empty") << QByteArray() << StandardHead;
}

// The preview after Done already declares the encoding Apply writes in.
void TestPreviewAndApply::pageEncodingDecidesHeadBytes()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, written);
    writeFile(workPath("page.htm"), page);
    chooseTarget(workPath("page.htm"));
    goToStep(11);
    const qsizetype declared = written.indexOf("charset=");
    const QByteArray charset = written.mid(declared, written.indexOf('"', declared) - declared);
    QVERIFY(memoText(control<QPlainTextEdit>(ControlName::Memo4)).contains(charset));

    click(ControlName::BitBtn19);

    QCOMPARE(readFile(workPath("page.htm")), written);
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

// The answer files stay Windows-1251, keeping a character it lacks as its reference; the page
// gets the answers back as typed, in UTF-8, that character included.
void TestPreviewAndApply::utf8PageReadsBackAsTyped()
{
    writeFile(workPath("page.htm"), "<meta charset=utf-8><body>\xD0\x9F</body>");
    chooseTarget(workPath("page.htm"));
    goToStep(2);
    typeText(ControlName::LabeledEdit2, QStringLiteral("Ёлка ✓ Сайт"));
    click(ControlName::BitBtn3);
    goToStep(11);
    QCOMPARE(readFile(answerPath("title.tmp")),
             QByteArray("\xA8\xEB\xEA\xE0 &#10003; \xD1\xE0\xE9\xF2\r\n"));

    click(ControlName::BitBtn19);

    const QString page = QString::fromUtf8(readFile(workPath("page.htm")));
    QVERIFY2(page.contains(QStringLiteral("<TITLE>Ёлка ✓ Сайт</TITLE>")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("<META NAME=\"Author\" CONTENT=\"Иван\">")));
    QVERIFY(page.contains(QStringLiteral("<META NAME=\"Description\" CONTENT=\"Описание\">")));
    QVERIFY(page.endsWith(QStringLiteral("<body>П</body>")));
}

void TestPreviewAndApply::unreadablePageRefusedByNext_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE<\0b\0", 6) << WideMessage;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0<\0b", 6) << WideMessage;
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8) << WideMessage;
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0<", 8) << WideMessage;
    QTest::newRow("UTF-16 LE without a mark")
        << QByteArray("<\0h\0e\0a\0d\0>\0<\0t\0i\0t\0l\0e\0>\0", 26) << WideMessage;
    QTest::newRow("UTF-16 BE without a mark")
        << QByteArray("\0<\0h\0e\0a\0d\0>\0<\0t\0i\0t\0l\0e\0>", 26) << WideMessage;
    QTest::newRow("ISO-2022-JP, undeclared")
        << "<head><meta name=description content=\"" + JapaneseIso2022Jp + "\"></head>\n<body>"
        << Iso2022JpMessage;
    QTest::newRow("ISO-2022-JP, declared")
        << "<head><meta charset=iso-2022-jp><title>" + JapaneseIso2022Jp + "</title></head>"
        << Iso2022JpMessage;
}

// Step 1 refuses a page whose encoding the wizard cannot read, untouched, and stays.
void TestPreviewAndApply::unreadablePageRefusedByNext()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, message);
    writeFile(workPath("page.htm"), page);
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);

    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{QString::fromUtf8(message)});
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(readFile(workPath("page.htm")), page);
}

void TestPreviewAndApply::unreadablePageRefusedByDone_data()
{
    QTest::addColumn<QByteArray>("atStep1");
    QTest::addColumn<QByteArray>("atDone");
    QTest::addColumn<QByteArray>("message");

    // Step 1 reads the head alone; Done reads an undeclared page to its end.
    const QByteArray japaneseBody = "<head><title>Old</title></head>\n<body>" + JapaneseIso2022Jp;
    QTest::newRow("ISO-2022-JP in the body") << japaneseBody << japaneseBody << Iso2022JpMessage;
    QTest::newRow("UTF-16 LE without a mark since step 1")
        << FixturePage << QByteArray("<\0h\0e\0a\0d\0>\0<\0/\0h\0e\0a\0d\0>\0", 26) << WideMessage;
}

// Done refuses a page whose encoding the wizard cannot read, untouched: the window goes back to
// the report step, with nothing in the preview.
void TestPreviewAndApply::unreadablePageRefusedByDone()
{
    QFETCH(QByteArray, atStep1);
    QFETCH(QByteArray, atDone);
    QFETCH(QByteArray, message);
    writeFile(workPath("page.htm"), atStep1);
    chooseTarget(workPath("page.htm"));
    goToStep(9);
    QVERIFY(m_dialogs->messages.isEmpty());
    writeFile(workPath("page.htm"), atDone);

    click(ControlName::BitBtn17);

    QCOMPARE(visibleStep(), 9);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Report"));
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{QString::fromUtf8(message)});
    QVERIFY(m_dialogs->errors.isEmpty());
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo4)->toPlainText().isEmpty());
    QCOMPARE(readFile(workPath("page.htm")), atDone);
}

// A page that became UTF-16 after Done is a page changed behind the wizard's back: Apply writes
// nothing, and Done, reading it again, refuses it untouched.
void TestPreviewAndApply::pageBecomingWideRefusedByDoneAfterApply()
{
    openFixturePageAt(11);
    const QByteArray wide("\xFF\xFE<\0b\0o\0d\0y\0>\0", 14);
    writeFile(workPath("page.htm"), wide);
    m_dialogs->clear();
    m_dialogs->nextAnswers = {true};

    click(ControlName::BitBtn19);

    QCOMPARE(m_dialogs->questions.size(), 1);
    QCOMPARE(readFile(workPath("page.htm")), wide);
    QCOMPARE(visibleStep(), 9);
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{QString::fromUtf8(WideMessage)});
}

void TestPreviewAndApply::interruptedWriteOfferedBeforeApply_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("put back, then Apply") << true;
    QTest::newRow("left as it is") << false;
}

// Apply on a page whose last write was cut off first offers to put the page back. Put back, it
// is byte for byte the page Done read, and the head goes into it at once. Left as the cut-off
// write left it, it is no longer the page Done read: it is read again, and the head then goes
// into the page as the user chose to keep it.
void TestPreviewAndApply::interruptedWriteOfferedBeforeApply()
{
    QFETCH(bool, restore);
    const QString page = workPath("page.htm");
    writeFile(page, FixturePage);
    chooseTarget(page);
    goToStep(11);
    interruptWriteOf(page);
    const QByteArray mixed = readFile(page);
    QVERIFY(mixed != FixturePage);
    m_dialogs->nextAnswers = {restore, true}; // put back or not; read the page again

    click(ControlName::BitBtn19);

    QVERIFY2(m_dialogs->questions.first().contains(QFileInfo(page).canonicalFilePath()),
             qPrintable(m_dialogs->questions.first()));
    if (restore) {
        QCOMPARE(m_dialogs->questions.size(), 1);
    } else {
        QCOMPARE(m_dialogs->questions.size(), 2);
        QVERIFY(m_dialogs->questions.last().contains(QStringLiteral("Прочитать файл заново?")));
        QCOMPARE(readFile(page), mixed);
        QCOMPARE(visibleStep(), 11);
        m_dialogs->nextAnswers = {false}; // a page left as it is: offered again, and left
        click(ControlName::BitBtn19);
    }

    // The mixed page starts with body content: a browser finds no head in it to replace. Read
    // again, it no longer says the title step 1 read, and the wizard says it changed.
    QByteArray mixedKept = mixed;
    mixedKept.replace("\r\n", "\n").replace("\n", "\r\n");
    QCOMPARE(readFile(page), StandardHead + (restore ? FixtureKept : mixedKept));
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(m_dialogs->messages.size(), restore ? 0 : 1);
    click(ControlName::BitBtn21); // Finish lets go of the copy Undo would have used
    const QStringList backups =
        QDir(tovrell::SafeFileWriter::defaultBackupFolder()).entryList(QDir::Files);
    QCOMPARE(backups.size(), restore ? 0 : 2); // kept, with its ticket, until put back
}

// Putting a page back copies all of it on the worker, with the working step on screen; the
// step the user was on comes back once the page is whole.
void TestPreviewAndApply::puttingBackRunsOnTheWorker()
{
    writeFile(workPath("page.htm"), FixturePage);
    interruptWriteOf(workPath("page.htm"));
    m_dialogs->nextAnswers = {true};

    m_form->checkInterruptedWrites();

    QCOMPARE(visibleStep(), 10);
    QVERIFY(control<PageJob>(ControlName::ApplyJob)->isRunning());
    waitForPageWork();
    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    QCOMPARE(readFile(workPath("page.htm")), FixturePage);
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());
}

// At start, every interrupted write is offered, and only once put back is it gone.
void TestPreviewAndApply::interruptedWritesOfferedAtStart()
{
    writeFile(workPath("one.htm"), FixturePage);
    writeFile(workPath("two.htm"), FixturePage);
    interruptWriteOf(workPath("one.htm"));
    interruptWriteOf(workPath("two.htm"));
    m_dialogs->nextAnswers = {true, false};

    m_form->checkInterruptedWrites();
    waitForPageWork();

    QCOMPARE(m_dialogs->questions.size(), 2);
    const int restored = m_dialogs->questions.first().contains("one.htm") ? 1 : 2;
    QCOMPARE(readFile(workPath(restored == 1 ? "one.htm" : "two.htm")), FixturePage);
    QVERIFY(readFile(workPath(restored == 1 ? "two.htm" : "one.htm")) != FixturePage);

    m_dialogs->clear();
    m_form->checkInterruptedWrites();
    waitForPageWork();
    QCOMPARE(m_dialogs->questions.size(), 1); // the one left as it was is asked about again
}

TEST_MAIN(TestPreviewAndApply, Widgets)
#include "tst_previewandapply.moc"
