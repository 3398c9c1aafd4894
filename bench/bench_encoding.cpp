// SPDX-License-Identifier: GPL-3.0-or-later
// Times deciding a page's encoding (what Done does before it composes the head) against a
// plain read of the same page in 256 KiB pieces: the floor for anything that must look at every
// byte. An undeclared UTF-8 page must be read to its end; a long one is checked in parts on as
// many threads as the processor runs (at most four). An undeclared page of ASCII alone is read to
// its end twice: checked for UTF-8, then for ISO-2022-JP's escape sequences. Both run by turns on
// the page while it is in the page cache, so the figures are of the work, not of the disk.
//
//   bench_encoding [folder [runs [megabytes]]]   7 runs of a 1024 MB page unless given

#include "encoding/Utf8Text.h"
#include "page/PageDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace tovrell;

namespace {

void writePage(const QString &path, qint64 size, const QByteArray &line)
{
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    page.write("<html><head><title>Undeclared</title></head><body>\n");
    const QByteArray chunk = line.repeated((1 << 20) / line.size());
    while (page.size() + chunk.size() <= size)
        page.write(chunk);
    page.write("</body></html>\n");
}

double plainRead(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const std::unique_ptr<char[]> piece(new char[256 * 1024]);
    while (::read(fd, piece.get(), 256 * 1024) > 0) {
    }
    ::close(fd);
    return timer.nsecsElapsed() / 1e9;
}

double decide(const QString &path, const QByteArray &expected)
{
    QElapsedTimer timer;
    timer.start();
    const PageCharset charset = describePage(path, PageKind::Existing, PageExtent::Whole).charset;
    if (charset.unreadable || charset.encoding.name() != expected)
        qFatal("the page was not taken as %s", expected.constData());
    return timer.nsecsElapsed() / 1e9;
}

QString spread(QList<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return QStringLiteral("%1 [%2-%3]")
        .arg(runs[runs.size() / 2], 0, 'f', 3)
        .arg(runs.first(), 0, 'f', 3)
        .arg(runs.last(), 0, 'f', 3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    const qint64 size = (args.size() > 3 ? args[3].toLongLong() : 1024) << 20;
    const QString page = QDir(folder).filePath(QStringLiteral("bench-encoding.htm"));

    std::printf("Undeclared pages of %lld MB in the page cache; seconds, median of %d runs "
                "[lowest-highest]; ratio: each decision against the read just before it.\n",
                size >> 20, runs);
    std::printf("The decision checks the page in %d parts side by side, a thread each; the plain "
                "read is one thread's.\n\n",
                utf8CheckParts(size));
    std::printf("%-36s %-22s %-22s %-20s\n", "page", "plain read s", "encoding decided s", "ratio");
    struct Kind
    {
        const char *name;
        QByteArray line;
        QByteArray end; // appended once, at the very end
        QByteArray encoding;
    };
    const QByteArray russianMarkup = "<p class=\"text\">Привет, мир: a line of the page.</p>\n";
    const QByteArray asciiLine = "<p>An English line of the page, plain ASCII.</p>\n";
    const QList<Kind> kinds = {
        {"markup with Russian text", russianMarkup, {}, "utf-8"},
        {"Russian prose, no markup",
         "Съешь же ещё этих мягких французских булок, да выпей чаю.\n",
         {},
         "utf-8"},
        {"ASCII only but one letter", asciiLine, "\xC3\xA9\n", "utf-8"},
        // Read whole twice: the strict check finds the byte last, then the forgiving one counts.
        {"Russian markup, a stray byte at end", russianMarkup, "\xA0\n", "utf-8"},
        // Read whole twice: for UTF-8, then for ISO-2022-JP's escape sequences.
        {"ASCII only", asciiLine, {}, "windows-1251"},
    };
    for (const auto &[name, line, end, encoding] : kinds) {
        writePage(page, size, line);
        QFile append(page);
        if (!end.isEmpty() && append.open(QIODevice::Append))
            append.write(end);
        append.close();
        plainRead(page); // into the cache
        QList<double> reads, decisions, ratios;
        for (int run = 0; run < runs; ++run) {
            reads.append(plainRead(page));
            decisions.append(decide(page, encoding));
            ratios.append(decisions.last() / reads.last());
        }
        std::printf("%-36s %-22s %-22s %-20s\n", name, qPrintable(spread(reads)),
                    qPrintable(spread(decisions)), qPrintable(spread(ratios)));
        std::fflush(stdout);
    }
    QFile::remove(page);
    return 0;
}
