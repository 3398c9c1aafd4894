// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as the program reads it: the pages it names, made absolute and left unchecked,
// the help and the version, and what is refused.
#include "CommandLine.h"
#include "TestMain.h"
#include "Version.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace tovrell::gui;

namespace {

// The folder the program is started from; nothing is read from it.
const QString StartFolder = QStringLiteral("/home/reader/site");

// Joins the page to the start folder with one '/' and nothing resolved, so "index.html" becomes
// "/home/reader/site/index.html" and "../other/page.html" keeps its "..": the rows expect the
// program's paths in the same unresolved form.
QString underStartFolder(const QString &page)
{
    return StartFolder + QLatin1Char('/') + page;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void pagesNamed_data();
    void pagesNamed();
    void helpAndVersion_data();
    void helpAndVersion();
    void refused_data();
    void refused();
};

// Each row gives the arguments after the program name and the page paths expected back, in order,
// duplicates kept.
void TestCommandLine::pagesNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("pages");

    // Neither this path nor the temp folder is checked here: each comes back as it was given, and
    // an existing folder is treated like any other page.
    const QString missing = QStringLiteral("/nonexistent/missing.html");
    const QString folder = QDir::tempPath();
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one relative page")
        << QStringList{"index.html"} << QStringList{underStartFolder("index.html")};
    QTest::newRow("one absolute page")
        << QStringList{"/var/www/index.html"} << QStringList{"/var/www/index.html"};
    QTest::newRow("several, in their order")
        << QStringList{"b.html", "/var/www/a.htm", "sub/c.html", "b.html"}
        << QStringList{underStartFolder("b.html"), "/var/www/a.htm", underStartFolder("sub/c.html"),
                       underStartFolder("b.html")};
    QTest::newRow("relative through the parent folder")
        << QStringList{"../other/page.html"} << QStringList{underStartFolder("../other/page.html")};
    QTest::newRow("Cyrillic name and a space")
        << QStringList{"моя страница.html"} << QStringList{underStartFolder("моя страница.html")};
    QTest::newRow("missing page, left to step 1") << QStringList{missing} << QStringList{missing};
    QTest::newRow("folder, left to step 1") << QStringList{folder} << QStringList{folder};
    // An empty argument stays an empty entry rather than becoming the start folder.
    QTest::newRow("empty argument, as an empty path field")
        << QStringList{"", "a.html"} << QStringList{"", underStartFolder("a.html")};
    QTest::newRow("page starting with '-' after '--'")
        << QStringList{"--", "-page.html"} << QStringList{underStartFolder("-page.html")};
    // After "--", option names are read as page names, so neither help nor version is shown.
    QTest::newRow("option names after '--' are pages")
        << QStringList{"a.html", "--", "--help", "-v"}
        << QStringList{underStartFolder("a.html"), underStartFolder("--help"),
                       underStartFolder("-v")};
}

void TestCommandLine::pagesNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, pages);

    // The program name goes first, as in argv, so the rows list only what follows it.
    const CommandLineRequest request =
        readCommandLine(QStringList{"tovrell"} + arguments, StartFolder);
    // A line that names only pages gives -1 as the status and neither output nor error text.
    QCOMPARE(request.exitStatus, -1);
    QCOMPARE(request.pages, pages);
    QCOMPARE(request.output, QString());
    QCOMPARE(request.error, QString());
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outputLine");

    // These patterns are matched line by line, so the ^ and $ anchors must cover one whole line of
    // the output.
    const QString usage = QStringLiteral("^Usage: \\S+ \\[options\\] \\[page\\.\\.\\.\\]$");
    const QString pageArgument =
        QStringLiteral("^  page +Pages to open, one after another: Finish moves to the next\\.$");
    // Escaping the version keeps its dots from matching any character.
    const QString version =
        QStringLiteral("^tovrell %1$").arg(QRegularExpression::escape(tovrell::ProgramVersion));
    QTest::newRow("--help: usage") << QStringList{"--help"} << usage;
    QTest::newRow("-h: the pages") << QStringList{"-h"} << pageArgument;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << usage;
    // Help wins wherever it stands, and the pages around it are dropped.
    QTest::newRow("help among pages") << QStringList{"a.html", "--help", "b.html"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v after a page") << QStringList{"a.html", "-v"} << version;
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, outputLine);

    const CommandLineRequest request =
        readCommandLine(QStringList{"tovrell"} + arguments, StartFolder);
    QCOMPARE(request.exitStatus, 0);
    // MultilineOption lets ^ and $ match at each line break, so one expected line is found
    // anywhere in the help text; on failure the whole output is printed.
    QVERIFY2(request.output.contains(
                 QRegularExpression(outputLine, QRegularExpression::MultilineOption)),
             qPrintable(request.output));
    // The output must end with a line break.
    QVERIFY(request.output.endsWith(QLatin1Char('\n')));
    QCOMPARE(request.pages, QStringList());
    QCOMPARE(request.error, QString());
}

void TestCommandLine::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("unknown long option")
        << QStringList{"--bogus"} << QStringLiteral("Unknown option 'bogus'.");
    QTest::newRow("unknown short option among pages")
        << QStringList{"a.html", "-x", "b.html"} << QStringLiteral("Unknown option 'x'.");
    // A value is refused for a flag that takes none, with the same message form as an unknown
    // option.
    QTest::newRow("a value given to --version")
        << QStringList{"--version=2"} << QStringLiteral("Unexpected value after '--version'.");
}

void TestCommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    const CommandLineRequest request =
        readCommandLine(QStringList{"tovrell"} + arguments, StartFolder);
    // A refused line gives status 2, no pages and no output; its text goes to error only.
    QCOMPARE(request.exitStatus, 2);
    // The error starts with the program name given in argv and always ends with the hint line, so
    // %1 is only the reason.
    QCOMPARE(
        request.error,
        QStringLiteral("tovrell: %1\nTry 'tovrell --help' for more information.\n").arg(reason));
    QCOMPARE(request.pages, QStringList());
    QCOMPARE(request.output, QString());
}

TEST_MAIN(TestCommandLine, Core)
#include "tst_commandline.moc"
