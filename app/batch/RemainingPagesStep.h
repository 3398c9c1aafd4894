// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "batch/AppliedPage.h"
#include "batch/PlannedPage.h"
#include "safewrite/UndoSession.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QStandardItemModel;
class QTreeView;
class QProgressBar;
class QPushButton;

namespace tovrell::gui {

class PageJob;
class StandardErrorHandler;
class UserDialogs;

// The step that takes the remaining pages of the row at once. A dry run first lists what Apply
// would do to each page; Apply then writes them one by one on the worker, each as a pass with
// Next alone would, with a bar of progress and Cancel, which stops between pages; the list then
// says what happened to each, and Undo puts back what was written while the step is open.
class RemainingPagesStep : public QWidget
{
    Q_OBJECT

public:
    RemainingPagesStep(QWidget *window, QSize designSize, UserDialogs &dialogs,
                       const StandardErrorHandler &errors);
    // Waits for the page being read or written; its outcome is dropped.
    ~RemainingPagesStep() override;

    // Starts the dry run for `pages` with the answers the steps hold.
    void start(const QStringList &pages, const Answers &answers);
    // Waits for the page being read or written, and lets the copies for Undo go: the window
    // closes.
    void finishNow();

signals:
    // The user leaves the step: Back or Cancel before anything was written (`applied` false), or
    // Finish at the end.
    void left(bool applied);

private:
    enum class Stage
    {
        Checking, // the dry run
        Checked,  // its list shown, nothing written
        Applying,
        Applied,
        Undoing,
        Undone,
    };

    // A page as the list shows it: a line, and the changes under it.
    struct ListedPage
    {
        QString line;
        QStringList details;
    };

    void buildControls();
    void onClick(QPushButton *button, void (RemainingPagesStep::*handler)());
    void showStage(Stage stage);
    void showList(const QList<ListedPage> &pages);
    void showProgress(int done, const QString &page);

    void checkNext();
    void applyNext();
    void backClicked();
    void applyClicked();
    void cancelClicked();
    void undoClicked();
    void finishClicked();
    void saveListClicked();

    QString checkedSummary() const;
    QString appliedSummary() const;

    UserDialogs &m_dialogs;
    const StandardErrorHandler &m_errors;
    PageJob *m_job;
    UndoSession m_undo;

    QStringList m_pages;
    Answers m_answers;
    std::vector<PlannedPage> m_planned;
    std::vector<AppliedPage> m_applied;
    Stage m_stage = Stage::Checked;
    bool m_cancelled = false;

    QLabel *m_heading = nullptr;
    QList<ListedPage> m_listed;
    QTreeView *m_list = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_finish = nullptr;
};

} // namespace tovrell::gui
