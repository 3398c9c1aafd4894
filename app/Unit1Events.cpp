// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard window's events: which handler each control and each page job runs, every one
// through the one error handler; the window's first frame, after which the later steps are
// built; its growing and its closing.
#include "PageJob.h"
#include "Unit1.h"
#include "batch/RemainingPagesStep.h"
#include "controls/LongLineMemo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QWindow>

namespace tovrell::gui {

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
        {BitBtn21, &TForm1::BitBtn21Click}, {m_remainingButton, &TForm1::remainingPagesClick},
        {m_undoButton, &TForm1::undoClick},
    };
    for (const auto &[button, handler] : clicks)
        onClick(button, handler);
    const QList<std::pair<QLineEdit *, QAbstractButton *>> enterPresses = {{LabeledEdit2, BitBtn3},
                                                                           {LabeledEdit3, BitBtn11},
                                                                           {LabeledEdit4, BitBtn11},
                                                                           {Edit1, BitBtn13}};
    for (const auto &[field, next] : enterPresses)
        connect(field, &QLineEdit::returnPressed, next, &QAbstractButton::click);
    connect(m_remaining, &RemainingPagesStep::left, this, [this](bool applied) {
        m_errors.run([this, applied] { remainingPagesLeft(applied); });
    });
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
    if (m_remaining)
        m_remaining->finishNow();
    FormClose();
    event->accept();
}

} // namespace tovrell::gui
