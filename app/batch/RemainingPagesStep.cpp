// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/RemainingPagesStep.h"

#include "ControlNames.h"
#include "PageJob.h"
#include "Pictures.h"
#include "StandardErrorHandler.h"
#include "UserDialogs.h"
#include "batch/PageListFile.h"
#include "page/ApplyHead.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace tovrell::gui {

namespace {

// Minimum size for every button of the step; the layout may widen a button whose text needs more.
const QSize ButtonSize(107, 25);

QPushButton *makeButton(QWidget *step, const QString &name, const QString &text,
                        const QString &glyph)
{
    auto *button = new QPushButton(Pictures::glyph(glyph), text, step);
    button->setObjectName(name);
    button->setIconSize(QSize(16, 16));
    button->setAutoDefault(true);
    button->setMinimumSize(ButtonSize);
    return button;
}

// One list line per undo result: the page path with native separators, then either the restored
// mark or, on failure, the result's own message after a dash.
QString undoneText(const PageWriteResult &result)
{
    const QString page = QDir::toNativeSeparators(result.path);
    if (result.succeeded())
        return QStringLiteral("%1: восстановлена").arg(page);
    return QStringLiteral("%1: не восстановлена — %2").arg(page, result.message());
}

} // namespace

RemainingPagesStep::RemainingPagesStep(QWidget *window, QSize designSize, UserDialogs &dialogs,
                                       const StandardErrorHandler &errors)
    : QWidget(window), m_dialogs(dialogs), m_errors(errors), m_job(new PageJob(this))
{
    setObjectName(ControlName::RemainingPagesStep);
    setGeometry(QRect(QPoint(0, 0), designSize));
    buildControls();
    // Each finished piece of work is completed inside m_errors.run, as every click is, so an error
    // thrown while completing it goes to the error handler.
    connect(m_job, &PageJob::finished, this,
            [this] { m_errors.run([this] { m_job->complete(); }); });
    hide();
}

RemainingPagesStep::~RemainingPagesStep()
{
    // Deleted here, before the members are destroyed, rather than by QObject's child deletion,
    // which comes after them: work on the worker holds a pointer to m_undo.
    delete m_job;
}

void RemainingPagesStep::buildControls()
{
    m_heading = new QLabel(this);
    m_heading->setObjectName(ControlName::RemainingPagesHeading);
    // Plain text, so a page name with markup characters shows as it is.
    m_heading->setTextFormat(Qt::PlainText);

    // A row per page, what happens to it under it; the view lays out only the rows it shows, so
    // a site of thousands of pages scrolls as quickly as ten.
    m_rows = new QStandardItemModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(ControlName::RemainingPagesList);
    m_list->setAccessibleName(QStringLiteral("Остальные страницы"));
    m_list->setModel(m_rows);
    m_list->setHeaderHidden(true);
    m_list->setUniformRowHeights(true);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(16);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideMiddle);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(ControlName::RemainingPagesProgress);
    // Shows the pages done and the total: 3 and 40 while the fourth of 40 pages is read.
    m_progress->setFormat(QStringLiteral("%v из %m"));

    m_save = makeButton(this, ControlName::SaveListButton, QStringLiteral("Сохранить список..."),
                        QStringLiteral("form-filling"));
    m_back = makeButton(this, ControlName::RemainingBackButton, QStringLiteral("Назад"),
                        QStringLiteral("arrow-left"));
    m_cancel = makeButton(this, ControlName::RemainingCancelButton, QStringLiteral("Отмена"),
                          QStringLiteral("arrow-left"));
    m_undoButton = makeButton(this, ControlName::RemainingUndoButton,
                              QStringLiteral("Отменить запись"), QStringLiteral("arrow-left"));
    m_apply = makeButton(this, ControlName::RemainingApplyButton, QStringLiteral("Применить"),
                         QStringLiteral("form-filling"));
    m_finish = makeButton(this, ControlName::RemainingFinishButton, QStringLiteral("Всё"),
                          QStringLiteral("tick"));

    // The list takes what the window gives; the buttons keep to the bottom corners.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    // Save stays at the left; the stretch pushes the other buttons to the right, where showStage
    // decides which of them show.
    buttons->addStretch(1);
    for (QPushButton *button : {m_back, m_cancel, m_undoButton, m_apply, m_finish})
        buttons->addWidget(button);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 9);
    column->addWidget(m_heading);
    column->addWidget(m_list, 1);
    column->addWidget(m_progress);
    column->addLayout(buttons);

    onClick(m_save, &RemainingPagesStep::saveListClicked);
    onClick(m_back, &RemainingPagesStep::backClicked);
    onClick(m_cancel, &RemainingPagesStep::cancelClicked);
    onClick(m_undoButton, &RemainingPagesStep::undoClicked);
    onClick(m_apply, &RemainingPagesStep::applyClicked);
    onClick(m_finish, &RemainingPagesStep::finishClicked);
}

// Runs the handler through a pointer to member inside m_errors.run, so an Error thrown by a click,
// such as one from savePageList, goes to the handler rather than out of the slot.
void RemainingPagesStep::onClick(QPushButton *button, void (RemainingPagesStep::*handler)())
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { m_errors.run([this, handler] { (this->*handler)(); }); });
}

void RemainingPagesStep::start(const QStringList &pages, const Answers &answers)
{
    // Every result of an earlier run is dropped, m_listed too, so Save never writes an old list.
    m_pages = pages;
    m_answers = answers;
    m_planned.clear();
    m_applied.clear();
    m_cancelled = false;
    m_rows->clear();
    m_listed.clear();
    // One step of the bar per page: 40 pages give a range of 0 to 40.
    m_progress->setRange(0, int(pages.size()));
    showStage(Stage::Checking);
    checkNext();
}

void RemainingPagesStep::finishNow()
{
    // Set first so that, should a callback still arrive, checkNext or applyNext stops instead of
    // starting another page.
    m_cancelled = true;
    m_job->finishNow();
    m_undo.release();
}

// Which controls each stage shows: the bar and Cancel while pages are read or written, the list's
// own buttons once it is complete.
void RemainingPagesStep::showStage(Stage stage)
{
    m_stage = stage;
    // Checking, Applying and Undoing are the stages with work on the worker; the others wait for
    // the user.
    const bool working =
        stage == Stage::Checking || stage == Stage::Applying || stage == Stage::Undoing;
    m_progress->setVisible(working);
    m_cancel->setVisible(working);
    // Cancel shows during Undo but stays disabled: the undo is one piece of work with no stop
    // between pages.
    m_cancel->setEnabled(stage != Stage::Undoing);
    m_save->setVisible(!working);
    m_back->setVisible(stage == Stage::Checked);
    m_apply->setVisible(stage == Stage::Checked);
    // Apply is enabled only when at least one page plans changes; otherwise it stays disabled.
    m_apply->setEnabled(std::any_of(m_planned.begin(), m_planned.end(), [](const PlannedPage &p) {
        return p.status == PlannedPage::Status::Changes;
    }));
    m_undoButton->setVisible(stage == Stage::Applied);
    // Undo is enabled only when the session holds records.
    m_undoButton->setEnabled(!m_undo.records().isEmpty());
    m_finish->setVisible(stage == Stage::Applied || stage == Stage::Undone);
    switch (stage) {
    case Stage::Checking:
        m_heading->setText(QStringLiteral("Проверка остальных страниц..."));
        break;
    case Stage::Checked:
        m_heading->setText(checkedSummary());
        break;
    case Stage::Applying:
        break;
    case Stage::Applied:
        m_heading->setText(appliedSummary());
        break;
    case Stage::Undoing:
        m_heading->setText(QStringLiteral("Восстановление страниц..."));
        break;
    case Stage::Undone:
        break;
    }
    // Focus goes to the first visible, enabled button in this order: Apply after a dry run with
    // changes, Back after one without, Cancel while working.
    for (QPushButton *button : {m_apply, m_finish, m_cancel, m_back})
        if (button->isVisible() && button->isEnabled()) {
            button->setFocus();
            break;
        }
}

void RemainingPagesStep::showList(const QList<ListedPage> &pages)
{
    // Kept so that Save writes exactly what the list shows.
    m_listed = pages;
    m_rows->clear();
    for (const ListedPage &page : pages) {
        auto *row = new QStandardItem(page.line);
        for (const QString &detail : page.details)
            row->appendRow(new QStandardItem(detail));
        m_rows->appendRow(row);
    }
    m_list->expandAll();
}

void RemainingPagesStep::showProgress(int done, const QString &page)
{
    m_progress->setValue(done);
    // An empty page name leaves the heading as it is; otherwise it names the stage and the file
    // name without its folder.
    if (!page.isEmpty())
        m_heading->setText(QStringLiteral("%1: %2").arg(
            m_stage == Stage::Applying ? QStringLiteral("Запись") : QStringLiteral("Проверка"),
            QFileInfo(page).fileName()));
}

// One page per piece of work on the worker: the window answers between pages, and Cancel is
// taken there.
void RemainingPagesStep::checkNext()
{
    // Pages already planned, which is also the index of the next page to read, since each callback
    // appends one and calls back in here.
    const int done = int(m_planned.size());
    if (m_cancelled) {
        // Cancel during the dry run leaves the step with nothing written.
        emit left(false);
        return;
    }
    if (done == m_pages.size()) {
        QList<ListedPage> pages;
        for (const PlannedPage &planned : m_planned) {
            // A page with changes lists its native path with the changes under it; any other page
            // is one line of its own text.
            if (planned.status == PlannedPage::Status::Changes)
                pages.append({QDir::toNativeSeparators(planned.path), planned.changes});
            else
                pages.append({planned.text(), {}});
        }
        showList(pages);
        showStage(Stage::Checked);
        return;
    }
    showProgress(done, m_pages[done]);
    // The work copies the page and the answers and touches no member; the callback appends the
    // result and goes on to the next page.
    m_job->start([page = m_pages[done], answers = m_answers] { return planPage(page, answers); },
                 [this](PlannedPage planned) {
                     m_planned.push_back(std::move(planned));
                     checkNext();
                 });
}

void RemainingPagesStep::applyNext()
{
    const int done = int(m_applied.size());
    // Stops when every planned page is done or Cancel was taken: with 10 planned and Cancel during
    // the fifth, that page finishes, then 5 results and 5 not-written lines are listed.
    if (done == int(m_planned.size()) || m_cancelled) {
        QList<ListedPage> pages;
        for (const AppliedPage &applied : m_applied)
            pages.append({applied.text(), {}});
        for (int i = done; i < int(m_planned.size()); ++i)
            pages.append({QStringLiteral("%1: не записана — запись остановлена")
                              .arg(QDir::toNativeSeparators(m_planned[i].path)),
                          {}});
        showList(pages);
        showStage(Stage::Applied);
        return;
    }
    showProgress(done, m_planned[done].path);
    // The worker records what it overwrites in m_undo through this pointer; the destructor keeps
    // the session alive while the job exists.
    m_job->start([planned = m_planned[done], answers = m_answers,
                  undo = &m_undo] { return applyPlanned(planned, answers, undo); },
                 [this](AppliedPage applied) {
                     m_applied.push_back(std::move(applied));
                     applyNext();
                 });
}

void RemainingPagesStep::backClicked()
{
    emit left(false);
}

void RemainingPagesStep::applyClicked()
{
    m_cancelled = false;
    m_progress->setRange(0, int(m_planned.size()));
    showStage(Stage::Applying);
    applyNext();
}

// Taken between pages: the page being read or written is finished first.
void RemainingPagesStep::cancelClicked()
{
    // Only marks the stop, which checkNext or applyNext sees once the page in hand is done; the
    // button turns off so the click is taken once.
    m_cancelled = true;
    m_cancel->setEnabled(false);
}

void RemainingPagesStep::undoClicked()
{
    showStage(Stage::Undoing);
    m_progress->setRange(0, 0); // Undo says nothing until every page is back
    // The whole undo is one piece of work on the worker; the callback lists one line per result.
    m_job->start([undo = &m_undo] { return undoApply(*undo); },
                 [this](std::vector<PageWriteResult> results) {
                     QList<ListedPage> pages;
                     qsizetype undone = 0;
                     for (const PageWriteResult &result : results) {
                         pages.append({undoneText(result), {}});
                         // A success adds one: 5 results with 4 restored put 4 and 5 in the
                         // heading.
                         undone += result.succeeded();
                     }
                     showList(pages);
                     showStage(Stage::Undone);
                     m_heading->setText(
                         QStringLiteral("Восстановлены: %1 из %2").arg(undone).arg(results.size()));
                 });
}

void RemainingPagesStep::finishClicked()
{
    m_undo.release();
    emit left(true);
}

void RemainingPagesStep::saveListClicked()
{
    // The dialog starts in the folder of the first page, or where it chooses when there are no
    // pages; an empty path means the user cancelled.
    const QString path = m_dialogs.saveFileName(
        window(), QStringLiteral("текстовые файлы (*.txt)"),
        m_pages.isEmpty() ? QString() : QFileInfo(m_pages.first()).absolutePath());
    if (path.isEmpty())
        return;
    QStringList lines;
    for (const ListedPage &page : std::as_const(m_listed)) {
        lines << page.line;
        for (const QString &detail : page.details)
            lines << QStringLiteral("    ") + detail;
    }
    // The heading as it stands heads the file; an Error from savePageList reaches the handler
    // through onClick.
    savePageList(path, m_heading->text(), lines);
}

QString RemainingPagesStep::checkedSummary() const
{
    int changes = 0;
    int unchanged = 0;
    for (const PlannedPage &planned : m_planned) {
        changes += planned.status == PlannedPage::Status::Changes;
        unchanged += planned.status == PlannedPage::Status::Unchanged;
    }
    // Skipped is every page neither changed nor unchanged: 10 pages with 6 changes and 3 unchanged
    // give 1 skipped.
    return QStringLiteral("Будут изменены: %1, без изменений: %2, пропущены: %3")
        .arg(changes)
        .arg(unchanged)
        .arg(int(m_planned.size()) - changes - unchanged);
}

QString RemainingPagesStep::appliedSummary() const
{
    int written = 0;
    int failed = 0;
    for (const AppliedPage &applied : m_applied) {
        written += applied.status == AppliedPage::Status::Written;
        failed += applied.status == AppliedPage::Status::Failed;
    }
    // The total is every planned page, so pages not reached after Cancel count in it but neither
    // as written nor as errors: 3 written and 1 failed of 10 give 3 of 10 and 1 error.
    return QStringLiteral("Записаны: %1 из %2, ошибок: %3")
        .arg(written)
        .arg(m_planned.size())
        .arg(failed);
}

} // namespace tovrell::gui
