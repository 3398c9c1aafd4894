// SPDX-License-Identifier: GPL-3.0-or-later
// Steps 2 to 8, driven as a person would: each answer stored in its file as typed, the
// choice checks, the description's counter, and failures to store an answer.
#include "TestMain.h"
#include "WindowTest.h"

class TestAnswerSteps : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    // Each test function gets a fresh fixture from setUp and hands it back through tearDown, so no
    // answer file, window or queued dialog reply carries over from one test to the next.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void fullPassWritesAllAnswerFiles();
    void backButtonsMoveWithoutWriting();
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
};

void TestAnswerSteps::fullPassWritesAllAnswerFiles()
{
    // The page has to exist on disk before it is chosen, because step 1 refuses to go on without a
    // file.
    writeFile(workPath("page.htm"), FixturePage);
    chooseTarget(workPath("page.htm"));
    const QStringList captions = {
        "Tovrell 1.0 - Step 2", "Tovrell 1.0 - Step 3", "Tovrell 1.0 - Step 4",
        "Tovrell 1.0 - Step 5", "Tovrell 1.0 - Step 6", "Tovrell 1.0 - Step 7",
        "Tovrell 1.0 - Step 8", "Tovrell 1.0 - Report",
    };
    // The loop moves forward one step at a time. captions[step - 2] lines up the list with the
    // step numbers: step 2 reads index 0 and step 9 reads index 7, the "Report" caption.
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
    // A full pass with valid answers must not raise any message or error box, and the description
    // typed on the way must not reach a beep threshold.
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    QCOMPARE(m_dialogs->beeps, 0);
}

// Back from every step, stopping nowhere and writing nothing.
void TestAnswerSteps::backButtonsMoveWithoutWriting()
{
    openFixturePageAt(9);
    // Every answer file written on the way forward is deleted here. If any file shows up again, it
    // can only have come from a Back button.
    for (const QString &name : AnswerFileNames)
        QVERIFY(QFile::remove(answerPath(name)));

    const QStringList backButtons = {"BitBtn18", "BitBtn16", "BitBtn14", "BitBtn12",
                                     "BitBtn10", "BitBtn8",  "BitBtn6",  "BitBtn4"};
    // The buttons are listed from step 9 down to step 2. After click i, the wizard shows step 8 -
    // i: the first click lands on 8 and the eighth lands on 1.
    for (int i = 0; i < backButtons.size(); ++i) {
        click(backButtons[i]);
        QCOMPARE(visibleStep(), 8 - i);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step %1").arg(8 - i));
    }
    QVERIFY(QDir(m_answerDir->path()).isEmpty());
    // Going back keeps what was typed; the title field still holds the answer from the forward
    // pass.
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit2)->text(), TitleAnswer);
}

void TestAnswerSteps::choiceChecksRefuseAndStay_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("answerFile");

    // Each row gives the step, that step's Next button, the message shown when no choice is made,
    // and the answer file that must not be created.
    QTest::newRow("robots") << 5 << ControlName::BitBtn9
                            << QStringLiteral("Не выбран ни один тип указаний для роботов")
                            << QStringLiteral("robots.tmp");
    QTest::newRow("caching") << 8 << ControlName::BitBtn15
                             << QStringLiteral("Не выбран тип указаний браузеру")
                             << QStringLiteral("pragma.tmp");
}

void TestAnswerSteps::choiceChecksRefuseAndStay()
{
    QFETCH(int, step);
    QFETCH(QString, next);
    QFETCH(QString, message);
    QFETCH(QString, answerFile);

    openFixturePageAt(step);
    if (step == 8) // step 5's choice must not count for step 8
        QVERIFY(control<QRadioButton>(ControlName::RadioButton2)->isChecked());
    click(next);

    // The check refuses with a message box only. It does not beep, which is unlike step 1's
    // refusal.
    QCOMPARE(m_dialogs->messages, QStringList{message});
    QCOMPARE(m_dialogs->beeps, 0);
    QCOMPARE(visibleStep(), step);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step %1").arg(step));
    QVERIFY(!QFile::exists(answerPath(answerFile)));
}

void TestAnswerSteps::robotsButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("stored");

    // The row names give each button's place on screen. RadioButton4 is third and RadioButton3 is
    // fourth, so the object numbers do not follow the screen order.
    QTest::newRow("1st: index, follow") << "RadioButton1" << QByteArray("index\r\nfollow\r\n");
    QTest::newRow("2nd: index, nofollow") << "RadioButton2" << QByteArray("index\r\nnofollow\r\n");
    QTest::newRow("3rd: noindex, follow") << "RadioButton4" << QByteArray("noindex\r\nfollow\r\n");
    QTest::newRow("4th: noindex, nofollow")
        << "RadioButton3" << QByteArray("noindex\r\nnofollow\r\n");
}

// Each button stores its own two lines, also after another button was chosen first.
void TestAnswerSteps::robotsButtons()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, stored);

    openFixturePageAt(5);
    // A different button is clicked first, so the tested button has to replace an earlier choice.
    // RadioButton3 is used unless RadioButton3 would be clicked twice; for the RadioButton1 row
    // the first click goes to RadioButton3.
    click(button == QLatin1String("RadioButton1") ? ControlName::RadioButton3
                                                  : ControlName::RadioButton1);
    click(button);
    int checked = 0;
    // Adding up the checked states proves the four buttons act as one exclusive group, with
    // exactly one left checked.
    for (int number = 1; number <= 4; ++number)
        checked += control<QRadioButton>(QStringLiteral("RadioButton%1").arg(number))->isChecked();
    QCOMPARE(checked, 1);
    click(ControlName::BitBtn9);

    QCOMPARE(visibleStep(), 6);
    QCOMPARE(readFile(answerPath("robots.tmp")), stored);
}

void TestAnswerSteps::refreshField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");

    // An empty field is stored as the word "none". Spaces and text that is not a number are stored
    // as typed, because the field is not checked.
    QTest::newRow("empty") << QString() << QByteArray("none\r\n");
    QTest::newRow("spaces") << QStringLiteral("  ") << QByteArray("  \r\n");
    QTest::newRow("not a number") << QStringLiteral("soon") << QByteArray("soon\r\n");
}

void TestAnswerSteps::refreshField()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);

    openFixturePageAt(7);
    typeText(ControlName::Edit1, typed);
    click(ControlName::BitBtn13);

    QCOMPARE(visibleStep(), 8);
    QCOMPARE(readFile(answerPath("refresh.tmp")), stored);
}

void TestAnswerSteps::descriptionCounterBeepsAtThresholds()
{
    openFixturePageAt(3);
    auto *counter = control<QLabel>(ControlName::Label6);

    // The counter rises one character per keystroke: 149 does not beep, and reaching 150 with the
    // "ф" does.
    typeText(ControlName::Memo1, QString(149, QLatin1Char('x')));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 149 символов"));
    QCOMPARE(m_dialogs->beeps, 0);
    typeText(ControlName::Memo1, QStringLiteral("ф"));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 150 символов"));
    QCOMPARE(m_dialogs->beeps, 1);
    // Going past a threshold is silent. Coming back to it by deleting beeps again: 151 to 150
    // raises the count of beeps to 2.
    typeText(ControlName::Memo1, QStringLiteral("x"));
    QCOMPARE(m_dialogs->beeps, 1);
    pressKey(ControlName::Memo1, Qt::Key_Backspace);
    QCOMPARE(counter->text(), QStringLiteral("Использовано 150 символов"));
    QCOMPARE(m_dialogs->beeps, 2);

    // Typing the 50 characters one by one reaches 200 on the last one, which is the second
    // threshold and the third beep. Leaving 200 and coming back gives the fourth beep.
    typeText(ControlName::Memo1, QString(50, QLatin1Char('y')));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 200 символов"));
    QCOMPARE(m_dialogs->beeps, 3);
    typeText(ControlName::Memo1, QStringLiteral("z"));
    pressKey(ControlName::Memo1, Qt::Key_Backspace);
    QCOMPARE(m_dialogs->beeps, 4);

    // A paste that jumps over a threshold does not beep; there is no limit.
    control<QPlainTextEdit>(ControlName::Memo1)->insertPlainText(QString(100, 'p'));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 300 символов"));
    QCOMPARE(m_dialogs->beeps, 4);
}

void TestAnswerSteps::descriptionCounterCountsLineBreakAsTwo()
{
    openFixturePageAt(3);
    auto *counter = control<QLabel>(ControlName::Label6);

    // 146 letters, then a line break counted as 2, then "ab" counted as 2, gives 146 + 2 + 2 =
    // 150, so the first threshold beeps.
    typeText(ControlName::Memo1, QString(146, QLatin1Char('x')) + QStringLiteral("\nab"));
    QCOMPARE(counter->text(), QStringLiteral("Использовано 150 символов"));
    QCOMPARE(m_dialogs->beeps, 1);
    // A no-break space is a character of its own and is stored as such.
    typeText(ControlName::Memo1, QString(QChar::Nbsp));
    click(ControlName::BitBtn5);
    // The line break is stored as CR LF, and the no-break space becomes the single byte 0xA0 with
    // nothing after it.
    QCOMPARE(readFile(answerPath("description.tmp")), QByteArray(146, 'x') + "\r\nab\xA0");
}

// Shift+Enter puts a line separator into the memo: a line break like any other, counted as two
// and stored as CR LF.
void TestAnswerSteps::lineSeparatorInMemoIsLineBreak()
{
    openFixturePageAt(3);
    typeText(ControlName::Memo1, QStringLiteral("ab"));
    // Shift+Return puts a line separator into the document rather than a new paragraph. The check
    // on the raw text below makes sure that this is the case being tested.
    pressKey(ControlName::Memo1, Qt::Key_Return, Qt::ShiftModifier);
    typeText(ControlName::Memo1, QStringLiteral("cd"));
    auto *memo = control<QPlainTextEdit>(ControlName::Memo1);
    QVERIFY(memo->document()->toRawText().contains(QChar::LineSeparator));

    // "ab", the separator counted as 2 and "cd" make 2 + 2 + 2 = 6.
    QCOMPARE(control<QLabel>(ControlName::Label6)->text(),
             QStringLiteral("Использовано 6 символов"));
    click(ControlName::BitBtn5);
    QCOMPARE(readFile(answerPath("description.tmp")), QByteArray("ab\r\ncd"));
}

void TestAnswerSteps::oneLineFieldsJoinLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // The columns are: the field, the way the text gets in ("paste", "setText", or any other word,
    // which means insert), the text itself, and what the field must then show.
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
    // A CR LF pair counts as one break and gives one space. An LF followed by a CR counts as two
    // breaks and gives two spaces, so "\r\nAnn\n\rSmith\r" becomes " Ann  Smith ".
    QTest::newRow("two breaks, two spaces") << "LabeledEdit3"
                                            << "paste"
                                            << "\r\nAnn\n\rSmith\r"
                                            << " Ann  Smith ";
    QTest::newRow("e-mail set by the program") << "LabeledEdit4"
                                               << "setText"
                                               << "e@x\r\n"
                                               << "e@x ";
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
void TestAnswerSteps::oneLineFieldsJoinLines()
{
    QFETCH(QString, field);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    // This test opens no page, so every field is reached on whichever step the fixture starts at.
    auto *edit = control<QLineEdit>(field);
    if (way == QLatin1String("paste"))
        paste(field, text);
    else if (way == QLatin1String("setText"))
        edit->setText(text);
    else
        edit->insert(text);
    QCOMPARE(edit->text(), shown);

    // The "!" is typed as a key event with no key code, only text. It lands at the cursor, so it
    // shows that the cursor sits at the end of the joined text.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("!"), Qt::NoModifier);
    QCOMPARE(edit->text(), shown + QLatin1Char('!'));
    // For the path field, the chosen target has to follow the field's text, including the typed
    // "!".
    if (field == QLatin1String("LabeledEdit1"))
        QCOMPARE(m_form->targetPath(), shown + QLatin1Char('!'));
}

// A pasted line break no longer splits an answer over two lines of its answer file.
void TestAnswerSteps::pastedLineBreaksKeepAnswersInTheirLines()
{
    openFixturePageAt(2);
    // BitBtn3 takes step 2 forward and stores the title. goToStep(6) then goes on to the author
    // step, and BitBtn11 stores author and e-mail.
    paste(ControlName::LabeledEdit2, QStringLiteral("Line1\r\nLine2"));
    click(ControlName::BitBtn3);
    goToStep(6);
    paste(ControlName::LabeledEdit3, QStringLiteral("Ann\nSmith"));
    typeText(ControlName::LabeledEdit4, QStringLiteral("e@x"));
    click(ControlName::BitBtn11);

    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("Line1 Line2\r\n"));
    QCOMPARE(readFile(answerPath("authorreply-to.tmp")), QByteArray("Ann Smith\r\ne@x\r\n"));
}

// No length limit cuts an answer short: 100,000 characters arrive whole.
void TestAnswerSteps::longTitleStoredWhole()
{
    openFixturePageAt(2);
    // 99999 copies of U+0416 plus "!" make 100000 characters.
    const QString title = QString(99999, QChar(0x0416)) + QLatin1Char('!');
    paste(ControlName::LabeledEdit2, title);
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit2)->text().size(), 100000);
    click(ControlName::BitBtn3);

    // Each of the 99999 characters is written as one byte, followed by "!" and CR LF. This shows
    // the answer is converted to the code page and not cut short.
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray(99999, '\xC6') + "!\r\n");
}

// Two windows started on one answer folder: the first keeps its answers there, the second in
// a private folder that goes when it closes; neither reads or deletes the other's answers.
void TestAnswerSteps::twoCopiesKeepAnswersApart()
{
    writeFile(workPath("page.htm"), FixturePage);
    // The fixture's own window is dropped first. After that, the only windows using the answer
    // folder are the two built below.
    m_form.reset();
    auto first = std::make_unique<tovrell::AnswerFolder>(m_answerDir->path());
    // Two AnswerFolder objects are opened on the same path. The first gets the path itself with a
    // slash added. The second is made private, because the first already holds the folder.
    auto second = std::make_unique<tovrell::AnswerFolder>(m_answerDir->path());
    QCOMPARE(first->path(), m_answerDir->path() + QLatin1Char('/'));
    QVERIFY(second->isPrivate());
    const QString privateFolder = second->path();

    TForm1 firstWindow(*m_dialogs, tovrell::AnswerFiles(first->path()));
    auto secondWindow = std::make_unique<TForm1>(*m_dialogs, tovrell::AnswerFiles(second->path()));
    // Each window goes through step 1 with BitBtn2, then stores its own title with BitBtn3. Both
    // use the shared dialog fake.
    for (auto [window, title] : {std::pair{&firstWindow, QStringLiteral("first")},
                                 std::pair{secondWindow.get(), QStringLiteral("second")}}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->findChild<QLineEdit *>(ControlName::LabeledEdit1)->setText(workPath("page.htm"));
        QTest::mouseClick(window->findChild<QPushButton *>(ControlName::BitBtn2), Qt::LeftButton);
        window->findChild<QLineEdit *>(ControlName::LabeledEdit2)->setText(title);
        QTest::mouseClick(window->findChild<QPushButton *>(ControlName::BitBtn3), Qt::LeftButton);
    }
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("first\r\n"));
    QCOMPARE(readFile(privateFolder + "title.tmp"), QByteArray("second\r\n"));

    // Closing the second window and destroying its AnswerFolder removes the private folder. The
    // first window's title file stays where it is.
    QVERIFY(secondWindow->close());
    secondWindow.reset();
    second.reset();
    QVERIFY(!QFileInfo::exists(privateFolder));
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("first\r\n"));

    // Closing the first window removes its answer file, but the folder stays. Only after the
    // AnswerFolder is destroyed can a new one on the same path take the folder back instead of
    // going private.
    QVERIFY(firstWindow.close());
    QVERIFY(!QFile::exists(answerPath("title.tmp")));
    first.reset();
    QVERIFY(!tovrell::AnswerFolder(m_answerDir->path()).isPrivate()); // the lock was let go
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestAnswerSteps::writeFailureShowsErrorBoxAndStays_data()
{
    QTest::addColumn<bool>("replaceByFile");
    QTest::addColumn<QString>("error");

    // Each case gets its own error text. A removed folder gives "File not found." A file lying
    // where the folder was gives "Invalid filename."
    QTest::newRow("answer folder removed") << false << QStringLiteral("File not found.");
    QTest::newRow("answer folder made a file") << true << QStringLiteral("Invalid filename.");
}

void TestAnswerSteps::writeFailureShowsErrorBoxAndStays()
{
    QFETCH(bool, replaceByFile);
    QFETCH(QString, error);

    openFixturePageAt(2);
    // The answer folder is removed after the page is open, so the failure happens only when
    // BitBtn3 tries to write the title.
    QVERIFY(m_answerDir->remove());
    if (replaceByFile)
        writeFile(m_answerDir->path(), "not a folder");
    typeText(ControlName::LabeledEdit2, TitleAnswer);
    click(ControlName::BitBtn3);

    QCOMPARE(m_dialogs->errors, QStringList{error});
    QCOMPARE(visibleStep(), 2);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 2"));
    // The file that took the folder's place is removed here, so tearDown finds the path free
    // again.
    if (replaceByFile)
        QFile::remove(m_answerDir->path());
}

void TestAnswerSteps::characterOutsideCp1251ArrivesAsReference()
{
    openFixturePageAt(2);
    typeText(ControlName::LabeledEdit2, QStringLiteral("\u2713 Да"));
    click(ControlName::BitBtn3);

    // A character the code page cannot hold is written as a numeric character reference. The
    // Cyrillic letters are written as one byte each.
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("&#10003; \xC4\xE0\r\n"));
}

// The one byte the code page leaves undefined goes out, is shown back in the preview and is
// written into the page as that same byte.
void TestAnswerSteps::undefinedByteSurvivesPreview()
{
    openFixturePageAt(2);
    // setText is used instead of typing, because no key produces U+0098.
    control<QLineEdit>(ControlName::LabeledEdit2)->setText(QStringLiteral("a\u0098b"));
    click(ControlName::BitBtn3);
    // The literal is split in two because a hex escape would otherwise take the following "b" as
    // another hex digit and make "\x98b".
    QCOMPARE(readFile(answerPath("title.tmp")), QByteArray("a\x98"
                                                           "b\r\n"));
    // Step 11 shows a preview of the page. BitBtn19 applies it, and the page file is then checked
    // for the same single byte inside the TITLE tag.
    goToStep(11);
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo4)
                ->toPlainText()
                .contains(QStringLiteral("<TITLE>a\u0098b</TITLE>")));
    click(ControlName::BitBtn19);

    QVERIFY(readFile(workPath("page.htm"))
                .contains("<TITLE>a\x98"
                          "b</TITLE>\r\n"));
}

TEST_MAIN(TestAnswerSteps, Widgets)
#include "tst_answersteps.moc"
