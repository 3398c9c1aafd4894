// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "AccessibleRoles.h"
#include "ControlNames.h"
#include "Errors.h"
#include "PageJob.h"
#include "UserDialogs.h"
#include "Version.h"
#include "answers/AnswerText.h"
#include "controls/LongLineMemo.h"
#include "controls/MemoText.h"
#include "controls/StepInputGuard.h"
#include "page/HeadChanges.h"
#include "page/PageFormat.h"
#include "pageview/PageView.h"
#include "safewrite/SafeFileWriter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cerrno>

namespace tovrell::gui {

namespace {

const QString NoTarget = QStringLiteral("none");
const QSize DesignSize(537, 242);
// The filters of the Open and Save dialogs, both every file, each named as the design names it.
const QString OpenFilter = QStringLiteral("все-файлы (*)");
const QString SaveFilter = QStringLiteral("все файлы (*)");
// Create new shows the working step once the page's lock has kept it waiting this long.
constexpr int WorkingNoticeDelay = 150;

// True when the last element of the path (after its last separator) holds a ".", so that a
// name ending in "." counts as having an extension and a dotted folder does not.
bool hasExtension(const QString &path)
{
    qsizetype elementStart = path.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef Q_OS_WIN
    elementStart = qMax(elementStart, path.lastIndexOf(QLatin1Char('\\')) + 1);
    elementStart = qMax(elementStart, path.lastIndexOf(QLatin1Char(':')) + 1);
#endif
    return path.indexOf(QLatin1Char('.'), elementStart) >= 0;
}

QString fromAnswer(const QByteArray &bytes)
{
    return tovrell::TextEncoding::windows1251().decode(bytes);
}

// The choices a page leaves unsaid, as a browser and a search engine take them: index and
// follow, caching allowed.
tovrell::ShownAnswers withUnsaidChoices(tovrell::ShownAnswers answers)
{
    if (!answers.robots)
        answers.robots = tovrell::RobotsChoice{};
    if (!answers.cachingAllowed)
        answers.cachingAllowed = true;
    return answers;
}

} // namespace

TForm1::TForm1(UserDialogs &dialogs, const tovrell::AnswerFiles &answers, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_errors(dialogs), m_answers(answers),
      m_anchors(DesignSize)
{
    setObjectName(ControlName::Form1);
    installAccessibleRoles();
    setWindowTitle(QString::fromLatin1(tovrell::ProductTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // The design's size is the smallest and the first; the memos and the preview grow with the
    // window.
    setMinimumSize(DesignSize);
    resize(DesignSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    createFirstStep();
    m_row = std::make_unique<PageRow>(LabeledEdit1, Label26);
    m_readJob = new PageJob(this);
    m_readJob->setObjectName(ControlName::ReadJob);
    m_applyJob = new PageJob(this);
    m_applyJob->setObjectName(ControlName::ApplyJob);
    connectHandlers();
    FormCreate();
}

void TForm1::onClick(QAbstractButton *button, void (TForm1::*handler)())
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { m_errors.run([this, handler] { (this->*handler)(); }); });
}

// A job's outcome is taken in the handler that shows errors, like any control's event.
void TForm1::onFinished(PageJob *job)
{
    connect(job, &PageJob::finished, this,
            [this, job] { m_errors.run([job] { job->complete(); }); });
}

void TForm1::connectHandlers()
{
    connect(LabeledEdit1, &QLineEdit::textChanged, this,
            [this] { m_errors.run([this] { LabeledEdit1Change(); }); });
    onClick(SpeedButton1, &TForm1::SpeedButton1Click);
    onClick(BitBtn1, &TForm1::BitBtn1Click);
    onClick(BitBtn2, &TForm1::BitBtn2Click);
    onClick(BitBtn22, &TForm1::BitBtn22Click);
    // The keyboard: Ctrl+O browses on step 1, as the Browse button does; Enter in a one-line
    // field presses its step's Next, as a default button would (a memo keeps Enter for a line).
    auto *browse = new QShortcut(QKeySequence::Open, m_panels[indexOf(Step::ChooseFile)], nullptr,
                                 nullptr, Qt::WidgetWithChildrenShortcut);
    connect(browse, &QShortcut::activated, this,
            [this] { m_errors.run([this] { SpeedButton1Click(); }); });
    connect(LabeledEdit1, &QLineEdit::returnPressed, BitBtn2, &QAbstractButton::click);
    onFinished(m_readJob);
    onFinished(m_applyJob);
}

void TForm1::connectLaterHandlers()
{
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { m_errors.run([this] { Memo1Change(); }); });
    const QList<std::pair<QAbstractButton *, void (TForm1::*)()>> clicks = {
        {BitBtn3, &TForm1::BitBtn3Click},   {BitBtn4, &TForm1::BitBtn4Click},
        {BitBtn5, &TForm1::BitBtn5Click},   {BitBtn6, &TForm1::BitBtn6Click},
        {BitBtn7, &TForm1::BitBtn7Click},   {BitBtn8, &TForm1::BitBtn8Click},
        {BitBtn9, &TForm1::BitBtn9Click},   {BitBtn10, &TForm1::BitBtn10Click},
        {BitBtn11, &TForm1::BitBtn11Click}, {BitBtn12, &TForm1::BitBtn12Click},
        {BitBtn13, &TForm1::BitBtn13Click}, {BitBtn14, &TForm1::BitBtn14Click},
        {BitBtn15, &TForm1::BitBtn15Click}, {BitBtn16, &TForm1::BitBtn16Click},
        {BitBtn17, &TForm1::BitBtn17Click}, {BitBtn18, &TForm1::BitBtn18Click},
        {BitBtn19, &TForm1::BitBtn19Click}, {BitBtn20, &TForm1::BitBtn20Click},
        {BitBtn21, &TForm1::BitBtn21Click},
    };
    for (const auto &[button, handler] : clicks)
        onClick(button, handler);
    const QList<std::pair<QLineEdit *, QAbstractButton *>> enterPresses = {{LabeledEdit2, BitBtn3},
                                                                           {LabeledEdit3, BitBtn11},
                                                                           {LabeledEdit4, BitBtn11},
                                                                           {Edit1, BitBtn13}};
    for (const auto &[field, next] : enterPresses)
        connect(field, &QLineEdit::returnPressed, next, &QAbstractButton::click);
}

void TForm1::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (QWindow *window = windowHandle(); visible && window && m_panels.size() == 1)
        window->installEventFilter(this);
}

// The window's first exposure: the window paints step 1 and puts it on screen (the event is
// handed on here rather than after the filter, so that what follows comes after that frame), and
// only then are the other steps built.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != windowHandle() || event->type() != QEvent::Expose ||
        !windowHandle()->isExposed())
        return QWidget::eventFilter(watched, event);
    watched->removeEventFilter(this);
    QCoreApplication::sendEvent(watched, event);
    createLaterSteps();
    emit firstStepShown();
    return true;
}

void TForm1::showStep(Step step)
{
    createLaterSteps();
    for (QWidget *panel : std::as_const(m_panels))
        panel->hide();
    m_step = step;
    QWidget *panel = m_panels[indexOf(step)];
    panel->show();
    setWindowTitle(captionOf(step));
    focusFirstControl(panel);
    m_inputGuard->shown(panel);
}

// The step's first input takes the focus (the keywords memo too, which comes after its buttons
// in tab order), else its first control in tab order, so the keyboard carries on from the step
// the user sees rather than from a hidden one. A step without such a control (the working
// notice) takes the focus itself: no key may reach a hidden button.
void TForm1::focusFirstControl(QWidget *panel)
{
    QWidget *first = nullptr;
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (!panel->isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (!qobject_cast<QAbstractButton *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!first)
            first = widget;
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        panel->setFocus(Qt::OtherFocusReason);
}

void TForm1::storeAnswer(tovrell::Answer which)
{
    m_answers.store(which, m_steps->answerOn(which));
}

void TForm1::setPreviewFinished(bool finished)
{
    if (!finished) {
        m_pageView->hide();
        m_pageView->clear();
        Memo4->show();
    }
    BitBtn19->setVisible(!finished);
    BitBtn20->setVisible(!finished);
    BitBtn21->setVisible(finished);
    if (finished) {
        BitBtn21->setFocus(); // the button that had it is gone
        m_inputGuard->shown(BitBtn21);
    }
}

// The reset: no file chosen. Fields, answers and the visible step stay as they are.
void TForm1::FormCreate()
{
    setWindowTitle(captionOf(Step::ChooseFile));
    TargetPath = NoTarget;
    TargetKind = tovrell::PageKind::Existing;
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    m_anchors.fit(event->size());
    QWidget::resizeEvent(event);
}

// A page being written is written to its end first, and its outcome shown, so that closing
// never leaves it cut short or a temporary copy beside it; a page being read is read to its end.
void TForm1::closeEvent(QCloseEvent *event)
{
    m_readJob->finishNow();
    m_applyJob->finishNow();
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    m_answers.deleteAll();
}

// Step 1: choose or create the target page.

void TForm1::LabeledEdit1Change()
{
    TargetPath = LabeledEdit1->text();
    TargetKind = tovrell::PageKind::Existing;
    m_row->fieldChanged();
}

// The folder of the path in the field, for the file dialogs to start in; empty when it names no
// folder there is.
QString TForm1::folderOfField() const
{
    const QString typed = LabeledEdit1->text();
    if (typed.isEmpty())
        return QString();
    const QFileInfo info(typed);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QFileInfo(folder).isDir() ? folder : QString();
}

void TForm1::SpeedButton1Click()
{
    if (m_applyJob->isRunning())
        return;
    const QString chosen = m_dialogs.openFileName(this, OpenFilter, folderOfField());
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    TargetPath = QDir::toNativeSeparators(chosen);
    TargetKind = tovrell::PageKind::Existing;
    LabeledEdit1->setText(TargetPath);
}

// The file is made empty on the worker, under the page's lock, like every write of a page: a
// copy of the program writing it meanwhile is waited for, with step 1 still and, once the wait
// is felt, the working step on screen.
void TForm1::BitBtn1Click()
{
    if (m_applyJob->isRunning() || m_readJob->isRunning())
        return;
    const QString chosen = m_dialogs.saveFileName(this, SaveFilter, folderOfField());
    if (chosen.isEmpty())
        return;
    QString path = QDir::toNativeSeparators(chosen);
    if (!hasExtension(path)) {
        path += QStringLiteral(".htm");
        // The save dialog confirmed only the name it returned, not this one.
        if (QFileInfo::exists(path) &&
            !m_dialogs.askYesNo(QStringLiteral("Файл %1 уже существует.\nОчистить его и "
                                               "использовать как новый HTML-файл?")
                                    .arg(path)))
            return;
    }
    TargetPath = path;
    m_panels[indexOf(Step::ChooseFile)]->setEnabled(false);
    m_applyJob->start(
        [path, wait = m_pageLockWait] { return tovrell::createEmptyPage(path, wait); },
        [this, path](const tovrell::PageWriteResult &result) { pageCreated(path, result); });
    QTimer::singleShot(WorkingNoticeDelay, this, [this] {
        if (m_applyJob->isRunning() && m_step == Step::ChooseFile)
            showStep(Step::Working);
    });
}

void TForm1::pageCreated(const QString &path, const tovrell::PageWriteResult &result)
{
    m_panels[indexOf(Step::ChooseFile)]->setEnabled(true);
    if (m_step != Step::ChooseFile)
        showStep(Step::ChooseFile);
    if (result.outcome == tovrell::PageWriteResult::Outcome::Busy) {
        showWriteFailure(result);
        return;
    }
    if (!result.succeeded())
        throw tovrell::InOutError::fromErrno(result.errorNumber);
    LabeledEdit1->setText(path);
    // After the field, whose change sets Existing.
    TargetKind = tovrell::PageKind::New;
}

// Only the head is read here, on the worker, in the encoding the head itself shows: a page of
// any size is chosen at once.
void TForm1::BitBtn2Click()
{
    if (m_readJob->isRunning() || m_applyJob->isRunning())
        return;
    if (TargetPath == NoTarget || !QFileInfo(TargetPath).isFile()) {
        refusePage(TargetPath, QStringLiteral("Файл не выбран или отсутствует"));
        return;
    }
    const QString path = TargetPath;
    const tovrell::PageKind kind = TargetKind;
    m_readJob->start(
        [path, kind] { return tovrell::describePage(path, kind, tovrell::PageExtent::Head); },
        [this](const tovrell::PageDescription &page) { pageChosen(page); });
}

// A page of the row that Next refuses is passed over, so that the others can still be taken:
// the message names it, and step 1 goes on to the next.
void TForm1::refusePage(const QString &path, const QString &why)
{
    if (!m_row->holdsCurrent() || path != m_row->current()) {
        refuse(why);
        return;
    }
    refuse(QStringLiteral("%1\n\nФайл %2 пропущен.").arg(why, QDir::toNativeSeparators(path)));
    m_row->moveOn();
}

void TForm1::pageChosen(const tovrell::PageDescription &page)
{
    if (page.charset.unreadable) {
        refusePage(page.path, tovrell::unreadableEncodingMessage(*page.charset.unreadable));
        return;
    }
    const bool sameAsRead =
        page.path == m_chosenPage.path && page.identity && page.identity == m_chosenPage.identity;
    if (!sameAsRead)
        fillStepsFor(page);
    m_chosenPage = page;
    m_rowPageChosen = page.path == m_row->current();
    goNext();
}

void TForm1::fillStepsFor(const tovrell::PageDescription &page)
{
    createLaterSteps();
    const tovrell::ShownAnswers now = m_steps->shown();
    const tovrell::ShownAnswers says =
        AnswerSteps::asShown(page.head.answers, page.charset.encoding);
    if (!m_chosenPage.path.isEmpty() && page.path == m_chosenPage.path) {
        m_steps->show(tovrell::refreshedAnswers(now, m_filled, says, m_lastPass), now);
    } else {
        m_lastPass = now;
        m_steps->show(tovrell::startingAnswers(says, m_lastPass), now);
    }
    m_pageSays = says;
    m_filled = m_steps->shown();
}

void TForm1::refuse(const QString &message)
{
    m_dialogs.beep();
    m_dialogs.showMessage(message);
}

void TForm1::BitBtn22Click()
{
    if (m_aboutBox)
        m_aboutBox->exec();
}

// Steps 2 to 8: each Next stores its answer, then moves on; Back only moves.

void TForm1::BitBtn3Click()
{
    storeAnswer(tovrell::Answer::Title);
    goNext();
}

void TForm1::BitBtn4Click()
{
    goBack();
}

void TForm1::Memo1Change()
{
    const qsizetype length = memoLength(Memo1);
    Label6->setText(QStringLiteral("Использовано %1 символов").arg(length));
    Label6->adjustSize();
    if (length == 150 || length == 200)
        m_dialogs.beep();
}

void TForm1::BitBtn5Click()
{
    storeAnswer(tovrell::Answer::Description);
    goNext();
}

void TForm1::BitBtn6Click()
{
    goBack();
}

void TForm1::BitBtn7Click()
{
    storeAnswer(tovrell::Answer::Keywords);
    goNext();
}

void TForm1::BitBtn8Click()
{
    goBack();
}

void TForm1::BitBtn9Click()
{
    if (!m_steps->answerOn(tovrell::Answer::Robots).robots) {
        m_dialogs.showMessage(QStringLiteral("Не выбран ни один тип указаний для роботов"));
        return;
    }
    storeAnswer(tovrell::Answer::Robots);
    goNext();
}

void TForm1::BitBtn10Click()
{
    goBack();
}

void TForm1::BitBtn11Click()
{
    storeAnswer(tovrell::Answer::AuthorReplyTo);
    goNext();
}

void TForm1::BitBtn12Click()
{
    goBack();
}

void TForm1::BitBtn13Click()
{
    storeAnswer(tovrell::Answer::Refresh);
    goNext();
}

void TForm1::BitBtn14Click()
{
    goBack();
}

void TForm1::BitBtn15Click()
{
    if (!m_steps->answerOn(tovrell::Answer::Caching).cachingAllowed) {
        m_dialogs.showMessage(QStringLiteral("Не выбран тип указаний браузеру"));
        return;
    }
    storeAnswer(tovrell::Answer::Caching);
    showChanges();
    goNext();
}

// What the answers change in the chosen page's head, in a few words a line: the head itself may
// be hundreds of lines long. A new page gets everything added.
void TForm1::showChanges()
{
    const tovrell::Answers answers = m_answers.load();
    const tovrell::AnswerFlags carried =
        tovrell::carriedAnswers(m_steps->shown(), m_pageSays, m_lastPass);
    const tovrell::TextEncoding &encoding = m_chosenPage.charset.encoding;
    QStringList lines;
    for (const tovrell::HeadChange &change :
         tovrell::headChanges(m_chosenPage.head, encoding, answers,
                              tovrell::headFormatOf(m_chosenPage, encoding), carried))
        lines << change.text();
    if (lines.isEmpty())
        lines << QStringLiteral("Ответы совпадают с тем, что уже сказано в странице.");
    const QString contradiction =
        tovrell::cachingContradiction(m_chosenPage.head, answers.cachingAllowed);
    if (!contradiction.isEmpty())
        lines << contradiction;
    Label25->setText(lines.join(QLatin1Char('\n')));
}

void TForm1::BitBtn16Click()
{
    goBack();
}

// Steps 9 to 11: compose, preview, apply, finish.

// The working step is shown while the page is read and the head drafted on the worker (the
// page's encoding may take reading it to its end, and long answers take a while to compose); it
// has no button, so nothing acts meanwhile, and an error leaves the window there.
void TForm1::BitBtn17Click()
{
    goNext();
    draftPreview();
}

void TForm1::draftPreview()
{
    Memo3->clear();
    const QString path = TargetPath;
    const tovrell::PageKind kind = TargetKind;
    const tovrell::AnswerFiles answers = m_answers; // nothing writes answers on this step
    m_readJob->start(
        [path, kind, answers] { return tovrell::previewPage(path, kind, answers.load()); },
        [this](tovrell::PagePreview preview) { pageRead(std::move(preview)); });
}

// The preview also shows everything the page has in front of its body that the wizard does
// not write itself: Apply keeps it, and nothing leaves the page without having been on screen.
void TForm1::pageRead(tovrell::PagePreview preview)
{
    // Done read more of the page than step 1 (an undeclared page to its end), or the page
    // changed since: it may show only now an encoding the wizard cannot read. The window goes
    // back to the report step, the answers kept, and Back leads on to step 1 and another page.
    if (const auto unreadable = preview.page.charset.unreadable) {
        showStep(Step::Report);
        refuse(tovrell::unreadableEncodingMessage(*unreadable));
        return;
    }
    // The steps show what step 1 read: a page that says other answers now has changed since,
    // or (its head alone read then) is in another encoding than its head showed.
    const tovrell::PageDescription &page = preview.page;
    if (page.path == m_chosenPage.path &&
        AnswerSteps::asShown(page.head.answers, page.charset.encoding) != m_pageSays) {
        answersReadAgain(std::move(preview.page));
        return;
    }
    m_preview = std::move(preview);
    if (m_preview.page.head.tooLarge)
        m_dialogs.showMessage(tovrell::headTooLargeMessage());
    Memo3->setText(fromAnswer(m_preview.draft.block.join("\r\n")));
    Memo4->setText(m_preview.draft.preview);
    setPreviewFinished(false);
    goNext();
}

// The answers the user has not changed since step 1 come from the page as it now is; the ones
// the user changed stay. A choice the page no longer makes, and the last pass did not make
// either, is taken as the page now means it. A page changed on disk is said to have changed.
void TForm1::answersReadAgain(tovrell::PageDescription page)
{
    if (page.identity != m_chosenPage.identity)
        m_dialogs.showMessage(QStringLiteral("Файл %1 был изменён другой программой после того, "
                                             "как мастер прочитал его на шаге 1. Ответы, которые "
                                             "Вы не меняли, прочитаны из него заново.")
                                  .arg(QDir::toNativeSeparators(page.path)));
    const tovrell::ShownAnswers now = m_steps->shown();
    m_pageSays = AnswerSteps::asShown(page.head.answers, page.charset.encoding);
    m_steps->show(
        withUnsaidChoices(tovrell::refreshedAnswers(now, m_filled, m_pageSays, m_lastPass)), now);
    m_filled = m_steps->shown();
    for (const tovrell::Answer answer :
         {tovrell::Answer::Title, tovrell::Answer::Description, tovrell::Answer::Keywords,
          tovrell::Answer::Robots, tovrell::Answer::AuthorReplyTo, tovrell::Answer::Refresh,
          tovrell::Answer::Caching})
        storeAnswer(answer);
    m_chosenPage = page;
    m_readJob->start([page = std::move(page),
                      answers = m_answers.load()] { return tovrell::draftFor(page, answers); },
                     [this](tovrell::PagePreview preview) { pageRead(std::move(preview)); });
}

void TForm1::BitBtn18Click()
{
    goBack();
}

// The page is written on the worker, so that the window keeps answering while a page of many
// megabytes is written. Apply stays disabled until then: one write at a time. A page left mixed
// by a write that was cut off is first made whole again, if the user wishes, so that the head
// goes into the page as it was.
void TForm1::BitBtn19Click()
{
    offerInterruptedWrites(TargetPath, [this] {
        // A large head may still be reaching the preview; what is written is the whole of it.
        Memo4->finishFill();
        setApplying(true);
        m_applyJob->start(
            [preview = m_preview, text = memoText(Memo4)] {
                return tovrell::applyHead(preview.page, preview.draft, text);
            },
            [this](tovrell::PageWriteResult result) { applyFinished(std::move(result)); });
    });
}

void TForm1::setApplying(bool applying)
{
    Memo4->setReadOnly(applying);
    BitBtn19->setEnabled(!applying);
    BitBtn20->setEnabled(!applying);
    if (!applying)
        BitBtn19->setFocus(); // it had the focus when pressed, and gave it up when disabled
}

void TForm1::applyFinished(tovrell::PageWriteResult result)
{
    setApplying(false);
    if (result.outcome == tovrell::PageWriteResult::Outcome::Changed) {
        // Another program wrote the page after Done read it: its changes are not written over.
        // Reading it again drafts the head anew, answers kept; the preview's edits give way only
        // when the user says so.
        if (m_dialogs.askYesNo(result.message() +
                               QStringLiteral("\n\nПрочитать файл заново? Ответы сохранятся, "
                                              "а правки в окне просмотра будут заменены."))) {
            showStep(Step::Working);
            draftPreview();
        }
        return;
    }
    if (!result.succeeded()) {
        showWriteFailure(result);
        return;
    }
    if (result.written.isOpen()) {
        // The page view reads only what it shows: laying out a whole large page, or a line of
        // many megabytes, in the memo would hold the window for seconds.
        m_pageView->show(); // first, so that the page is wrapped once, to the shown width
        m_pageView->setPage(tovrell::fileOnDescriptor(std::move(result.written)),
                            m_preview.page.charset.encoding);
        Memo4->hide();
        Memo3->clear();
    }
    setPreviewFinished(true);
}

void TForm1::checkInterruptedWrites()
{
    m_errors.run([this] { offerInterruptedWrites(QString(), [] {}); });
}

void TForm1::showWriteFailure(const tovrell::PageWriteResult &result)
{
    using Outcome = tovrell::PageWriteResult::Outcome;
    switch (result.outcome) {
    case Outcome::Written:
        return;
    case Outcome::UnreadablePage:
        refuse(result.message());
        return;
    case Outcome::WriteFailed:
        m_dialogs.showMessage(result.message());
        return;
    case Outcome::OriginalKept:
        m_dialogs.showMessage(result.message());
        m_dialogs.showMessage(result.backupMessage());
        return;
    case Outcome::Changed:
    case Outcome::ChangedMidway:
    case Outcome::BackupDamaged:
    case Outcome::ChangedSinceWrite:
    case Outcome::Unverifiable:
        m_dialogs.showMessage(result.message());
        return;
    case Outcome::CannotOpen:
    case Outcome::CannotCreate:
    case Outcome::StreamBrokeOff:
    case Outcome::Busy:
    case Outcome::NoBackup:
    case Outcome::BackupGone:
        m_errors.show(result.message());
        return;
    }
}

void TForm1::offerInterruptedWrites(const QString &page, std::function<void()> then)
{
    const QString realPage = page.isEmpty() ? QString() : tovrell::realPathOf(page);
    const QString folder = tovrell::SafeFileWriter::defaultBackupFolder();
    int refusedFor = 0;
    const QList<tovrell::InterruptedWrite> found =
        tovrell::findInterruptedWrites(folder, &refusedFor);
    // Backups in a folder others may write are none of the wizard's: it says so once, at start.
    if (refusedFor == EPERM && page.isEmpty())
        m_dialogs.showMessage(tovrell::sharedBackupFolderMessage(folder) +
                              QStringLiteral(" Прерванные записи в ней не проверяются."));
    QList<tovrell::InterruptedWrite> accepted;
    for (const tovrell::InterruptedWrite &write : found) {
        if (!page.isEmpty() && write.page != realPage)
            continue;
        if (write.state != tovrell::InterruptedWrite::Backup::Whole) {
            tovrell::PageWriteResult unusable = tovrell::PageWriteResult::of(
                write.state == tovrell::InterruptedWrite::Backup::Damaged
                    ? tovrell::PageWriteResult::Outcome::BackupDamaged
                    : tovrell::PageWriteResult::Outcome::Unverifiable,
                write.page);
            unusable.backupPath = write.backup;
            m_dialogs.showMessage(unusable.message());
            continue;
        }
        const QString question =
            QStringLiteral("Запись файла %1 была прервана, и файл мог остаться испорченным. Его "
                           "прежнее содержимое сохранено в %2.\n\nВосстановить файл из этой "
                           "копии?")
                .arg(QDir::toNativeSeparators(write.page), QDir::toNativeSeparators(write.backup));
        if (m_dialogs.askYesNo(question))
            accepted.append(write);
    }
    m_restoredPages.clear();
    if (accepted.isEmpty())
        then();
    else
        restoreNext(accepted, m_step, std::move(then));
}

// Putting a page back copies all of it: the working step stands meanwhile, and the step the
// user was on comes back once every page is whole.
void TForm1::restoreNext(QList<tovrell::InterruptedWrite> writes, Step returnTo,
                         std::function<void()> then)
{
    if (writes.isEmpty()) {
        showStep(returnTo);
        then();
        return;
    }
    showStep(Step::Working);
    const tovrell::InterruptedWrite write = writes.takeFirst();
    m_applyJob->start(
        [write] { return tovrell::restoreInterruptedWrite(write); },
        [this, write, writes, returnTo, then](const tovrell::PageWriteResult &result) {
            // Putting back the oldest write of a page settles the later ones: their backups
            // are gone with it.
            const bool settled = result.outcome == tovrell::PageWriteResult::Outcome::BackupGone &&
                                 m_restoredPages.contains(write.page);
            if (!result.succeeded() && !settled) {
                showStep(returnTo);
                showWriteFailure(result);
                return;
            }
            m_restoredPages.insert(write.page);
            restoreNext(writes, returnTo, then);
        });
}

void TForm1::BitBtn20Click()
{
    goBack();
}

// Step 1 comes back on the row's next page once its current one is done, on the row's current
// page after one typed by hand, or with an empty path field: the reset forgets the page, and a
// path left in the field would be one that Next refuses. The pass ends: the next page's steps
// start from this one's answers.
void TForm1::BitBtn21Click()
{
    goNext();
    LabeledEdit1->clear();
    FormCreate();
    if (m_rowPageChosen)
        m_row->moveOn();
    else
        m_row->showCurrent();
    m_rowPageChosen = false;
    m_chosenPage = tovrell::PageDescription();
    setPreviewFinished(false);
}

void TForm1::openPages(const QStringList &pages)
{
    m_row->open(pages);
}

} // namespace tovrell::gui
