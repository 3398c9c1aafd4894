// SPDX-License-Identifier: GPL-3.0-or-later
// Step 1, driven as a person would: naming the page, Browse, Create new, Next and About.
#include "TestMain.h"
#include "WindowTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestChoosingThePage : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void nextRefusedWithoutFile_data();
    void nextRefusedWithoutFile();
    void browse_data();
    void browse();
    void createNewAppendsHtm_data();
    void createNewAppendsHtm();
    void createNewAsksBeforeEmptyingExistingHtm_data();
    void createNewAsksBeforeEmptyingExistingHtm();
    void createNewFailureShowsErrorBox();
    void createNewWaitsForThePageLock();
    void pagesGivenAreTakenOneAfterAnother();
    void missingPageGivenIsRefusedAsIfTyped();
    void aboutButtonShowsAboutWindowModally();
};

void TestChoosingThePage::nextRefusedWithoutFile_data()
{
    QTest::addColumn<QString>("typedPath");

    QTest::newRow("nothing chosen") << QString();
    QTest::newRow("missing file") << QStringLiteral("missing.htm");
    QTest::newRow("folder") << QStringLiteral(".");
    // "-" is a marker, not a path. It makes the test type a character and erase it, so the field
    // ends empty after having been edited.
    QTest::newRow("path typed then erased") << QStringLiteral("-");
}

void TestChoosingThePage::nextRefusedWithoutFile()
{
    QFETCH(QString, typedPath);

    if (typedPath == QLatin1String("-")) {
        typeText(ControlName::LabeledEdit1, QStringLiteral("x"));
        pressKey(ControlName::LabeledEdit1, Qt::Key_Backspace);
    } else if (!typedPath.isEmpty()) {
        // cleanPath turns the "." row into the work folder itself, which is a folder and not a
        // file.
        chooseTarget(QDir::cleanPath(workPath(typedPath)));
    }
    click(ControlName::BitBtn2);

    // Step 1 refuses with one beep and one message. The wizard stays on step 1 and keeps its
    // caption.
    QCOMPARE(m_dialogs->beeps, 1);
    QCOMPARE(m_dialogs->messages, QStringList{NoFileMessage});
    QCOMPARE(visibleStep(), 1);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
}

void TestChoosingThePage::browse_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("existing file") << QStringLiteral("page.htm") << true;
    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("name of no file") << QStringLiteral("missing.htm") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
}

// Browse after a Create new: an accepted file counts as an existing one; anything else changes
// nothing and reports nothing.
void TestChoosingThePage::browse()
{
    QFETCH(QString, chosen);
    QFETCH(bool, accepted);

    writeFile(workPath("page.htm"), FixturePage);
    QVERIFY(QDir(m_workDir->path()).mkdir("folder"));
    // Create new runs first with a queued save name, so the target is a new page before Browse is
    // tried.
    m_dialogs->nextSaveNames << workPath("new.htm");
    click(ControlName::BitBtn1);
    QCOMPARE(m_form->targetKind(), tovrell::PageKind::New);

    // An empty name in the queue plays the part of the person cancelling the open dialog.
    m_dialogs->nextOpenNames << (chosen.isEmpty() ? QString() : workPath(chosen));
    click(ControlName::SpeedButton1);

    QCOMPARE(m_dialogs->openFilters, QStringList{QStringLiteral("все-файлы (*)")});
    // The dialog starts in the folder of the path in the field.
    QCOMPARE(m_dialogs->openFolders, QStringList{QFileInfo(workPath("new.htm")).absolutePath()});
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    // Only an existing file replaces the field and the target. A cancel, a missing name or a
    // folder leaves the new page from Create new in place.
    const QString expected = accepted ? workPath(chosen) : workPath("new.htm");
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), expected);
    QCOMPARE(m_form->targetPath(), expected);
    QCOMPARE(m_form->targetKind(), accepted ? tovrell::PageKind::Existing : tovrell::PageKind::New);
}

void TestChoosingThePage::createNewAppendsHtm_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("created");

    // ".htm" is added only when the file name itself has no dot. A dot in a folder name, as in
    // "site.v2", does not count. A trailing dot counts as an extension, so "page." stays as it is.
    QTest::newRow("no extension") << QStringLiteral("page") << QStringLiteral("page.htm");
    QTest::newRow("dotted folder")
        << QStringLiteral("site.v2/page") << QStringLiteral("site.v2/page.htm");
    QTest::newRow("trailing dot") << QStringLiteral("page.") << QStringLiteral("page.");
    QTest::newRow("own extension") << QStringLiteral("page.html") << QStringLiteral("page.html");
    QTest::newRow("Cyrillic folder")
        << QStringLiteral("сайт/страница") << QStringLiteral("сайт/страница.htm");
}

void TestChoosingThePage::createNewAppendsHtm()
{
    QFETCH(QString, chosen);
    QFETCH(QString, created);

    QDir(m_workDir->path()).mkpath("site.v2");
    QDir(m_workDir->path()).mkpath("сайт");
    m_dialogs->nextSaveNames << workPath(chosen);
    click(ControlName::BitBtn1);

    QCOMPARE(m_dialogs->saveFilters, QStringList{QStringLiteral("все файлы (*)")});
    QVERIFY(m_dialogs->questions.isEmpty());
    // The chosen page is created as an empty file. It exists, so Next goes on to step 2.
    QCOMPARE(readFile(workPath(created)), QByteArray());
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), workPath(created));
    QCOMPARE(m_form->targetPath(), workPath(created));
    QCOMPARE(m_form->targetKind(), tovrell::PageKind::New);
    click(ControlName::BitBtn2);
    QCOMPARE(visibleStep(), 2);
}

void TestChoosingThePage::createNewAsksBeforeEmptyingExistingHtm_data()
{
    QTest::addColumn<bool>("answer");

    QTest::newRow("yes empties it") << true;
    QTest::newRow("no changes nothing") << false;
}

void TestChoosingThePage::createNewAsksBeforeEmptyingExistingHtm()
{
    QFETCH(bool, answer);

    writeFile(workPath("page.htm"), FixturePage);
    // The save name is given without ".htm". The name with ".htm" added points at an existing
    // file, and that is what triggers the question.
    m_dialogs->nextSaveNames << workPath("page");
    m_dialogs->nextAnswers << answer;
    click(ControlName::BitBtn1);

    QCOMPARE(m_dialogs->questions.size(), 1);
    QVERIFY(m_dialogs->questions.first().contains(workPath("page.htm")));
    // Answering yes empties the file and makes it the new target. Answering no leaves the file,
    // clears the field, sets the target to "none" and marks it as existing.
    QCOMPARE(readFile(workPath("page.htm")), answer ? QByteArray() : FixturePage);
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(),
             answer ? workPath("page.htm") : QString());
    QCOMPARE(m_form->targetPath(), answer ? workPath("page.htm") : QStringLiteral("none"));
    QCOMPARE(m_form->targetKind(), answer ? tovrell::PageKind::New : tovrell::PageKind::Existing);
}

// The name is taken, the file is not made: the error box shows, the field keeps its old text.
void TestChoosingThePage::createNewFailureShowsErrorBox()
{
    chooseTarget(QStringLiteral("old text"));
    m_dialogs->nextSaveNames << workPath("no-such-folder/page");
    click(ControlName::BitBtn1);

    QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("File not found.")});
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), QStringLiteral("old text"));
    // The target has already taken the new name with ".htm", although the field still shows the
    // old text. Next then refuses, because no such file exists.
    QCOMPARE(m_form->targetPath(), workPath("no-such-folder/page.htm"));
    click(ControlName::BitBtn2);
    QCOMPARE(m_dialogs->messages, QStringList{NoFileMessage});
    QCOMPARE(visibleStep(), 1);
}

// Create new empties a page only once another copy of the program has finished writing it: the
// page's lock is waited for, with the window answering and the working step on screen meanwhile.
void TestChoosingThePage::createNewWaitsForThePageLock()
{
    const QString page = workPath("page.htm");
    writeFile(page, FixturePage);
    // The raw descriptor with an exclusive flock acts as another copy of the program holding the
    // page while it writes.
    const int otherCopy = ::open(QFile::encodeName(page).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(otherCopy >= 0);
    QCOMPARE(::flock(otherCopy, LOCK_EX), 0);
    QByteArray whileLocked;
    int stepWhileLocked = 0;
    // After 300 ms the timer looks at the page and at the visible step while the lock is still
    // held, and then lets the lock go. This can only happen if the click keeps processing events
    // while it waits.
    QTimer::singleShot(300, [&] {
        whileLocked = readFile(page);
        stepWhileLocked = visibleStep();
        ::flock(otherCopy, LOCK_UN);
    });
    m_dialogs->nextSaveNames << page;

    click(ControlName::BitBtn1);
    ::close(otherCopy);

    QCOMPARE(whileLocked, FixturePage);
    // While the page was locked, the wizard showed step 10, its working step. Once the wait ended
    // it went back to step 1.
    QCOMPARE(stepWhileLocked, 10);
    QCOMPARE(visibleStep(), 1);
    QCOMPARE(readFile(page), QByteArray());
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), page);
    QCOMPARE(m_form->targetKind(), tovrell::PageKind::New);
    QVERIFY(m_dialogs->errors.isEmpty());
}

// Pages given on the command line are taken one after another: step 1 starts on the first as if
// typed, says which of how many it is, and each Finish moves on; the last leaves step 1 empty.
void TestChoosingThePage::pagesGivenAreTakenOneAfterAnother()
{
    const QStringList pages = {workPath("a.htm"), workPath("b.htm"), workPath("c.htm")};
    for (const QString &page : pages)
        writeFile(page, FixturePage);
    // Three existing pages are given at once. The count label numbers them "1 из 3" to "3 из 3".
    m_form->openPages(pages);
    auto *count = control<QLabel>(ControlName::Label26);
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(visibleStep(), 1);
        QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), pages[i]);
        QVERIFY(count->isVisible());
        QCOMPARE(count->text(), QStringLiteral("Страница %1 из 3").arg(i + 1));
        // For each page the test goes to the preview, applies it with BitBtn19, and then moves on
        // with Finish, which is BitBtn21.
        goToStep(11);
        click(ControlName::BitBtn19);
        // Applying writes the standard head followed by the kept part of the fixture page.
        QCOMPARE(readFile(pages[i]), StandardHead + FixtureKept);
        click(ControlName::BitBtn21);
    }
    QCOMPARE(visibleStep(), 1);
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), QString());
    QVERIFY(!count->isVisible());
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());
}

// A page given that is missing, or a folder, gets step 1's message, naming it, and is passed
// over: with none left, step 1 is empty.
void TestChoosingThePage::missingPageGivenIsRefusedAsIfTyped()
{
    QVERIFY(QDir(m_workDir->path()).mkdir("folder"));
    for (const QString &page : {workPath("missing.htm"), workPath("folder")}) {
        // The fake dialogs are cleared on each turn, so the message checked below belongs only to
        // the page given in that turn.
        m_dialogs->clear();
        m_form->openPages({page});
        QVERIFY(!control<QLabel>(ControlName::Label26)->isVisible()); // one page: no count
        click(ControlName::BitBtn2);
        // The usual step 1 message gets a paragraph added that names the skipped page.
        QCOMPARE(m_dialogs->messages,
                 QStringList{NoFileMessage + QStringLiteral("\n\nФайл %1 пропущен.").arg(page)});
        QCOMPARE(visibleStep(), 1);
        QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(), QString());
    }
}

void TestChoosingThePage::aboutButtonShowsAboutWindowModally()
{
    QDialog aboutBox;
    m_form->setAboutBox(&aboutBox);
    int shownModally = 0;
    for (int time = 0; time < 2; ++time) {
        // A zero-delay timer fires inside the dialog's own event loop. There it can see whether
        // the dialog is visible and modal, and it then accepts, so the click returns.
        QTimer::singleShot(0, &aboutBox, [&] {
            if (aboutBox.isVisible() && aboutBox.isModal())
                ++shownModally;
            aboutBox.accept();
        });
        // The About window is opened twice, which shows it can be shown again after it has been
        // closed.
        click(ControlName::BitBtn22);
    }
    QCOMPARE(shownModally, 2);
    QCOMPARE(visibleStep(), 1);
}

TEST_MAIN(TestChoosingThePage, Widgets)
#include "tst_choosingthepage.moc"
