// Times Apply on a large existing page through the wizard window, the preview of the new
// content included, beside the core's apply alone and a plain read-and-write copy of the same
// page. Prints the figures; it checks no goal itself.
#include "AnswerFiles.h"
#include "ChunkedTextFill.h"
#include "TargetFile.h"
#include "Unit1.h"
#include "UserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Answers nothing and shows nothing; a box the wizard asks for means the run went wrong.
class SilentDialogs : public UserDialogs
{
public:
    void showMessage(const QString &text) override { fail(text); }
    void showError(const QString &text) override { fail(text); }
    bool askYesNo(const QString &) override { return false; }
    QString openFileName(QWidget *, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &) override { return {}; }
    void beep() override {}
    void openLink(const QUrl &) override {}

private:
    static void fail(const QString &text)
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::exit(1);
    }
};

QByteArray makePage(qint64 size)
{
    QByteArray page = "<!DOCTYPE html>\r\n<html>\r\n<head><title>Old</title></head>\r\n<body>\r\n";
    const QByteArray line = "<p>Lorem ipsum dolor sit amet, \xcf\xf0\xe8\xe2\xe5\xf2, consectetur "
                            "adipiscing elit, sed do eiusmod tempor.</p>\r\n";
    page.reserve(size + line.size());
    while (page.size() < size)
        page += line;
    return page + "</body>\r\n</html>\r\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

double plainCopyMs(const QString &from, const QString &to)
{
    QElapsedTimer timer;
    timer.start();
    QFile source(from);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    writeFile(to, bytes);
    return timer.nsecsElapsed() / 1e6;
}

double coreApplyMs(const QString &path, const QByteArray &head)
{
    QElapsedTimer timer;
    timer.start();
    tovrell::applyHead(path, tovrell::TargetKind::Existing, head);
    return timer.nsecsElapsed() / 1e6;
}

template <typename T> T *control(QWidget &form, const char *name)
{
    T *widget = form.findChild<T *>(QLatin1String(name));
    if (!widget) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return widget;
}

void click(QWidget &form, const char *name)
{
    QTest::mouseClick(control<QAbstractButton>(form, name), Qt::LeftButton);
}

struct WizardTimes
{
    double shown;    // Apply pressed until the top of the new content is painted
    double complete; // until the whole new content stands in the preview
};

// Walks the wizard from page 1 to the preview for `path`, then times Apply.
WizardTimes wizardApply(const QString &path, const QString &answerFolder)
{
    SilentDialogs dialogs;
    TForm1 form(dialogs, tovrell::AnswerFiles(answerFolder));
    form.show();
    control<QLineEdit>(form, "LabeledEdit1")->setText(path);
    click(form, "BitBtn2");
    control<QLineEdit>(form, "LabeledEdit2")->setText(QStringLiteral("Benchmark"));
    for (const char *next : {"BitBtn3", "BitBtn5", "BitBtn7"})
        click(form, next);
    click(form, "RadioButton1");
    for (const char *next : {"BitBtn9", "BitBtn11", "BitBtn13"})
        click(form, next);
    click(form, "RadioButton5");
    click(form, "BitBtn15");
    click(form, "BitBtn17");
    QApplication::processEvents();

    auto *preview = control<QPlainTextEdit>(form, "Memo4");
    QElapsedTimer timer;
    timer.start();
    click(form, "BitBtn19");
    preview->repaint();
    const double shown = timer.nsecsElapsed() / 1e6;
    if (!control<QAbstractButton>(form, "BitBtn21")->isVisible()) {
        std::fprintf(stderr, "Apply did not finish\n");
        std::exit(1);
    }
    const auto *fill = preview->findChild<ChunkedTextFill *>();
    while (fill->isFilling())
        QApplication::processEvents();
    return {shown, timer.nsecsElapsed() / 1e6};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();

    constexpr qint64 pageSize = 20 * 1024 * 1024;
    const QByteArray page = makePage(pageSize);
    const QByteArray head = "<HTML>\r\n<HEAD>\r\n<TITLE>Benchmark</TITLE>\r\n</HEAD>\r\n";
    const QString original = folder + QStringLiteral("/page.htm");
    const QString copy = folder + QStringLiteral("/copy.htm");
    const QString coreTarget = folder + QStringLiteral("/core.htm");
    const QString wizardTarget = folder + QStringLiteral("/wizard.htm");
    writeFile(original, page);

    std::vector<double> copies, cores, shown, complete;
    for (int round = 0; round < 3; ++round) {
        writeFile(coreTarget, page);
        writeFile(wizardTarget, page);
        copies.push_back(plainCopyMs(original, copy));
        cores.push_back(coreApplyMs(coreTarget, head));
        const WizardTimes wizard = wizardApply(wizardTarget, folder);
        shown.push_back(wizard.shown);
        complete.push_back(wizard.complete);
    }

    const double copyMs = median(copies), coreMs = median(cores);
    const double shownMs = median(shown), completeMs = median(complete);
    std::printf("page of %.1f MB, median of %zu rounds\n", page.size() / 1048576.0, copies.size());
    std::printf("  plain read-and-write copy      %8.1f ms\n", copyMs);
    std::printf("  core apply alone               %8.1f ms  (%.2f x copy)\n", coreMs,
                coreMs / copyMs);
    std::printf("  wizard Apply, new content shown %7.1f ms  (%.2f x copy)\n", shownMs,
                shownMs / copyMs);
    std::printf("  wizard Apply, preview complete %8.1f ms  (%.2f x copy)\n", completeMs,
                completeMs / copyMs);
    return 0;
}
