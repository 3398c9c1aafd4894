// SPDX-License-Identifier: GPL-3.0-or-later
// Undo through the one door that writes a page: Apply given a session keeps the page as it was,
// undoApply puts it back and says so, a page changed since is left alone with its copy named,
// and a copy a session left behind is put back by undoLeftApply.
#include "FileFixtures.h"
#include "MergeCases.h"
#include "TestMain.h"
#include "page/ApplyHead.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tovrell;
using namespace fixtures;
using mergecases::Head;

namespace {

using Outcome = PageWriteResult::Outcome;

const QByteArray Original = "<html><head><title>Old</title></head>\r\n<body>Text</body></html>";

} // namespace

class TestApplyUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void undoPutsTheAppliedPageBack_data();
    void undoPutsTheAppliedPageBack();
    void changedPageIsReportedWithItsCopy();
    void leftCopyIsPutBack();

private:
    QString page() const { return m_dir->filePath("page.htm"); }
    QString backups() const { return m_dir->filePath("backups"); }
    // Done's reading of the page, then the head written into it with the session.
    PageWriteResult apply(UndoSession &session) const
    {
        return writeHeadInto(describePage(page(), PageKind::Existing, PageExtent::Whole), Head,
                             &session);
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestApplyUndo::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    writeFile(page(), Original);
}

void TestApplyUndo::undoPutsTheAppliedPageBack_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("by a rename") << false;
    QTest::newRow("in place") << true;
}

void TestApplyUndo::undoPutsTheAppliedPageBack()
{
    QFETCH(bool, inPlace);
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(page()).constData(),
                        QFile::encodeName(page() + ".link").constData()),
                 0);
    UndoSession session(backups());
    QVERIFY(apply(session).succeeded());
    QVERIFY(readFile(page()) != Original);

    const std::vector<PageWriteResult> undone = undoApply(session);
    QCOMPARE(undone.size(), size_t(1));
    QCOMPARE(undone.front().outcome, Outcome::Written);
    QCOMPARE(QFileInfo(undone.front().path).canonicalFilePath(),
             QFileInfo(page()).canonicalFilePath());
    QCOMPARE(readFile(page()), Original);
    QVERIFY(session.records().isEmpty());
}

void TestApplyUndo::changedPageIsReportedWithItsCopy()
{
    UndoSession session(backups());
    QVERIFY(apply(session).succeeded());
    const QByteArray changed = readFile(page()) + "<!-- edited -->";
    writeFile(page(), changed);

    const std::vector<PageWriteResult> undone = undoApply(session);
    QCOMPARE(undone.size(), size_t(1));
    QCOMPARE(undone.front().outcome, Outcome::ChangedSinceApply);
    QCOMPARE(readFile(page()), changed);
    QCOMPARE(readFile(undone.front().backupPath), Original);
    QVERIFY(undone.front().message().contains(undone.front().backupPath));
    session.release();
}

void TestApplyUndo::leftCopyIsPutBack()
{
    {
        // A session that ends without letting its copy go, as a killed program's does.
        UndoSession session(backups());
        QVERIFY(apply(session).succeeded());
    }
    const QList<LeftUndoCopy> left = findLeftUndoCopies(backups());
    QCOMPARE(left.size(), 1);
    QCOMPARE(undoLeftApply(left.front()).outcome, Outcome::Written);
    QCOMPARE(readFile(page()), Original);
    QVERIFY(findLeftUndoCopies(backups()).isEmpty());
}

TEST_MAIN(TestApplyUndo, Core)
#include "tst_applyundo.moc"
