// SPDX-License-Identifier: GPL-3.0-or-later
// The real file dialogs, answered from inside their running exec().
#include "QtUserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovrell::gui;

class TestQtUserDialogs : public QObject
{
    Q_OBJECT

private slots:
    void openDialogTakesNameOfNoFile();
};

// Browse lets the user type the name of a file that does not exist; the dialog hands it back
// rather than refusing it.
void TestQtUserDialogs::openDialogTakesNameOfNoFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("missing.htm"));
    QtUserDialogs dialogs(QStringLiteral("Tovrell 1.0"));

    bool answered = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("все файлы (*)")});
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameField);
        nameField->setText(missing);
        QTest::keyClick(nameField, Qt::Key_Return);
        answered = true;
    });
    // Closes whatever modal window is left, should the dialog refuse the name, so the test
    // cannot hang.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(3000);
    const QString chosen = dialogs.openFileName(nullptr, QStringLiteral("все файлы (*)"), QString());

    QVERIFY(answered);
    QCOMPARE(chosen, missing);
}

QTEST_MAIN(TestQtUserDialogs)
#include "tst_qtuserdialogs.moc"
