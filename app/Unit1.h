// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnswerPass.h"
#include "AnswerSteps.h"
#include "InterruptedWriteOffers.h"
#include "LeftUndoOffers.h"
#include "PageRow.h"
#include "StandardErrorHandler.h"
#include "Steps.h"
#include "answers/AnswerFiles.h"
#include "controls/ControlAnchors.h"
#include "page/ApplyHead.h"
#include "page/PagePreview.h"
#include "safewrite/SafeFileWriter.h"
#include "safewrite/UndoSession.h"

#include <QWidget>

class QAbstractButton;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;

namespace tovrell::gui {

class PageJob;
class LongLineMemo;
class RemainingPagesStep;
class PageView;
class StepInputGuard;
class UserDialogs;

// The wizard window: eleven stacked steps, one visible at a time. Step 1 chooses or creates
// the target page, steps 2 to 8 store one answer each, step 9 offers Done, step 10 is the
// working notice and step 11 the editable preview with Apply and Finish.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    TForm1(UserDialogs &dialogs, const tovrell::AnswerFiles &answers, QWidget *parent = nullptr);
    // Waits for the page being read or written before the state its work uses goes.
    ~TForm1() override;

    // The window's size as designed: its smallest, and its first.
    static constexpr QSize DesignSize{537, 242};

    // The pages the wizard was started on: step 1 shows the first as if typed, and each Finish
    // moves on to the next.
    void openPages(const QStringList &pages);

    // The About window that step 1's About button shows modally.
    void setAboutBox(QDialog *aboutBox) { m_aboutBox = aboutBox; }

    // How long writing a page waits for another copy of the program writing it to finish.
    void setPageLockWait(std::chrono::milliseconds wait) { m_pageLockWait = wait; }

    QString targetPath() const { return TargetPath; }
    tovrell::PageKind targetKind() const { return TargetKind; }

    // Steps 2 to 11 are built once step 1 is on screen (or when one of them is first needed):
    // the window shows as soon as its first step is ready.
    void setVisible(bool visible) override;

    // Looks for pages whose write was cut off (the program killed, the power gone) and offers
    // to put each back from its backup. Runs at start, and before Apply for the chosen page.
    void checkInterruptedWrites();

signals:
    // Step 1 has been painted on screen for the first time, and every step is built.
    void firstStepShown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void FormCreate();
    void FormClose();
    void LabeledEdit1Change();
    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn22Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Memo1Change();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn12Click();
    void BitBtn13Click();
    void BitBtn14Click();
    void BitBtn15Click();
    void BitBtn16Click();
    void BitBtn17Click();
    void BitBtn18Click();
    void BitBtn19Click();
    void BitBtn20Click();
    void BitBtn21Click();

private:
    // Built in Unit1Layout.cpp; the events connected in Unit1Events.cpp.
    void setUpWindow();
    void createFirstStep();
    void createLaterSteps(); // once; connects their handlers
    void createStep1();
    void createAnswerSteps();
    void createFinalSteps();
    void setTabOrders();
    void connectHandlers();
    void connectLaterHandlers();
    void onClick(QAbstractButton *button, void (TForm1::*handler)());
    void onFinished(PageJob *job);

    // Hides the visible step, shows `step` and sets its caption.
    void showStep(Step step);
    Step visibleStep() const { return m_step; }
    // Next and Back: the moves of the visible step.
    void goNext() { showStep(nextStep(m_step)); }
    void goBack() { showStep(previousStep(m_step)); }
    // Step 1 refuses the page: the user is told why; a page of the row is passed over.
    void refusePage(const QString &path, const QString &why);

    // Stores the visible step's answer, as its Next does.
    void storeAnswer(tovrell::Answer which);

    // Step 11's buttons: Apply and Back at first, Finish alone once the file is written.
    void setPreviewFinished(bool finished);
    // While the page is being written, step 11 takes no edit and no press.
    void setApplying(bool applying);
    // Step 1 reads the chosen page's head, then shows its answers on the steps.
    void pageChosen(const tovrell::PageDescription &page);
    // Reads the page and drafts its head on the worker, the working step on screen.
    void draftPreview();
    // Done's second half, once the page has been read: shows the drafted head, or refuses a page
    // in an encoding the wizard cannot read.
    void pageRead(tovrell::PagePreview preview);
    // Done found the page saying other answers than step 1 read: takes the answers the user has
    // not changed from the page again, saying so when it changed on disk, and drafts anew.
    void answersReadAgain(tovrell::PageDescription page);
    // Create new's second half, once the page has been made empty or that has failed.
    void pageCreated(const QString &path, const tovrell::PageWriteResult &result);
    // Apply's second half, once the page has been written or the write has failed.
    void applyFinished(tovrell::PageWriteResult result);

    // The report step offers the row's remaining pages while the pass's page is the row's, with
    // pages after it; they are taken on a step of their own (Unit1Remaining.cpp).
    void showRemainingOffer();
    void remainingPagesClick();
    void remainingPagesLeft(bool applied);
    // Step 11's Undo, once Apply has written the page (Unit1Apply.cpp, with Apply's outcome).
    void undoClick();
    void undoFinished(const std::vector<tovrell::PageWriteResult> &results);

    // Where each control goes as the window grows; built in Unit1Layout.cpp.
    void anchorStep1();
    void anchorLaterSteps();

    UserDialogs &m_dialogs;
    StandardErrorHandler m_errors;
    tovrell::AnswerFiles m_answers;
    QDialog *m_aboutBox = nullptr;

    // The wizard state shared by the steps.
    QString TargetPath;
    tovrell::PageKind TargetKind = tovrell::PageKind::Existing;
    Step m_step = Step::ChooseFile;
    ControlAnchors m_anchors;
    // The page step 1 last read, as it then was: its answers fill the steps once, and what Apply
    // changes in its head is told against it. Forgotten when a pass ends.
    tovrell::PageDescription m_chosenPage;
    // The page and its draft as Done read them: what Apply writes, and how.
    tovrell::PagePreview m_preview;

    QList<QWidget *> m_panels; // Panel1, then Panel2 .. Panel11 and the remaining pages' step

    QLineEdit *LabeledEdit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn22 = nullptr;

    QLineEdit *LabeledEdit2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    LongLineMemo *Memo1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label25 = nullptr;            // the report step's list of changes
    QScrollArea *m_changesArea = nullptr; // which scrolls it
    QWidget *m_changesColumn = nullptr;   // which stands above the offer of the remaining pages
    QLabel *Label26 = nullptr;            // step 1: which of the pages given is chosen
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    LongLineMemo *Memo2 = nullptr;
    QPushButton *BitBtn7 = nullptr;
    QPushButton *BitBtn8 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QPushButton *BitBtn9 = nullptr;
    QPushButton *BitBtn10 = nullptr;
    QLineEdit *LabeledEdit3 = nullptr;
    QLineEdit *LabeledEdit4 = nullptr;
    QPushButton *BitBtn11 = nullptr;
    QPushButton *BitBtn12 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn13 = nullptr;
    QPushButton *BitBtn14 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QPushButton *BitBtn15 = nullptr;
    QPushButton *BitBtn16 = nullptr;

    QPushButton *BitBtn17 = nullptr;
    QPushButton *BitBtn18 = nullptr;
    LongLineMemo *Memo3 = nullptr;
    LongLineMemo *Memo4 = nullptr;
    QPushButton *BitBtn19 = nullptr;
    QPushButton *BitBtn20 = nullptr;
    QPushButton *BitBtn21 = nullptr;
    QPushButton *m_remainingButton = nullptr; // step 9: the row's remaining pages at once
    QPushButton *m_undoButton = nullptr;      // step 11, once the page is written
    RemainingPagesStep *m_remaining = nullptr;
    // The page as it was before Apply, kept until Finish or the window closes.
    tovrell::UndoSession m_undo;
    std::unique_ptr<LeftUndoOffers> m_leftUndo; // copies a closed copy of the program left
    std::unique_ptr<PageRow> m_row;             // the pages the wizard was started on
    std::unique_ptr<AnswerSteps> m_steps;       // steps 2 to 8 as answers
    std::unique_ptr<AnswerPass> m_pass;         // what they were filled from for the chosen page
    std::unique_ptr<InterruptedWriteOffers> m_offers; // pages whose write was cut off put back
    PageView *m_pageView = nullptr;         // in Memo4's place once an existing page is written
    StepInputGuard *m_inputGuard = nullptr; // input meant for one step never acts on the next
    PageJob *m_readJob = nullptr;           // reads the page while the window keeps answering
    PageJob *m_applyJob = nullptr;          // writes the page while the window keeps answering
    bool m_rowPageChosen = false;           // the page of this pass is the row's current one
    std::chrono::milliseconds m_pageLockWait = tovrell::DefaultLockWait;
};

} // namespace tovrell::gui
