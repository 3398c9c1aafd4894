// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard window itself, driven as a person would: its frame, the places and texts of
// its controls, the tab order, walking it by keyboard alone, and closing it.
#include "TestMain.h"
#include "WindowTest.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>

class TestWizardWindow : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void windowFrame();
    void firstStepPaintedBeforeOtherStepsAreBuilt();
    void controlPlaces_data();
    void controlPlaces();
    void tabOrder_data();
    void tabOrder();
    void radioFocusChainFollowsNumbers();
    void keyboardAlone_data();
    void keyboardAlone();
    void enterInOneLineFieldPressesNext_data();
    void enterInOneLineFieldPressesNext();
    void heldEnterInFieldMovesOnce();
    void ctrlOBrowsesOnStepOne();
    void closeDeletesAnswerFiles();
    void windowGrows_data();
    void windowGrows();
    void previewInFixedPitch();
};

void TestWizardWindow::windowGrows_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("grows");  // a control that grows with the window, or ""
    QTest::addColumn<QString>("button"); // a button that keeps to the bottom right corner
    QTest::addColumn<bool>("tall");      // `grows` grows tall as well as wide

    QTest::newRow("step 1") << 1 << "LabeledEdit1"
                            << "BitBtn2" << false;
    QTest::newRow("step 3") << 3 << "Memo1"
                            << "BitBtn5" << true;
    QTest::newRow("step 4") << 4 << "Memo2"
                            << "BitBtn7" << true;
    QTest::newRow("step 5") << 5 << ""
                            << "BitBtn9" << false;
    QTest::newRow("step 6") << 6 << "LabeledEdit4"
                            << "BitBtn11" << false;
    QTest::newRow("step 9") << 9 << "ChangesArea"
                            << "BitBtn17" << true;
    QTest::newRow("step 11") << 11 << "Memo4"
                             << "BitBtn19" << true;
}

// The window grows from its design size, as when maximized on a 1366 x 768 screen: every
// control of the step stays on screen and in place relative to its corner, the memos, the
// report's list and the preview grow, and back at the design size all is as designed.
void TestWizardWindow::windowGrows()
{
    QFETCH(int, step);
    QFETCH(QString, grows);
    QFETCH(QString, button);
    QFETCH(bool, tall);

    openFixturePageAt(step);
    auto *panel = control<QWidget>(QStringLiteral("Panel%1").arg(step));
    const auto *next = control<QWidget>(button);
    const QRect buttonBefore = next->geometry();
    const QSize growsBefore = grows.isEmpty() ? QSize() : control<QWidget>(grows)->size();

    m_form->resize(1366, 740);
    QTRY_COMPARE(m_form->size(), QSize(1366, 740));
    QCOMPARE(panel->size(), QSize(1366, 740));
    QCOMPARE(next->geometry(), buttonBefore.translated(1366 - 537, 740 - 242));
    if (!grows.isEmpty())
        QCOMPARE(control<QWidget>(grows)->size(),
                 growsBefore + QSize(1366 - 537, tall ? 740 - 242 : 0));
    for (const QWidget *child : panel->findChildren<QWidget *>()) {
        if (child->isVisible())
            QVERIFY2(panel->rect().contains(child->geometry()),
                     qPrintable(child->objectName() + QStringLiteral(" is off the step")));
    }

    m_form->resize(537, 242);
    QTRY_COMPARE(m_form->size(), QSize(537, 242));
    QCOMPARE(next->geometry(), buttonBefore);
}

namespace {

// The widths `i`, `M` and `Ж` take as a control draws them in `font`: all one in a fixed-pitch
// font (whatever the font says of itself: Noto Sans Mono says it is not one).
QList<qreal> letterWidths(const QFont &font)
{
    const QFontMetricsF metrics(font);
    QList<qreal> widths;
    for (const QString &letter : {QStringLiteral("i"), QStringLiteral("M"), QStringLiteral("Ж")})
        widths.append(metrics.horizontalAdvance(letter));
    return widths;
}

bool oneWidth(const QList<qreal> &widths)
{
    return std::all_of(widths.begin(), widths.end(),
                       [&widths](qreal width) { return width == widths.first(); });
}

bool hasFixedPitchFont()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Cyrillic);
    return std::any_of(families.begin(), families.end(), [](const QString &family) {
        QFont font(family);
        font.setPixelSize(13);
        return oneWidth(letterWidths(font));
    });
}

} // namespace

// The preview shows markup in a fixed-pitch font: its letters are one width, whichever font the
// system picks. The fields keep the window's.
void TestWizardWindow::previewInFixedPitch()
{
    if (!hasFixedPitchFont())
        QSKIP("No fixed-pitch font with Cyrillic letters is installed");
    openFixturePageAt(11);
    for (const QString &name : {ControlName::Memo4, ControlName::PageView}) {
        const QList<qreal> widths = letterWidths(control<QWidget>(name)->font());
        const QString drawn = QStringLiteral("%1 draws i, M and Ж %2, %3 and %4 wide");
        QVERIFY2(oneWidth(widths),
                 qPrintable(drawn.arg(name).arg(widths[0]).arg(widths[1]).arg(widths[2])));
    }
    QVERIFY(!oneWidth(letterWidths(control<QWidget>(ControlName::Memo1)->font())));
}

void TestWizardWindow::windowFrame()
{
    QCOMPARE(m_form->objectName(), ControlName::Form1);
    QCOMPARE(m_form->size(), QSize(537, 242));
    QCOMPARE(m_form->minimumSize(), QSize(537, 242)); // the smallest, and the first
    QVERIFY(m_form->maximumSize().width() > 2000 && m_form->maximumSize().height() > 2000);
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_form->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(m_form->font().pixelSize(), 13);
    QVERIFY(m_form->font().bold());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tovrell 1.0 - Step 1"));
    QCOMPARE(visibleStep(), 1);
    for (int step = 1; step <= 11; ++step)
        QCOMPARE(control<QWidget>(QStringLiteral("Panel%1").arg(step))->geometry(),
                 QRect(0, 0, 537, 242));
    QVERIFY(control<QRadioButton>(ControlName::RadioButton1)->autoExclusive());
    for (int number = 1; number <= 6; ++number)
        QVERIFY(!control<QRadioButton>(QStringLiteral("RadioButton%1").arg(number))->isChecked());
    QCOMPARE(control<QToolButton>(ControlName::SpeedButton1)->toolTip(),
             QStringLiteral("Обзор (Ctrl+O)"));
    QVERIFY(control<QPlainTextEdit>(ControlName::Memo3)->isHidden());
    QVERIFY(control<QPushButton>(ControlName::BitBtn21)->isHidden());
}

namespace {

// How often a widget had been painted when its window first gained a widget.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget *painted, QWidget *window)
    {
        painted->installEventFilter(this);
        window->installEventFilter(this);
    }
    int paints = 0;
    int paintsWhenWidgetAdded = -1; // -1: none added

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::ChildAdded && paintsWhenWidgetAdded < 0 &&
            static_cast<QChildEvent *>(event)->child()->isWidgetType())
            paintsWhenWidgetAdded = paints;
        return false;
    }
};

} // namespace

// Start-up builds step 1 alone; the other steps follow once it has been painted on screen, and
// the window says so once (the search for interrupted writes at start waits for that).
void TestWizardWindow::firstStepPaintedBeforeOtherStepsAreBuilt()
{
    m_form.reset();
    TForm1 form(*m_dialogs, tovrell::AnswerFiles(m_answerDir->path()));
    QVERIFY(!form.findChild<QWidget *>(QStringLiteral("Panel2")));
    FirstFrameWatch watch(form.findChild<QLabel *>(ControlName::Label1), &form);
    bool builtWhenShown = false;
    QSignalSpy shown(&form, &TForm1::firstStepShown);
    connect(&form, &TForm1::firstStepShown, this, [&] {
        builtWhenShown = form.findChild<QWidget *>(QStringLiteral("Panel11")) != nullptr;
    });

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(shown.count(), 1);
    QVERIFY(watch.paintsWhenWidgetAdded > 0);
    QVERIFY(builtWhenShown);
    QCOMPARE(form.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^Panel\\d+$"))).size(),
             11);
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(shown.count(), 1);
}

void TestWizardWindow::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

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
    row("LabeledEdit1EditLabel", {136, 40, -1, -1}, QStringLiteral("Укажите путь к HTML-файлу"));
}

// Places and texts; a width of -1 stands for a control sized to its text, which must then
// show its text whole.
void TestWizardWindow::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    auto *widget = control<QWidget>(name);
    const QPoint onStep = widget->mapTo(m_form.get(), QPoint(0, 0)); // the steps fill the window
    QCOMPARE(onStep, place.topLeft());
    if (place.width() > 0)
        QCOMPARE(widget->size(), place.size());
    else
        QVERIFY(widget->width() >= widget->sizeHint().width());
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QCOMPARE(button->text(), text);
        if (!qobject_cast<QRadioButton *>(widget)) {
            QCOMPARE(button->iconSize(), QSize(16, 16));
            QVERIFY(!button->icon().isNull());
        }
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (text.isEmpty())
            QVERIFY(!label->pixmap().isNull());
        else
            QCOMPARE(label->text(), text);
    }
    QVERIFY(onStep.x() + widget->width() <= 537);
}

void TestWizardWindow::tabOrder_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("step 1") << 1 << QStringList{"LabeledEdit1", "BitBtn1", "BitBtn2", "BitBtn22"};
    QTest::newRow("step 3") << 3 << QStringList{"Memo1", "BitBtn5", "BitBtn6"};
    QTest::newRow("step 4: buttons before the memo")
        << 4 << QStringList{"BitBtn7", "BitBtn8", "Memo2"};
    // A radio group is one Tab stop; the arrow keys move inside it.
    QTest::newRow("step 5") << 5 << QStringList{"RadioButton1", "BitBtn9", "BitBtn10"};
    QTest::newRow("step 6") << 6
                            << QStringList{"LabeledEdit3", "LabeledEdit4", "BitBtn11", "BitBtn12"};
    QTest::newRow("step 8") << 8 << QStringList{"RadioButton5", "BitBtn15", "BitBtn16"};
}

void TestWizardWindow::tabOrder()
{
    QFETCH(int, step);
    QFETCH(QStringList, order);

    openFixturePageAt(step);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    control<QWidget>(order.first())->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
}

// On step 5 the focus chain follows the numbers, not the places on screen.
void TestWizardWindow::radioFocusChainFollowsNumbers()
{
    QStringList chain;
    for (QWidget *widget = control<QWidget>(ControlName::RadioButton1);
         widget->objectName() != QLatin1String("BitBtn9"); widget = widget->nextInFocusChain()) {
        if (qobject_cast<QRadioButton *>(widget))
            chain << widget->objectName();
    }
    QCOMPARE(chain, (QStringList{"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"}));
    QVERIFY(control<QWidget>(ControlName::RadioButton4)->y() <
            control<QWidget>(ControlName::RadioButton3)->y());
}

// Each step hands the focus to its first control, and Enter presses the focused button, so
// the wizard can be walked without a mouse.
void TestWizardWindow::keyboardAlone_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("tabsToNext");
    QTest::addColumn<QString>("firstControlAfter");

    QTest::newRow("step 1") << 1 << "BitBtn2" << 2 << "LabeledEdit2";
    QTest::newRow("step 2") << 2 << "BitBtn3" << 1 << "Memo1";
    QTest::newRow("step 3") << 3 << "BitBtn5" << 1 << "Memo2";
    QTest::newRow("step 4") << 4 << "BitBtn7" << 1 << "RadioButton1";
}

void TestWizardWindow::keyboardAlone()
{
    QFETCH(int, step);
    QFETCH(QString, next);
    QFETCH(int, tabsToNext);
    QFETCH(QString, firstControlAfter);

    openFixturePageAt(step);
    if (step == 1)
        control<QWidget>(ControlName::LabeledEdit1)->setFocus();

    for (int i = 0; i < tabsToNext; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(next));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    waitForPageWork();

    QCOMPARE(visibleStep(), step + 1);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(firstControlAfter));
}

void TestWizardWindow::enterInOneLineFieldPressesNext_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("field");

    QTest::newRow("step 1, the path") << 1 << "LabeledEdit1";
    QTest::newRow("step 2, the title") << 2 << "LabeledEdit2";
    QTest::newRow("step 6, the author") << 6 << "LabeledEdit3";
    QTest::newRow("step 6, the e-mail") << 6 << "LabeledEdit4";
    QTest::newRow("step 7, the delay") << 7 << "Edit1";
}

// Enter in a one-line field presses its step's Next, as a default button does.
void TestWizardWindow::enterInOneLineFieldPressesNext()
{
    QFETCH(int, step);
    QFETCH(QString, field);

    openFixturePageAt(step);
    control<QWidget>(field)->setFocus();
    QTest::keyClick(control<QWidget>(field), Qt::Key_Return);
    waitForPageWork();

    QCOMPARE(visibleStep(), step + 1);
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
}

// A held Enter in a field presses Next once: its repeats press nothing.
void TestWizardWindow::heldEnterInFieldMovesOnce()
{
    openFixturePageAt(2);
    auto *title = control<QWidget>(ControlName::LabeledEdit2);
    title->setFocus();
    QTest::keyPress(title, Qt::Key_Return);
    for (int repeat = 0; repeat < 10; ++repeat) {
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        true);
        QApplication::sendEvent(QApplication::focusWidget(), &again);
    }
    QCOMPARE(visibleStep(), 3);
}

// Ctrl+O opens the file dialog Browse opens, on step 1 only.
void TestWizardWindow::ctrlOBrowsesOnStepOne()
{
    writeFile(workPath("page.htm"), FixturePage);
    m_dialogs->nextOpenNames << workPath("page.htm");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);

    QCOMPARE(m_dialogs->openFilters.size(), 1);
    QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit1)->text(),
             QDir::toNativeSeparators(workPath("page.htm")));

    goToStep(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_dialogs->openFilters.size(), 1);
}

void TestWizardWindow::closeDeletesAnswerFiles()
{
    openFixturePageAt(9);
    writeFile(answerPath("other.txt"), "kept");
    m_dialogs->clear();

    QVERIFY(m_form->close());

    for (const QString &name : AnswerFileNames)
        QVERIFY2(!QFile::exists(answerPath(name)), qPrintable(name));
    QVERIFY(QFile::exists(answerPath("other.txt")));
    QVERIFY(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty());
    QVERIFY(m_dialogs->questions.isEmpty());
}

TEST_MAIN(TestWizardWindow, Widgets)
#include "tst_wizardwindow.moc"
