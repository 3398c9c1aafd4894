// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "AccessibleRoles.h"
#include "ChangeList.h"
#include "ControlNames.h"
#include "Errors.h"
#include "PageJob.h"
#include "PagePaths.h"
#include "UserDialogs.h"
#include "controls/LongLineMemo.h"
#include "controls/MemoText.h"
#include "controls/StepFocus.h"
#include "controls/StepInputGuard.h"
#include "pageview/PageView.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tovrell::gui {

namespace {

const QString NoTarget = QStringLiteral("none");
// The filters of the Open and Save dialogs, both every file, each named as the design names it.
const QString OpenFilter = QStringLiteral("все-файлы (*)");
const QString SaveFilter = QStringLiteral("все файлы (*)");
// Create new shows the working step once the page's lock has kept it waiting this long.
constexpr int WorkingNoticeDelay = 150;

QString fromAnswer(const QByteArray &bytes)
{
    return tovrell::TextEncoding::windows1251().decode(bytes);
}

} // namespace

TForm1::TForm1(UserDialogs &dialogs, const tovrell::AnswerFiles &answers, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_errors(dialogs), m_answers(answers),
      m_anchors(DesignSize)
{
    installAccessibleRoles();
    setUpWindow();
    createFirstStep();
    m_row = std::make_unique<PageRow>(LabeledEdit1, Label26);
    m_readJob = new PageJob(this);
    m_readJob->setObjectName(ControlName::ReadJob);
    m_applyJob = new PageJob(this);
    m_applyJob->setObjectName(ControlName::ApplyJob);
    m_offers = std::make_unique<InterruptedWriteOffers>(
        m_dialogs, m_errors, *m_applyJob, [this] { return visibleStep(); },
        [this](Step step) { showStep(step); });
    m_leftUndo = std::make_unique<LeftUndoOffers>(
        m_dialogs, m_errors, *m_applyJob, [this] { return visibleStep(); },
        [this](Step step) { showStep(step); });
    connectHandlers();
    FormCreate();
}

TForm1::~TForm1()
{
    delete m_readJob;
    delete m_applyJob;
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
    focusFirstControl(this, panel);
    m_inputGuard->shown(panel);
}

void TForm1::storeAnswer(tovrell::Answer which)
{
    m_answers.store(which, m_steps->answerOn(which));
}

// The reset: no file chosen. Fields, answers and the visible step stay as they are.
void TForm1::FormCreate()
{
    setWindowTitle(captionOf(Step::ChooseFile));
    TargetPath = NoTarget;
    TargetKind = tovrell::PageKind::Existing;
}

void TForm1::FormClose()
{
    m_answers.deleteAll();
    m_undo.release();
}

void TForm1::checkInterruptedWrites()
{
    m_errors.run([this] { m_offers->offer(QString(), [this] { m_leftUndo->offer(); }); });
}

// Step 1: choose or create the target page.

void TForm1::LabeledEdit1Change()
{
    TargetPath = LabeledEdit1->text();
    TargetKind = tovrell::PageKind::Existing;
    m_row->fieldChanged();
}

void TForm1::SpeedButton1Click()
{
    if (m_applyJob->isRunning())
        return;
    const QString chosen =
        m_dialogs.openFileName(this, OpenFilter, dialogFolderOf(LabeledEdit1->text()));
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
    const QString chosen =
        m_dialogs.saveFileName(this, SaveFilter, dialogFolderOf(LabeledEdit1->text()));
    if (chosen.isEmpty())
        return;
    const QString path = newPagePath(chosen, m_dialogs);
    if (path.isEmpty())
        return;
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
        m_errors.showWriteFailure(result);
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
        m_errors.refuse(why);
        return;
    }
    m_errors.refuse(
        QStringLiteral("%1\n\nФайл %2 пропущен.").arg(why, QDir::toNativeSeparators(path)));
    m_row->moveOn();
}

// The steps take the page's answers once; the same page read again after a change keeps what the
// user changed since.
void TForm1::pageChosen(const tovrell::PageDescription &page)
{
    if (page.charset.unreadable) {
        refusePage(page.path, tovrell::unreadableEncodingMessage(*page.charset.unreadable));
        return;
    }
    const bool sameAsRead =
        page.path == m_chosenPage.path && page.identity && page.identity == m_chosenPage.identity;
    if (!sameAsRead) {
        createLaterSteps();
        m_pass->fill(page, !m_chosenPage.path.isEmpty() && page.path == m_chosenPage.path);
    }
    m_chosenPage = page;
    m_rowPageChosen = page.path == m_row->current();
    goNext();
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

// The last answer stored, the report step lists what the answers change in the chosen page.
void TForm1::BitBtn15Click()
{
    if (!m_steps->answerOn(tovrell::Answer::Caching).cachingAllowed) {
        m_dialogs.showMessage(QStringLiteral("Не выбран тип указаний браузеру"));
        return;
    }
    storeAnswer(tovrell::Answer::Caching);
    Label25->setText(changeList(m_chosenPage, m_answers.load(), m_pass->carried()));
    showRemainingOffer();
    goNext();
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
        m_errors.refuse(tovrell::unreadableEncodingMessage(*unreadable));
        return;
    }
    // The steps show what step 1 read: a page that says other answers now has changed since,
    // or (its head alone read then) is in another encoding than its head showed.
    if (preview.page.path == m_chosenPage.path && m_pass->saysOtherwise(preview.page)) {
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

// The answers the user has not changed since step 1 come from the page as it now is, and are
// stored; the head is drafted anew. A page changed on disk is said to have changed.
void TForm1::answersReadAgain(tovrell::PageDescription page)
{
    if (page.identity != m_chosenPage.identity)
        m_dialogs.showMessage(QStringLiteral("Файл %1 был изменён другой программой после того, "
                                             "как мастер прочитал его на шаге 1. Ответы, которые "
                                             "Вы не меняли, прочитаны из него заново.")
                                  .arg(QDir::toNativeSeparators(page.path)));
    m_pass->readAgain(page);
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
    m_offers->offer(TargetPath, [this] {
        // A large head may still be reaching the preview; what is written is the whole of it.
        Memo4->finishFill();
        setApplying(true);
        m_applyJob->start(
            [preview = m_preview, text = memoText(Memo4), undo = &m_undo] {
                return tovrell::applyHead(preview.page, preview.draft, text, undo);
            },
            [this](tovrell::PageWriteResult result) { applyFinished(std::move(result)); });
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
    m_undo.release();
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
