// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "AccessibleRoles.h"
#include "Errors.h"
#include "PageJob.h"
#include "UserDialogs.h"
#include "Version.h"
#include "controls/LongLineMemo.h"
#include "controls/MemoText.h"
#include "controls/StepInputGuard.h"
#include "encoding/PageCharset.h"
#include "head/HeadComposer.h"
#include "pageview/PageView.h"
#include "safewrite/SafeFileWriter.h"

#include <QCloseEvent>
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
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QToolButton>

namespace tovrell::gui {

using tovrell::AnswerFileName::AuthorReplyTo;
using tovrell::AnswerFileName::Description;
using tovrell::AnswerFileName::Keywords;
using tovrell::AnswerFileName::Pragma;
using tovrell::AnswerFileName::Refresh;
using tovrell::AnswerFileName::Robots;
using tovrell::AnswerFileName::Title;

namespace {

const QString NoTarget = QStringLiteral("none");

QString captionOf(int step)
{
    if (step <= 8)
        return QStringLiteral("%1 - Step %2").arg(tovrell::ProductTitle).arg(step);
    if (step == 9)
        return QStringLiteral("%1 - Report").arg(tovrell::ProductTitle);
    return QString::fromLatin1(tovrell::ProductTitle);
}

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

// Answers are kept in the program's own Windows-1251.
QByteArray answer(const QLineEdit *edit)
{
    return tovrell::TextEncoding::windows1251().encode(edit->text());
}

// A memo still being filled is filled to its end first.
QByteArray answer(LongLineMemo *memo)
{
    memo->finishFill();
    return tovrell::TextEncoding::windows1251().encode(memoText(memo));
}

QString fromAnswers(const QByteArray &bytes)
{
    return tovrell::TextEncoding::windows1251().decode(bytes);
}

} // namespace

TForm1::TForm1(UserDialogs &dialogs, const tovrell::AnswerFiles &answers, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_errors(dialogs), m_answers(answers)
{
    setObjectName(QStringLiteral("Form1"));
    installAccessibleRoles();
    setWindowTitle(QString::fromLatin1(tovrell::ProductTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    setFixedSize(537, 242);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    createSteps();
    m_readJob = new PageJob(this);
    m_readJob->setObjectName(QStringLiteral("ReadJob"));
    m_applyJob = new PageJob(this);
    m_applyJob->setObjectName(QStringLiteral("ApplyJob"));
    connectHandlers();
    FormCreate();
}

void TForm1::onClick(QAbstractButton *button, void (TForm1::*handler)())
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { m_errors.run([this, handler] { (this->*handler)(); }); });
}

void TForm1::connectHandlers()
{
    connect(LabeledEdit1, &QLineEdit::textChanged, this,
            [this] { m_errors.run([this] { LabeledEdit1Change(); }); });
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { m_errors.run([this] { Memo1Change(); }); });
    onClick(SpeedButton1, &TForm1::SpeedButton1Click);
    const QList<std::pair<QAbstractButton *, void (TForm1::*)()>> clicks = {
        {BitBtn1, &TForm1::BitBtn1Click},   {BitBtn2, &TForm1::BitBtn2Click},
        {BitBtn3, &TForm1::BitBtn3Click},   {BitBtn4, &TForm1::BitBtn4Click},
        {BitBtn5, &TForm1::BitBtn5Click},   {BitBtn6, &TForm1::BitBtn6Click},
        {BitBtn7, &TForm1::BitBtn7Click},   {BitBtn8, &TForm1::BitBtn8Click},
        {BitBtn9, &TForm1::BitBtn9Click},   {BitBtn10, &TForm1::BitBtn10Click},
        {BitBtn11, &TForm1::BitBtn11Click}, {BitBtn12, &TForm1::BitBtn12Click},
        {BitBtn13, &TForm1::BitBtn13Click}, {BitBtn14, &TForm1::BitBtn14Click},
        {BitBtn15, &TForm1::BitBtn15Click}, {BitBtn16, &TForm1::BitBtn16Click},
        {BitBtn17, &TForm1::BitBtn17Click}, {BitBtn18, &TForm1::BitBtn18Click},
        {BitBtn19, &TForm1::BitBtn19Click}, {BitBtn20, &TForm1::BitBtn20Click},
        {BitBtn21, &TForm1::BitBtn21Click}, {BitBtn22, &TForm1::BitBtn22Click},
    };
    for (const auto &[button, handler] : clicks)
        onClick(button, handler);
    // The keyboard: Ctrl+O browses on step 1, as the Browse button does; Enter in a one-line
    // field presses its step's Next, as a default button would (a memo keeps Enter for a line).
    auto *browse = new QShortcut(QKeySequence::Open, m_panels[0], nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    connect(browse, &QShortcut::activated, this,
            [this] { m_errors.run([this] { SpeedButton1Click(); }); });
    const QList<std::pair<QLineEdit *, QAbstractButton *>> enterPresses = {{LabeledEdit1, BitBtn2},
                                                                           {LabeledEdit2, BitBtn3},
                                                                           {LabeledEdit3, BitBtn11},
                                                                           {LabeledEdit4, BitBtn11},
                                                                           {Edit1, BitBtn13}};
    for (const auto &[field, next] : enterPresses)
        connect(field, &QLineEdit::returnPressed, next, &QAbstractButton::click);
    connect(m_readJob, &PageJob::finished, this, [this] { m_errors.run([this] { pageRead(); }); });
    connect(m_applyJob, &PageJob::finished, this,
            [this] { m_errors.run([this] { applyFinished(); }); });
}

void TForm1::showStep(int step)
{
    for (QWidget *panel : std::as_const(m_panels))
        panel->hide();
    m_panels[step - 1]->show();
    setWindowTitle(captionOf(step));
    focusFirstControl(m_panels[step - 1]);
    m_inputGuard->shown(m_panels[step - 1]);
}

// The step's first control in tab order takes the focus, so the keyboard carries on from
// the step the user sees rather than from a hidden one. A step without such a control (the
// working notice) takes the focus itself: no key may reach a hidden button.
void TForm1::focusFirstControl(QWidget *panel)
{
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (panel->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    panel->setFocus(Qt::OtherFocusReason);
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
    setWindowTitle(captionOf(1));
    TargetPath = NoTarget;
    TargetKind = tovrell::TargetKind::Existing;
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
    TargetKind = tovrell::TargetKind::Existing;
}

void TForm1::SpeedButton1Click()
{
    const QString chosen = m_dialogs.openFileName(this, QStringLiteral("все-файлы (*)"));
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    TargetPath = QDir::toNativeSeparators(chosen);
    TargetKind = tovrell::TargetKind::Existing;
    LabeledEdit1->setText(TargetPath);
}

void TForm1::BitBtn1Click()
{
    const QString chosen = m_dialogs.saveFileName(this, QStringLiteral("все файлы (*)"));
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
    tovrell::createEmptyFile(TargetPath);
    LabeledEdit1->setText(TargetPath);
    TargetKind = tovrell::TargetKind::New; // after the field, whose change sets Existing
}

void TForm1::BitBtn2Click()
{
    if (TargetPath == NoTarget || !QFileInfo(TargetPath).isFile())
        refuse(QStringLiteral("Файл не выбран или отсутствует"));
    else if (tovrell::isWidePage(TargetPath))
        refuse(tovrell::wideEncodingMessage());
    else {
        if (TargetKind == tovrell::TargetKind::Existing) {
            // Only the head is read here, so its answers are read in the encoding the head
            // itself shows: a page of any size is chosen at once.
            const tovrell::ExistingHead head = tovrell::readExistingHead(TargetPath);
            showPageAnswers(head.answers, head.charset.encoding);
        }
        showStep(2);
    }
}

// Each answer the page gives is shown as the user would have typed it; fields the page says
// nothing for keep what they hold, as on a second pass.
void TForm1::showPageAnswers(const tovrell::PageAnswers &answers,
                             const tovrell::TextEncoding &encoding)
{
    const auto show = [&encoding](const std::optional<QByteArray> &answer, auto *field) {
        if (answer)
            field->setText(encoding.decode(*answer));
    };
    show(answers.title, LabeledEdit2);
    show(answers.author, LabeledEdit3);
    show(answers.replyTo, LabeledEdit4);
    show(answers.refresh, Edit1);
    if (answers.description)
        Memo1->setText(encoding.decode(*answers.description));
    if (answers.keywords)
        Memo2->setText(encoding.decode(*answers.keywords));
    if (const auto robots = answers.robots) {
        QRadioButton *const choice[2][2] = {{RadioButton3, RadioButton4},  // noindex
                                            {RadioButton2, RadioButton1}}; // index
        choice[robots->index][robots->follow]->setChecked(true);
    }
    if (answers.cachingForbidden)
        (*answers.cachingForbidden ? RadioButton6 : RadioButton5)->setChecked(true);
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
    m_answers.writeLines(Title, {answer(LabeledEdit2)});
    showStep(3);
}

void TForm1::BitBtn4Click()
{
    showStep(1);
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
    m_answers.writeText(Description, answer(Memo1));
    showStep(4);
}

void TForm1::BitBtn6Click()
{
    showStep(2);
}

void TForm1::BitBtn7Click()
{
    m_answers.writeText(Keywords, answer(Memo2));
    showStep(5);
}

void TForm1::BitBtn8Click()
{
    showStep(3);
}

void TForm1::BitBtn9Click()
{
    const QByteArray index = QByteArrayLiteral("index");
    const QByteArray noindex = QByteArrayLiteral("noindex");
    const QByteArray follow = QByteArrayLiteral("follow");
    const QByteArray nofollow = QByteArrayLiteral("nofollow");
    QList<QByteArray> lines;
    if (RadioButton1->isChecked())
        lines = {index, follow};
    else if (RadioButton2->isChecked())
        lines = {index, nofollow};
    else if (RadioButton3->isChecked())
        lines = {noindex, nofollow};
    else if (RadioButton4->isChecked())
        lines = {noindex, follow};
    else {
        m_dialogs.showMessage(QStringLiteral("Не выбран ни один тип указаний для роботов"));
        return;
    }
    m_answers.writeLines(Robots, lines);
    showStep(6);
}

void TForm1::BitBtn10Click()
{
    showStep(4);
}

void TForm1::BitBtn11Click()
{
    m_answers.writeLines(AuthorReplyTo, {answer(LabeledEdit3), answer(LabeledEdit4)});
    showStep(7);
}

void TForm1::BitBtn12Click()
{
    showStep(5);
}

void TForm1::BitBtn13Click()
{
    const QByteArray delay = Edit1->text().isEmpty() ? tovrell::NoneMarker : answer(Edit1);
    m_answers.writeLines(Refresh, {delay});
    showStep(8);
}

void TForm1::BitBtn14Click()
{
    showStep(6);
}

void TForm1::BitBtn15Click()
{
    QByteArray caching;
    if (RadioButton5->isChecked())
        caching = tovrell::NoneMarker;
    else if (RadioButton6->isChecked())
        caching = QByteArrayLiteral("no-cache");
    else {
        m_dialogs.showMessage(QStringLiteral("Не выбран тип указаний браузеру"));
        return;
    }
    m_answers.writeLines(Pragma, {caching});
    showStep(9);
}

void TForm1::BitBtn16Click()
{
    showStep(7);
}

// Steps 9 to 11: compose, preview, apply, finish.

// Step 10 is shown while the page is read and the head composed on a worker thread (the
// page's encoding may take reading it to its end, and long answers take a while to compose);
// it has no button, so nothing acts meanwhile, and an error leaves the window there.
void TForm1::BitBtn17Click()
{
    showStep(10);
    Memo3->clear();
    auto page = std::make_shared<PageOnDisk>();
    m_pageOnDisk = page;
    const QString path = TargetPath;
    const tovrell::TargetKind kind = TargetKind;
    const tovrell::AnswerFiles &answers = m_answers; // nothing writes answers on this step
    m_readJob->start([page, path, kind, &answers] {
        try {
            if (kind == tovrell::TargetKind::Existing) {
                page->charset = tovrell::detectPageCharset(path);
                // A page that has become UTF-16 or UTF-32 since it was chosen gets a
                // Windows-1251 head here: Apply reads it again and refuses it.
                if (page->charset.wide)
                    page->charset = {};
                page->head = tovrell::readExistingHead(path);
            }
            const tovrell::TextEncoding &encoding = page->charset.encoding;
            page->draft = tovrell::draftHead(tovrell::composeHead(answers, encoding), page->head,
                                             encoding, page->charset.byteOrderMark);
        } catch (...) {
            page->error = std::current_exception();
        }
    });
}

// The preview also shows everything the page has in front of its <body that the wizard does
// not write itself: Apply keeps it, and nothing leaves the page without having been on screen.
void TForm1::pageRead()
{
    const PageOnDisk &page = *m_pageOnDisk;
    if (page.error)
        std::rethrow_exception(page.error);
    m_headEncoding = page.charset.encoding;
    if (page.head.tooLarge)
        m_dialogs.showMessage(
            QStringLiteral("Часть файла перед тегом <body> слишком велика для заголовка страницы "
                           "(больше %1 МБ) и не будет разобрана: при записи она будет заменена "
                           "целиком.")
                .arg(tovrell::MaxHeadSize / (1024 * 1024)));
    Memo3->setText(fromAnswers(page.draft.block.join("\r\n")));
    Memo4->setText(page.draft.preview);
    m_keptText = page.draft.kept;
    setPreviewFinished(false);
    showStep(11);
}

void TForm1::BitBtn18Click()
{
    showStep(8);
}

// The page is written on a worker thread, so that the window keeps answering while a page of
// many megabytes is written. Apply stays disabled until then: one write at a time.
void TForm1::BitBtn19Click()
{
    // A page left mixed by a write that was cut off is first made whole again, if the user
    // wishes, so that the head goes into the page as it was.
    if (!offerInterruptedWrites(TargetPath))
        return;
    // A large head may still be reaching the preview; what is written is the whole of it.
    Memo4->finishFill();
    const QByteArray headText = tovrell::encodePreview(memoText(Memo4), m_headEncoding, m_keptText);
    setApplying(true);
    auto result = std::make_shared<tovrell::PageWriteResult>();
    m_writeResult = result;
    const QString path = TargetPath;
    const tovrell::TargetKind kind = TargetKind;
    QThread *owner = thread();
    m_applyJob->start([result, path, kind, headText, owner] {
        try {
            *result = tovrell::applyHead(path, kind, headText);
        } catch (const std::exception &error) { // out of memory, say
            *result = tovrell::PageWriteResult::of(tovrell::PageWriteResult::Outcome::Failed, path);
            result->error = QString::fromUtf8(error.what());
        }
        // Made here without a parent, the file belongs to this worker until handed over.
        if (result->written)
            result->written->moveToThread(owner);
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

void TForm1::applyFinished()
{
    setApplying(false);
    tovrell::PageWriteResult result = std::move(*m_writeResult);
    if (!result.succeeded()) {
        showWriteFailure(result);
        return;
    }
    if (result.written) {
        // The page view reads only what it shows: laying out a whole large page, or a line of
        // many megabytes, in the memo would hold the window for seconds.
        m_pageView->show(); // first, so that the page is wrapped once, to the shown width
        m_pageView->setPage(std::move(result.written), m_headEncoding);
        Memo4->hide();
        Memo3->clear();
    }
    setPreviewFinished(true);
}

void TForm1::checkInterruptedWrites()
{
    m_errors.run([this] { offerInterruptedWrites(); });
}

void TForm1::showWriteFailure(const tovrell::PageWriteResult &result)
{
    using Outcome = tovrell::PageWriteResult::Outcome;
    switch (result.outcome) {
    case Outcome::Written:
        return;
    case Outcome::WidePage:
        refuse(result.message());
        return;
    case Outcome::WriteFailed:
        m_dialogs.showMessage(result.message());
        return;
    case Outcome::OriginalKept:
        m_dialogs.showMessage(result.message());
        m_dialogs.showMessage(result.backupMessage());
        return;
    case Outcome::CannotOpen:
    case Outcome::CannotCreate:
    case Outcome::StreamBrokeOff:
    case Outcome::Busy:
    case Outcome::NoBackup:
    case Outcome::Failed:
        m_errors.show(result.message());
        return;
    }
}

bool TForm1::offerInterruptedWrites(const QString &page)
{
    const QString realPage = page.isEmpty() ? QString() : tovrell::realPathOf(page);
    const QList<tovrell::InterruptedWrite> interrupted =
        tovrell::findInterruptedWrites(tovrell::SafeFileWriter::defaultBackupFolder());
    for (const tovrell::InterruptedWrite &write : interrupted) {
        if (!page.isEmpty() && write.page != realPage)
            continue;
        const QString question =
            QStringLiteral("Запись файла %1 была прервана, и файл мог остаться испорченным. Его "
                           "прежнее содержимое сохранено в %2.\n\nВосстановить файл из этой "
                           "копии?")
                .arg(QDir::toNativeSeparators(write.page), QDir::toNativeSeparators(write.backup));
        if (!m_dialogs.askYesNo(question))
            continue;
        const tovrell::PageWriteResult restored = tovrell::restoreInterruptedWrite(write);
        if (!restored.succeeded()) {
            showWriteFailure(restored);
            return false;
        }
    }
    return true;
}

void TForm1::BitBtn20Click()
{
    showStep(8);
}

void TForm1::BitBtn21Click()
{
    showStep(1);
    FormCreate();
    setPreviewFinished(false);
}

} // namespace tovrell::gui
