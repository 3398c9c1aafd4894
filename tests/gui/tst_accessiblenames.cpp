// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says for each control: the name it reads through Qt's accessibility
// interface, which is the control's caption or the text the window shows beside it.
#include "FakeUserDialogs.h"
#include "TestMain.h"
#include "Unit1.h"
#include "Unit2.h"
#include "answers/AnswerFiles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tovrell::gui;

namespace {

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The controls a person types into, picks or presses, leaving out those the window hides
// for good (the head buffer) or until later (they are checked by name in the tables).
QList<QWidget *> inputControls(QWidget *window)
{
    QList<QWidget *> inputs;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const bool isInput =
            qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget) ||
            qobject_cast<QAbstractButton *>(widget) ||
            (qobject_cast<QLabel *>(widget) && widget->focusPolicy() != Qt::NoFocus);
        if (isInput && !widget->isHidden())
            inputs << widget;
    }
    return inputs;
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wizardControls_data();
    void wizardControls();
    void everyWizardInputIsNamed();
    void aboutControls_data();
    void aboutControls();
    void everyAboutInputIsNamed();
    void windowAndChoiceGroupsHaveTheirRoles_data();
    void windowAndChoiceGroupsHaveTheirRoles();

private:
    FakeUserDialogs m_dialogs;
    std::unique_ptr<QTemporaryDir> m_answerDir;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TAboutBox> m_about;
};

void TestAccessibleNames::init()
{
    m_answerDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_answerDir->isValid());
    m_form = std::make_unique<TForm1>(m_dialogs, tovrell::AnswerFiles(m_answerDir->path()));
    // Both windows build their controls as they are first shown, as a screen reader meets them:
    // the wizard its later steps once step 1 is on screen, the About window all of them.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_about = std::make_unique<TAboutBox>(m_dialogs);
    m_about->show();
}

void TestAccessibleNames::cleanup()
{
    m_about.reset();
    m_form.reset();
    m_answerDir.reset();
}

void TestAccessibleNames::wizardControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    // Fields named by the caption above them.
    QTest::newRow("path") << "LabeledEdit1"
                          << "Укажите путь к HTML-файлу";
    QTest::newRow("title") << "LabeledEdit2"
                           << "Укажите заголовок страницы";
    QTest::newRow("author") << "LabeledEdit3"
                            << "Укажите имя автора";
    QTest::newRow("e-mail") << "LabeledEdit4"
                            << "Укажите e-mail адрес автора";
    // Fields named by the texts beside them.
    QTest::newRow("description")
        << "Memo1"
        << "Введите описание вашей страницы (не рекомендуется использовать более 150-200 "
           "символов)";
    QTest::newRow("keywords") << "Memo2"
                              << "Укажите ключевые слова и фразы, разделяя их запятыми";
    QTest::newRow("refresh") << "Edit1"
                             << "Обновлять через секунд";
    QTest::newRow("preview") << "Memo4"
                             << "Предварительный просмотр";
    QTest::newRow("written page") << "PageView"
                                  << "Предварительный просмотр";
    // The picture-only Browse button by its hint.
    QTest::newRow("browse") << "SpeedButton1"
                            << "Обзор";
    // Buttons by their captions.
    QTest::newRow("create new") << "BitBtn1"
                                << "Создать новый HTML-файл";
    QTest::newRow("about") << "BitBtn22"
                           << "О программе";
    QTest::newRow("next") << "BitBtn2"
                          << "Далее";
    QTest::newRow("back") << "BitBtn4"
                          << "Назад";
    QTest::newRow("done") << "BitBtn17"
                          << "Готово";
    QTest::newRow("apply") << "BitBtn19"
                           << "Применить";
    QTest::newRow("finish") << "BitBtn21"
                            << "Всё";
    QTest::newRow("robots 1") << "RadioButton1"
                              << "Рзрешить индксацию и следование по ссылкам";
    QTest::newRow("robots 2") << "RadioButton2"
                              << "Разрешить индексацию, запретить следовать по ссылкам";
    QTest::newRow("robots 3") << "RadioButton3"
                              << "Запретить индексацию и следование по ссылкам";
    QTest::newRow("robots 4") << "RadioButton4"
                              << "Запретить индексацию, разрешить следовать по ссылкам";
    QTest::newRow("cache allowed") << "RadioButton5"
                                   << "Да, можно";
    QTest::newRow("cache forbidden") << "RadioButton6"
                                     << "Нет, нельзя";
}

void TestAccessibleNames::wizardControls()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(accessibleName(widget), name);
}

void TestAccessibleNames::everyWizardInputIsNamed()
{
    const QList<QWidget *> inputs = inputControls(m_form.get());
    QVERIFY(!inputs.isEmpty());
    for (QWidget *input : inputs)
        QVERIFY2(!accessibleName(input).trimmed().isEmpty(), qPrintable(input->objectName()));
}

void TestAccessibleNames::aboutControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("OK") << "OKButton"
                        << "OK";
    // The link is read as the address it shows, not as its markup.
    QTest::newRow("contact link") << "Comments"
                                  << "tovrell@example.com";
}

void TestAccessibleNames::aboutControls()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    auto *widget = m_about->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(accessibleName(widget), name);
}

void TestAccessibleNames::everyAboutInputIsNamed()
{
    const QList<QWidget *> inputs = inputControls(m_about.get());
    QVERIFY(!inputs.isEmpty());
    for (QWidget *input : inputs)
        QVERIFY2(!accessibleName(input).trimmed().isEmpty(), qPrintable(input->objectName()));
}

void TestAccessibleNames::windowAndChoiceGroupsHaveTheirRoles_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("question");
    QTest::newRow("robots") << "RadioButton3"
                            << "Выберите тип инструкций для роботов поисковых машин";
    QTest::newRow("caching") << "RadioButton5"
                             << "Укажите можно ли браузеру кэшировать Вашу страницу";
}

// The wizard presents itself as a window, and each step's radio buttons as a group that its
// question names.
void TestAccessibleNames::windowAndChoiceGroupsHaveTheirRoles()
{
    QFETCH(QString, radio);
    QFETCH(QString, question);

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);

    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(m_form->findChild<QWidget *>(radio));
    QVERIFY(button && button->parent());
    QCOMPARE(button->role(), QAccessible::RadioButton);
    QCOMPARE(button->parent()->role(), QAccessible::Grouping);
    QCOMPARE(button->parent()->text(QAccessible::Name), question);
}

TEST_MAIN(TestAccessibleNames, Widgets)
#include "tst_accessiblenames.moc"
