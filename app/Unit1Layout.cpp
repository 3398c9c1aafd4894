// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard window's steps and controls: places, sizes, texts and tab order.
#include "ControlNames.h"
#include "Pictures.h"
#include "Unit1.h"
#include "Version.h"
#include "batch/RemainingPagesStep.h"
#include "controls/ChoiceGroup.h"
#include "controls/LongLineMemo.h"
#include "controls/OneLineField.h"
#include "controls/StepInputGuard.h"
#include "pageview/PageView.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovrell::gui {

namespace {

// The size of every Next and Back button, and of Finish on step 9 and All on step 11. With Next at
// 440 and Back at 360, Back ends at 435, which leaves a 5-pixel gap before Next.
const QSize StepButtonSize(75, 25);
// The picture is always asked for at this size, whatever its frame. A 121-wide frame shows all of
// it, while 113 and 105 cut 7 and 15 columns off its right side. The 225-tall frames hide its last
// row.
const QSize SidePictureSize(120, 226); // the side pictures' design size

// Each step is a full-size child of the window at its origin, named PanelN. Only step 1's panel
// starts visible, so steps built later stay hidden until a step switch shows them.
QWidget *makePanel(QWidget *window, int step)
{
    auto *panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("Panel%1").arg(step));
    panel->setGeometry(QRect(QPoint(0, 0), TForm1::DesignSize));
    panel->setVisible(step == 1);
    return panel;
}

// The label is placed by its top-left corner and sized to its text in the font it inherits.
QLabel *makeLabel(QWidget *panel, const QString &name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, panel);
    label->setObjectName(name);
    label->move(left, top);
    // The width this gives is what makeHeading centres and what step 7 uses to right-align its
    // caption to the field. It must therefore be taken after the text is set.
    label->adjustSize();
    return label;
}

// A heading centred over the step's right-hand part, from `left` to the window's right edge.
QLabel *makeHeading(QWidget *panel, const QString &name, const QString &text, int left)
{
    // For example, were the design 545 wide, a 250-wide heading from left 136 would have an area
    // of 401 pixels. It would then sit at 136 + (401 − 250) / 2 = 211. A heading wider than its
    // area stays at `left` rather than moving left of it.
    QLabel *heading = makeLabel(panel, name, text, left, 8);
    const int areaWidth = TForm1::DesignSize.width() - 8 - left;
    heading->move(left + qMax(0, (areaWidth - heading->width()) / 2), 8);
    return heading;
}

// The side picture at its design size inside a frame that may be narrower: the right edge of
// the picture is cut off, never squashed.
QLabel *makeSidePicture(QWidget *panel, const QString &name, const QString &picture,
                        const QRect &frame)
{
    auto *image = new QLabel(panel);
    image->setObjectName(name);
    image->setGeometry(frame);
    // The top-left alignment and the fixed frame are what clip the larger pixmap on the right and
    // bottom instead of scaling it.
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The panel's pixel ratio is passed so the picture can be made for the screen it is drawn on.
    image->setPixmap(Pictures::picture(picture, SidePictureSize, panel->devicePixelRatioF()));
    return image;
}

QPushButton *makeBitBtn(QWidget *panel, const QString &name, const QString &text,
                        const QString &glyph, const QRect &place)
{
    // Each such button carries a 16-pixel glyph beside its text.
    auto *button = new QPushButton(Pictures::glyph(glyph), text, panel);
    button->setObjectName(name);
    button->setIconSize(QSize(16, 16));
    button->setAutoDefault(true); // Enter presses the button that has the focus
    button->setGeometry(place);
    return button;
}

// Next always stands at x 440. Its top is 200 on the answer steps, and step 9 passes 208.
QPushButton *makeNextButton(QWidget *panel, const QString &name, int top = 200)
{
    return makeBitBtn(panel, name, QStringLiteral("Далее"), QStringLiteral("arrow-right"),
                      QRect(QPoint(440, top), StepButtonSize));
}

// Back stands 80 pixels left of Next at x 360, with the same top rule.
QPushButton *makeBackButton(QWidget *panel, const QString &name, int top = 200)
{
    return makeBitBtn(panel, name, QStringLiteral("Назад"), QStringLiteral("arrow-left"),
                      QRect(QPoint(360, top), StepButtonSize));
}

// A single-line edit with its caption label directly above it.
QLineEdit *makeLabeledEdit(QWidget *panel, const QString &name, const QString &caption,
                           const QRect &place)
{
    // The caption goes 16 pixels above the field at its left edge, under a name that
    // ControlName::captionOf derives from the field's name.
    makeLabel(panel, ControlName::captionOf(name), caption, place.left(), place.top() - 16);
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(name);
    // The caption label is not tied to the field, so the field is given the caption as its
    // accessible name for screen readers.
    edit->setAccessibleName(caption);
    edit->setGeometry(place);
    keepOnOneLine(edit);
    return edit;
}

LongLineMemo *makeMemo(QWidget *panel, const QString &name, const QRect &place)
{
    auto *memo = new LongLineMemo(panel);
    memo->setObjectName(name);
    memo->setGeometry(place);
    // Text wraps at the memo's width, so it never needs a horizontal scroll bar.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The vertical bar always shows, so the width used for wrapping does not change as text grows
    // past the view.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of typing a tab, so the memos can sit in setTabOrders' chain.
    memo->setTabChangesFocus(true);
    return memo;
}

// Radio buttons start unselected; those on one step form one group.
QRadioButton *makeRadio(QWidget *panel, const QString &name, const QString &text, int left, int top)
{
    auto *radio = new QRadioButton(text, panel);
    radio->setObjectName(name);
    radio->move(left, top);
    // The height is fixed at 17 and the width follows the text. Callers stack the buttons 24
    // pixels apart inside their ChoiceGroup, whose coordinates they use.
    radio->resize(radio->sizeHint().width(), 17);
    return radio;
}

// The answer steps share the globe picture at 8, 8 and 225 tall. Steps 2 to 4 pass a width of 121,
// and steps 5 to 8 pass 105 to make room for content starting at 120.
QLabel *makeAnswerStepPicture(QWidget *panel, int step, int frameWidth)
{
    return makeSidePicture(panel, QStringLiteral("Image%1").arg(step),
                           QStringLiteral("globe-pages"), QRect(8, 8, frameWidth, 225));
}

} // namespace

// The window: its caption, the buttons of its frame, the wizard's font, and the design's size, the
// smallest and the first (the memos and the preview grow with the window), in the middle of the
// screen.
void TForm1::setUpWindow()
{
    setObjectName(ControlName::Form1);
    setWindowTitle(QString::fromLatin1(tovrell::ProductTitle));
    // CustomizeWindowHint makes the listed hints the only frame buttons, so the title bar gets
    // exactly the system menu, minimize, maximize and close.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Children inherit this bold 13-pixel font. Memo4 and the page view set their own fixed-pitch
    // font later.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // The window can't shrink below the design, so anchors only ever grow or shift controls from
    // their design places.
    setMinimumSize(DesignSize);
    resize(DesignSize);
    // Centre minus centre puts the window mid-screen. For a 1920×1080 screen and a 500×250 window,
    // (959, 539) − (249, 124) = (710, 415). Without a primary screen the window stays where the
    // system puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TForm1::createFirstStep()
{
    // Step 1's panel must be in the list before createStep1 reads m_panels[0]. Its single entry is
    // also what setVisible tests before waiting for the first frame.
    m_panels << makePanel(this, 1);
    createStep1();
    // With one panel, this orders only step 1's four controls, since the later pointers are not
    // yet set.
    setTabOrders();
    SpeedButton1->setAccessibleName(QStringLiteral("Обзор")); // the Browse button's hint
    // The guard is made here once; createLaterSteps later hands it the other panels.
    m_inputGuard = new StepInputGuard(this);
    m_inputGuard->watch(m_panels[0]);
    anchorStep1();
}

// As the window grows, the path field and Create new grow wide, Browse keeps to the field's end
// and the buttons keep to the bottom right corner.
void TForm1::anchorStep1()
{
    using A = ControlAnchors;
    // The panel itself grows with the window so its anchored children have room to move into.
    m_anchors.anchor(m_panels[0], A::GrowsWide | A::GrowsTall);
    m_anchors.anchor(LabeledEdit1, A::GrowsWide);
    // Browse only moves right, so it keeps its 7-pixel gap after the path field's end as the field
    // grows wide.
    m_anchors.anchor(SpeedButton1, A::MovesRight);
    m_anchors.anchor(BitBtn1, A::GrowsWide);
    for (QWidget *button : {BitBtn22, BitBtn2})
        m_anchors.anchor(button, A::MovesRight | A::MovesDown);
}

// Every step's buttons keep to the bottom right corner; the one-line fields grow wide, the memos,
// the report's list and the preview grow with the window, the description's counter stays under
// its memo.
void TForm1::anchorLaterSteps()
{
    using A = ControlAnchors;
    // This takes every panel but step 1's, including the remaining-pages step that
    // createFinalSteps appended.
    for (QWidget *panel : m_panels.mid(1))
        m_anchors.anchor(panel, A::GrowsWide | A::GrowsTall);
    for (QWidget *button : {BitBtn3,  BitBtn4,  BitBtn5,  BitBtn6,  BitBtn7,  BitBtn8,     BitBtn9,
                            BitBtn10, BitBtn11, BitBtn12, BitBtn13, BitBtn14, BitBtn15,    BitBtn16,
                            BitBtn17, BitBtn18, BitBtn19, BitBtn20, BitBtn21, m_undoButton})
        m_anchors.anchor(button, A::MovesRight | A::MovesDown);
    for (QWidget *field : {LabeledEdit2, LabeledEdit3, LabeledEdit4})
        m_anchors.anchor(field, A::GrowsWide);
    // The static_casts give the braced list one element type, since the memos, column and preview
    // are of different classes.
    for (QWidget *grows :
         {static_cast<QWidget *>(Memo1), static_cast<QWidget *>(Memo2), m_changesColumn,
          static_cast<QWidget *>(Memo4), static_cast<QWidget *>(m_pageView)})
        m_anchors.anchor(grows, A::GrowsWide | A::GrowsTall);
    // The counter only moves down, so it stays under Memo1 as the memo grows tall and keeps its
    // left edge.
    m_anchors.anchor(Label6, A::MovesDown);
}

void TForm1::createLaterSteps()
{
    // A second call does nothing: more than one panel means the later steps already exist.
    if (m_panels.size() > 1)
        return;
    // This adds steps 2 to 11 at indexes 1 to 10. The remaining-pages step follows at index 11.
    for (int step = 2; step <= 11; ++step)
        m_panels << makePanel(this, step);
    createAnswerSteps();
    createFinalSteps();
    // Now that the later pointers are set, the whole chain is ordered, with step 1's part redone.
    setTabOrders();
    // Each robots radio is paired with two flags that match its text: indexing first, then
    // following links. So RadioButton4, third on screen, is {false, true}.
    m_steps = std::make_unique<AnswerSteps>(AnswerSteps::Controls{
        LabeledEdit2,
        Memo1,
        Memo2,
        {{RadioButton1, {true, true}},
         {RadioButton2, {true, false}},
         {RadioButton4, {false, true}},
         {RadioButton3, {false, false}}},
        LabeledEdit3,
        LabeledEdit4,
        Edit1,
        RadioButton5,
        RadioButton6,
    });
    // The pass is built on *m_steps, so the steps have to be made first.
    m_pass = std::make_unique<AnswerPass>(*m_steps);

    // What a screen reader calls the inputs that have no caption of their own: the texts the
    // page shows beside them, and a name for the preview.
    Memo1->setAccessibleName(QStringLiteral(
        "Введите описание вашей страницы (не рекомендуется использовать более 150-200 символов)"));
    Memo2->setAccessibleName(
        QStringLiteral("Укажите ключевые слова и фразы, разделяя их запятыми"));
    Edit1->setAccessibleName(QStringLiteral("Обновлять через секунд"));
    Memo4->setAccessibleName(QStringLiteral("Предварительный просмотр"));
    m_pageView->setAccessibleName(Memo4->accessibleName()); // it stands in Memo4's place
    // The later panels are watched only now that they exist; step 1's was watched in
    // createFirstStep.
    for (QWidget *panel : m_panels.mid(1))
        m_inputGuard->watch(panel);
    m_inputGuard->watchWrites(BitBtn19);
    // Anchors and handlers come last, once every control, including m_remaining, exists to be
    // anchored or connected.
    anchorLaterSteps();
    connectLaterHandlers();
}

void TForm1::createStep1()
{
    QWidget *panel = m_panels[0];
    // Step 1's picture frame is 121 wide, as on steps 2 to 4.
    makeSidePicture(panel, ControlName::Image1, QStringLiteral("globe-folders"),
                    QRect(8, 8, 121, 225));
    makeLabel(panel, ControlName::Label1, QStringLiteral("Шаг 1 - Выбор HTML-файла"), 178, 8);
    // The field spans x 136 to 497, and Browse follows at 504.
    LabeledEdit1 =
        makeLabeledEdit(panel, ControlName::LabeledEdit1,
                        QStringLiteral("Укажите путь к HTML-файлу"), QRect(136, 56, 361, 24));

    SpeedButton1 = new QToolButton(panel);
    SpeedButton1->setObjectName(ControlName::SpeedButton1);
    SpeedButton1->setGeometry(504, 56, 23, 22);
    SpeedButton1->setIcon(Pictures::glyph(QStringLiteral("folder-open")));
    SpeedButton1->setIconSize(QSize(16, 16));
    SpeedButton1->setToolTip(QStringLiteral("Обзор (Ctrl+O)"));
    SpeedButton1->setAutoRaise(false);
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus

    // Create new spans the content width, from 136 to 529.
    BitBtn1 = makeBitBtn(panel, ControlName::BitBtn1, QStringLiteral("Создать новый HTML-файл"),
                         QStringLiteral("blank-page"), QRect(136, 88, 393, 25));
    // About sits left of Next, from 312 to 427, sharing Next's row.
    BitBtn22 = makeBitBtn(panel, ControlName::BitBtn22, QStringLiteral("О программе"),
                          QStringLiteral("window-flag"), QRect(312, 200, 115, 25));
    BitBtn2 = makeNextButton(panel, ControlName::BitBtn2);
    // Which of the pages given the wizard is on, when it was started on several.
    Label26 = makeLabel(panel, ControlName::Label26, QString(), 136, 128);
    // The label starts empty and hidden, and it takes no room until shown.
    Label26->hide();
}

void TForm1::createAnswerSteps()
{
    QWidget *step2 = m_panels[1];
    makeAnswerStepPicture(step2, 2, 121);
    makeHeading(step2, ControlName::Label2, QStringLiteral("Шаг 2. Заголовок страницы"), 136);
    LabeledEdit2 =
        makeLabeledEdit(step2, ControlName::LabeledEdit2,
                        QStringLiteral("Укажите заголовок страницы"), QRect(136, 72, 385, 24));
    BitBtn3 = makeNextButton(step2, ControlName::BitBtn3);
    BitBtn4 = makeBackButton(step2, ControlName::BitBtn4);

    QWidget *step3 = m_panels[2];
    // Headings on steps 2 to 4 centre over the part from 136 rightward.
    makeAnswerStepPicture(step3, 3, 121);
    makeHeading(step3, ControlName::Label3, QStringLiteral("Шаг 3. Создание META-тэга desription"),
                136);
    // The question is split over two labels 16 pixels apart, at 40 and 56, above the memo at 80.
    makeLabel(step3, ControlName::Label4,
              QStringLiteral("Введите описание вашей страницы (не рекомендуется "), 136, 40);
    makeLabel(step3, ControlName::Label5, QStringLiteral("использовать более 150-200 символов)"),
              136, 56);
    Memo1 = makeMemo(step3, ControlName::Memo1, QRect(136, 80, 393, 113));
    // The counter sits at 200, level with the step's buttons and under the memo's bottom at 193.
    Label6 =
        makeLabel(step3, ControlName::Label6, QStringLiteral("Использовано 0 символов"), 136, 200);
    BitBtn5 = makeNextButton(step3, ControlName::BitBtn5);
    BitBtn6 = makeBackButton(step3, ControlName::BitBtn6);

    QWidget *step4 = m_panels[3];
    makeAnswerStepPicture(step4, 4, 121);
    makeHeading(step4, ControlName::Label7, QStringLiteral("Шаг 4. Создание МЕТА-тэга keywords"),
                136);
    makeLabel(step4, ControlName::Label8,
              QStringLiteral("Укажите ключевые слова и фразы, разделяя их запятыми"), 136, 56);
    Memo2 = makeMemo(step4, ControlName::Memo2, QRect(136, 80, 393, 113));
    BitBtn7 = makeNextButton(step4, ControlName::BitBtn7);
    BitBtn8 = makeBackButton(step4, ControlName::BitBtn8);

    QWidget *step5 = m_panels[4];
    // From step 5 on, the picture's frame narrows to 105 and the content starts at 120 or 128.
    makeAnswerStepPicture(step5, 5, 105);
    makeHeading(step5, ControlName::Label9, QStringLiteral("Шаг 5. Создание МЕТА-тэга robots"),
                120);
    const QString robotsQuestion =
        QStringLiteral("Выберите тип инструкций для роботов поисковых машин");
    makeLabel(step5, ControlName::Label10, robotsQuestion, 120, 48);
    // The buttons stand at 120, 80 to 152 on the step.
    auto *robots = new ChoiceGroup(robotsQuestion, QRect(120, 80, 409, 89), step5);
    // The buttons are children of the group, so their places are relative to it: 0, 24, 48 and 72
    // down.
    RadioButton1 = makeRadio(robots, ControlName::RadioButton1,
                             QStringLiteral("Рзрешить индксацию и следование по ссылкам"), 0, 0);
    RadioButton2 =
        makeRadio(robots, ControlName::RadioButton2,
                  QStringLiteral("Разрешить индексацию, запретить следовать по ссылкам"), 0, 24);
    RadioButton4 =
        makeRadio(robots, ControlName::RadioButton4,
                  QStringLiteral("Запретить индексацию, разрешить следовать по ссылкам"), 0, 48);
    RadioButton3 = makeRadio(robots, ControlName::RadioButton3,
                             QStringLiteral("Запретить индексацию и следование по ссылкам"), 0, 72);
    BitBtn9 = makeNextButton(step5, ControlName::BitBtn9);
    BitBtn10 = makeBackButton(step5, ControlName::BitBtn10);

    QWidget *step6 = m_panels[5];
    makeAnswerStepPicture(step6, 6, 105);
    makeHeading(step6, ControlName::Label11,
                QStringLiteral("Шаг 6. Создание МЕТА-тэгов Author и Reply-To"), 120);
    // Both fields share the left edge 128 and the width 393. Their captions land at 56 and 104.
    LabeledEdit3 = makeLabeledEdit(step6, ControlName::LabeledEdit3,
                                   QStringLiteral("Укажите имя автора"), QRect(128, 72, 393, 24));
    LabeledEdit4 =
        makeLabeledEdit(step6, ControlName::LabeledEdit4,
                        QStringLiteral("Укажите e-mail адрес автора"), QRect(128, 120, 393, 24));
    BitBtn11 = makeNextButton(step6, ControlName::BitBtn11);
    BitBtn12 = makeBackButton(step6, ControlName::BitBtn12);

    QWidget *step7 = m_panels[6];
    makeAnswerStepPicture(step7, 7, 105);
    makeHeading(step7, ControlName::Label12, QStringLiteral("Шаг 7. Создание МЕТА-тэга Refresh"),
                120);
    makeLabel(step7, ControlName::Label13,
              QStringLiteral("Укажите время задержки, после которого браузер"), 128, 40);
    makeLabel(step7, ControlName::Label14,
              QStringLiteral("будет автоматически обновлять документ (если это"), 128, 56);
    makeLabel(step7, ControlName::Label15,
              QStringLiteral("свойство не нужно оставьте это поле пустым)"), 128, 72);
    Edit1 = new QLineEdit(step7);
    Edit1->setObjectName(ControlName::Edit1);
    // The field is 65 wide at 256, so its last pixel column is 320.
    Edit1->setGeometry(256, 120, 65, 24);
    keepOnOneLine(Edit1);
    QLabel *before =
        makeLabel(step7, ControlName::Label16, QStringLiteral("Обновлять через "), 0, 124);
    // The label is right-aligned 4 pixels before the field. A label 100 wide, for example, moves
    // to 256 − 4 − 100 = 152.
    before->move(Edit1->x() - 4 - before->width(), 124);
    // right() is 320, so "seconds" starts at 326, leaving a 5-pixel gap after the field.
    makeLabel(step7, ControlName::Label17, QStringLiteral("секунд"), Edit1->geometry().right() + 6,
              124);
    BitBtn13 = makeNextButton(step7, ControlName::BitBtn13);
    BitBtn14 = makeBackButton(step7, ControlName::BitBtn14);

    QWidget *step8 = m_panels[7];
    makeAnswerStepPicture(step8, 8, 105);
    makeHeading(step8, ControlName::Label18, QStringLiteral("Шаг 8. Создание МЕТА-тэга Pragma"),
                120);
    const QString cachingQuestion =
        QStringLiteral("Укажите можно ли браузеру кэшировать Вашу страницу");
    makeLabel(step8, ControlName::Label19, cachingQuestion, 120, 56);
    // The buttons stand at 232, 96 and 120 on the step.
    auto *caching = new ChoiceGroup(cachingQuestion, QRect(232, 96, 297, 41), step8);
    // As in step 5, the buttons stand inside the group at 0 and 24.
    RadioButton5 = makeRadio(caching, ControlName::RadioButton5, QStringLiteral("Да, можно"), 0, 0);
    RadioButton6 =
        makeRadio(caching, ControlName::RadioButton6, QStringLiteral("Нет, нельзя"), 0, 24);
    BitBtn15 = makeNextButton(step8, ControlName::BitBtn15);
    BitBtn16 = makeBackButton(step8, ControlName::BitBtn16);
}

void TForm1::createFinalSteps()
{
    QWidget *step9 = m_panels[8];
    makeSidePicture(step9, ControlName::Image9, QStringLiteral("globe-folders"),
                    QRect(8, 8, 113, 225));
    makeLabel(step9, ControlName::Label20, QStringLiteral("Все приготовления закончены."), 188, 16);
    makeLabel(step9, ControlName::Label21,
              QStringLiteral("Для внесения изменений в выбраный Вами файл"), 128, 32);
    makeLabel(step9, ControlName::Label22, QStringLiteral("нажмите кнопку \"Готово\""), 208, 48);
    // What Apply will change in the page's head, a line for each answer, in front of the buttons;
    // a list longer than its place scrolls.
    // Under the list, while the pass's page has pages after it in its row, the offer to take them
    // at once: the list gives up the line the offer takes.
    m_changesColumn = new QWidget(step9);
    // The column runs from 72 to 202, stopping above the step's buttons at 208.
    m_changesColumn->setGeometry(128, 72, 401, 130);
    auto *column = new QVBoxLayout(m_changesColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_changesArea = new QScrollArea(m_changesColumn);
    m_changesArea->setObjectName(ControlName::ChangesArea);
    // Stretch 1 gives the list every pixel the offer button doesn't take.
    column->addWidget(m_changesArea, 1);
    m_changesArea->setFrameShape(QFrame::NoFrame);
    m_changesArea->setWidgetResizable(true);
    // With no horizontal bar, a resizable widget and a word-wrapped label, long lines wrap to the
    // area's width instead of scrolling sideways.
    m_changesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area stays out of the Tab chain. The offer button after it is the next stop.
    m_changesArea->setFocusPolicy(Qt::NoFocus);
    // The step's own background shows behind the list.
    m_changesArea->viewport()->setAutoFillBackground(false);
    // The label is made without a parent; setWidget reparents it into the area.
    Label25 = new QLabel;
    Label25->setObjectName(ControlName::Label25);
    Label25->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label25->setWordWrap(true);
    m_changesArea->setWidget(Label25);
    BitBtn17 = makeBitBtn(step9, ControlName::BitBtn17, QStringLiteral("Готово"),
                          QStringLiteral("arrow-right"), QRect(QPoint(440, 208), StepButtonSize));
    BitBtn18 = makeBackButton(step9, ControlName::BitBtn18, 208);
    // The geometry here is only a start; once the button is added, the layout places it. Its fixed
    // height of 25 means that when shown, the list gets 130 − 25 − 4 = 101 pixels. Hidden, the
    // list keeps all 130.
    m_remainingButton = makeBitBtn(m_changesColumn, ControlName::RemainingPagesButton, QString(),
                                   QStringLiteral("form-filling"), QRect(0, 0, 401, 25));
    m_remainingButton->setFixedHeight(25);
    m_remainingButton->hide();
    column->addWidget(m_remainingButton);

    QWidget *step10 = m_panels[9];
    makeSidePicture(step10, ControlName::Image10, QStringLiteral("globe-folders"),
                    QRect(16, 8, 113, 225));
    makeLabel(step10, ControlName::Label23,
              QStringLiteral("Программа выполняет необходимые операции."), 136, 16);
    makeLabel(step10, ControlName::Label24, QStringLiteral("Это может занять несколько секунд..."),
              176, 32);
    Memo3 = makeMemo(step10, ControlName::Memo3, QRect(136, 56, 393, 177));
    Memo3->hide(); // the head buffer is never shown

    QWidget *step11 = m_panels[10];
    // The preview memo nearly fills step 11, above the button row at 208.
    Memo4 = makeMemo(step11, ControlName::Memo4, QRect(1, 1, 535, 200));
    // Markup is read as code is, in a fixed-pitch font.
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The memo and the view get the same pixel size as the window's font, though not its face.
    code.setPixelSize(13);
    Memo4->setFont(code);
    m_pageView = new PageView(step11);
    m_pageView->setObjectName(ControlName::PageView);
    m_pageView->setGeometry(Memo4->geometry());
    // The view gets Memo4's place and font and starts hidden, so only one of the two shows at a
    // time.
    m_pageView->setFont(code);
    m_pageView->hide();
    // Back and Apply sit side by side from 296 to 515.
    BitBtn19 = makeBitBtn(step11, ControlName::BitBtn19, QStringLiteral("Применить"),
                          QStringLiteral("form-filling"), QRect(408, 208, 107, 25));
    BitBtn20 = makeBitBtn(step11, ControlName::BitBtn20, QStringLiteral("Назад"),
                          QStringLiteral("arrow-left"), QRect(296, 208, 107, 25));
    // All starts hidden, at 231 to 306.
    BitBtn21 = makeBitBtn(step11, ControlName::BitBtn21, QStringLiteral("Всё"),
                          QStringLiteral("tick"), QRect(QPoint(231, 208), StepButtonSize));
    BitBtn21->hide();
    // Right of Finish once the page is written, where Back and Apply were.
    m_undoButton = makeBitBtn(step11, ControlName::UndoButton, QStringLiteral("Отменить запись"),
                              QStringLiteral("arrow-left"), QRect(311, 208, 150, 25));
    m_undoButton->hide();

    // The remaining-pages step is a child of the window, given the design size and the window's
    // dialogs and error handler. It becomes the twelfth panel.
    m_remaining = new RemainingPagesStep(this, DesignSize, m_dialogs, m_errors);
    m_panels << m_remaining;
}

// Inputs first, then Next, then Back; step 4 takes Next and Back before its memo. Step 1 is
// ordered as soon as it is built, the whole chain once the other steps are.
void TForm1::setTabOrders()
{
    // Browse is left out, since it takes no focus.
    QList<QWidget *> order = {LabeledEdit1, BitBtn1, BitBtn2, BitBtn22};
    // The later controls join only once they exist; before that their pointers are not set.
    if (m_panels.size() > 1) {
        order << QList<QWidget *>{
            LabeledEdit2, BitBtn3,  BitBtn4,  Memo1,        BitBtn5,           BitBtn6,
            BitBtn7,      BitBtn8,  Memo2,    RadioButton1, RadioButton2,      RadioButton3,
            RadioButton4, BitBtn9,  BitBtn10, LabeledEdit3, LabeledEdit4,      BitBtn11,
            BitBtn12,     Edit1,    BitBtn13, BitBtn14,     RadioButton5,      RadioButton6,
            BitBtn15,     BitBtn16, BitBtn17, BitBtn18,     m_remainingButton, Memo4,
            BitBtn19,     BitBtn20, BitBtn21, m_undoButton,
        };
    }
    // Each pair of neighbours is chained, so n widgets take n − 1 calls: 3 for step 1 alone and 37
    // for the full chain of 38.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace tovrell::gui
