// SPDX-License-Identifier: GPL-3.0-or-later
// The real file dialogs, answered from inside their running exec(), and Qt's own texts in them.
#include "QtUserDialogs.h"
#include "ToolkitTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tovrell::gui;

class TestQtUserDialogs : public QObject
{
    Q_OBJECT

private slots:
    void openDialogTakesNameOfNoFile();
    void toolkitSpeaksRussian();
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
    const QString chosen =
        dialogs.openFileName(nullptr, QStringLiteral("все файлы (*)"), QString());

    QVERIFY(answered);
    QCOMPARE(chosen, missing);
}

// Qt's own texts speak Russian though the locale is C: the Browse dialog's title and buttons, and
// a field's context menu.
void TestQtUserDialogs::toolkitSpeaksRussian()
{
    QVERIFY(tovrell::gui::installToolkitTranslations(*qApp));
    QtUserDialogs dialogs(QStringLiteral("Tovrell 1.0"));
    QString title;
    QStringList buttons;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->text().isEmpty())
                buttons << button->text().remove(QLatin1Char('&'));
        }
        dialog->reject();
    });
    dialogs.openFileName(nullptr, QStringLiteral("все-файлы (*)"), QString());
    QCOMPARE(title, QStringLiteral("Открыть"));
    QVERIFY2(buttons.contains(QStringLiteral("Открыть")) &&
                 buttons.contains(QStringLiteral("Отмена")),
             qPrintable(buttons.join(QLatin1Char('|'))));

    QLineEdit field;
    field.setText(QStringLiteral("x"));
    field.selectAll();
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList actions;
    for (const QAction *action : menu->actions())
        actions << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(actions.contains(QStringLiteral("Копировать")), qPrintable(actions.join('|')));
}

// The locale is C, as on a machine set up with no language: Qt's texts must not follow it.
int main(int argc, char *argv[])
{
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    qputenv("LANGUAGE", "");
    QApplication application(argc, argv);
    TestQtUserDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qtuserdialogs.moc"
