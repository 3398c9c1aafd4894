// SPDX-License-Identifier: GPL-3.0-or-later
// The pages the wizard was started on, taken one after another until none is left.
#include "PageQueue.h"
#include "TestMain.h"

#include <QTest>

using namespace tovrell::gui;

class TestPageQueue : public QObject
{
    Q_OBJECT

private slots:
    void takenInTurn_data();
    void takenInTurn();
    void remainingTakenAtOnce();
};

void TestPageQueue::takenInTurn_data()
{
    QTest::addColumn<QStringList>("pages");

    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList{"/srv/site/index.html"};
    QTest::newRow("several") << QStringList{"/srv/a.html", "/srv/b.htm", "/srv/c.html"};
    QTest::newRow("the same page twice, and an empty one")
        << QStringList{"/srv/a.html", "", "/srv/a.html"};
}

void TestPageQueue::takenInTurn()
{
    QFETCH(QStringList, pages);

    PageQueue queue(pages);
    QCOMPARE(queue.pages(), pages);
    QCOMPARE(queue.count(), pages.size());
    QCOMPARE(queue.isEmpty(), pages.isEmpty());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(queue.index(), i);
        QCOMPARE(queue.current(), pages.at(i));
        QCOMPARE(queue.remaining(), pages.mid(i + 1));
        QCOMPARE(queue.advance(), i + 1 < pages.size());
    }
    // Used up: it stays so, with no current page, whatever is asked of it.
    for (int tries = 0; tries < 2; ++tries) {
        QCOMPARE(queue.index(), pages.size());
        QVERIFY(queue.current().isNull());
        QVERIFY(queue.remaining().isEmpty());
        QVERIFY(!queue.advance());
    }
    QCOMPARE(queue.pages(), pages);
}

// The pages after the current one taken all at once: the current one is the last, and the row is
// used up once it is done.
void TestPageQueue::remainingTakenAtOnce()
{
    PageQueue queue({"a", "b", "c", "d"});
    queue.advance();
    queue.takeRemaining();
    QCOMPARE(queue.current(), QStringLiteral("b"));
    QVERIFY(queue.remaining().isEmpty());
    QVERIFY(!queue.advance());
    QVERIFY(queue.current().isNull());
}

TEST_MAIN(TestPageQueue, Core)
#include "tst_pagequeue.moc"
