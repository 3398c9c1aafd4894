// SPDX-License-Identifier: GPL-3.0-or-later
// XHTML pages as real tools make them stay XML through the wizard: a pass with no change and a
// pass with every answer changed each leave a page libxml2 reads as well-formed, with its
// namespace, its media type and what the user typed, and a second pass changes nothing. The
// charset a page declares keeps its spelling, and its XML declaration and its META never
// disagree.
#include "ChangedPass.h"
#include "FileFixtures.h"
#include "MemoryReader.h"
#include "NoChangePass.h"
#include "TestMain.h"
#include "encoding/EncodingLabels.h"
#include "page/ExistingHead.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tovrell;

namespace {

const QString XhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

enum class Pass
{
    NoChange,
    EveryAnswerChanged,
};

// What libxml2 makes of a written page.
class XmlReading
{
public:
    explicit XmlReading(const QString &path) : m_path(path) {}

    // Its complaints; empty when the page is well-formed XML.
    QString faults() const
    {
        QByteArray errors;
        const int status = fixtures::run(
            QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), m_path}, nullptr, &errors);
        if (status == 0)
            return QString();
        return status < 0 ? QStringLiteral("xmllint (libxml2-utils) did not run")
                          : QString::fromUtf8(errors);
    }

    // The string an XPath expression gives for the page.
    QString value(const QString &expression) const
    {
        QByteArray out;
        fixtures::run(QStringLiteral("xmllint"),
                      {QStringLiteral("--nonet"), QStringLiteral("--xpath"), expression, m_path},
                      &out);
        if (out.endsWith('\n'))
            out.chop(1);
        return QString::fromUtf8(out);
    }

    QString title() const
    {
        return value(QStringLiteral("string(/*/*[local-name()='head']/*[local-name()='title'])"));
    }
    // The content of the head's first META of that name (or http-equiv).
    QString meta(const QString &attribute, const QString &name) const
    {
        return value(QStringLiteral("string(/*/*[local-name()='head']/*[local-name()='meta']"
                                    "[@%1='%2'][1]/@content)")
                         .arg(attribute, name));
    }

private:
    QString m_path;
};

ExistingHead headOf(const QByteArray &page)
{
    return readExistingHead(readerOf(page));
}

// Where a written page's XML declaration and its Content-Type META name different encodings; empty
// when they agree or one of them names none.
QString disagreement(const ExistingHead &written)
{
    if (!written.xmlEncodingLabel || !written.charsetLabel)
        return QString();
    if (encodingNameForLabel(*written.xmlEncodingLabel) ==
        encodingNameForLabel(*written.charsetLabel))
        return QString();
    return QStringLiteral("the XML declaration says %1, the META %2")
        .arg(QString::fromLatin1(*written.xmlEncodingLabel),
             QString::fromLatin1(*written.charsetLabel));
}

QString pagesFolder()
{
    return QStringLiteral(PAGES_FOLDER);
}

} // namespace

Q_DECLARE_METATYPE(Pass)

class TestXhtmlPages : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void passesKeepThePageXml_data();
    void passesKeepThePageXml();
    void declaredCharsetKeepsItsSpelling_data();
    void declaredCharsetKeepsItsSpelling();

private:
    // Runs the pass over `before`, written as `name`; the page's bytes afterwards.
    QByteArray afterPass(Pass pass, const QString &name, const QByteArray &before);
    QString pathOf(const QString &name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestXhtmlPages::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QByteArray TestXhtmlPages::afterPass(Pass pass, const QString &name, const QByteArray &before)
{
    const QString path = pathOf(name);
    fixtures::writeFile(path, before);
    const QString failure = pass == Pass::NoChange ? nochange::passWithNoChange(path)
                                                   : changedpass::passWithEveryAnswerChanged(path);
    return failure.isEmpty() ? fixtures::readFile(path) : "<not written: " + failure.toUtf8() + '>';
}

void TestXhtmlPages::passesKeepThePageXml_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Pass>("pass");
    QTest::addColumn<QString>("xmlns");
    QTest::addColumn<QByteArray>("mediaType");

    struct Fixture
    {
        const char *file;
        const char *xmlns;
        const char *mediaType;
    };
    const Fixture fixtures[] = {
        // AsciiDoc's XHTML 1.1, xml:lang, application/xhtml+xml, an XML declaration.
        {"asciidoc.html", "http://www.w3.org/1999/xhtml", "application/xhtml+xml"},
        // DocBook XSL's XHTML, on one line, an XML declaration.
        {"docbook-xsl-xhtml.html", "http://www.w3.org/1999/xhtml", "text/html"},
        // Doxygen's text/xhtml, the namespace alone.
        {"doxygen.html", "http://www.w3.org/1999/xhtml", "text/xhtml"},
        // xsltproc's ISO-8859-1, in its XML declaration and its META.
        {"xsltproc.html", "http://www.w3.org/1999/xhtml", "text/html"},
        // Hand-written XHTML whose one fault, an unclosed META, is the wizard's to replace.
        {"handwritten-json-c.html", "http://www.w3.org/1999/xhtml", "text/html"},
    };
    const std::pair<Pass, const char *> passes[] = {{Pass::NoChange, "no change"},
                                                    {Pass::EveryAnswerChanged, "every answer"}};
    for (const Fixture &fixture : fixtures) {
        for (const char *name : {"page.html", "page.xhtml"}) {
            for (const auto &[pass, passName] : passes)
                QTest::addRow("%s as %s, %s", fixture.file, name, passName)
                    << QString::fromLatin1(fixture.file) << QString::fromLatin1(name) << pass
                    << QString::fromLatin1(fixture.xmlns) << QByteArray(fixture.mediaType);
        }
    }
    // An HTML page that happens to be XML, named .xhtml: written in XML, it stays XML.
    for (const auto &[pass, passName] : passes)
        QTest::addRow("sphinx.html as page.xhtml, %s", passName)
            << QStringLiteral("sphinx.html") << QStringLiteral("page.xhtml") << pass << QString()
            << QByteArray("text/html");
}

void TestXhtmlPages::passesKeepThePageXml()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(Pass, pass);
    QFETCH(QString, xmlns);
    QFETCH(QByteArray, mediaType);

    const QByteArray before = fixtures::readFile(pagesFolder() + QLatin1Char('/') + fixture);
    const QByteArray once = afterPass(pass, name, before);
    const XmlReading xml(pathOf(name));
    QCOMPARE(xml.faults(), QString());
    QCOMPARE(xml.value(QStringLiteral("namespace-uri(/*)")), xmlns);
    const ExistingHead written = headOf(once);
    QCOMPARE(written.mediaType.value_or("<none>"), mediaType);
    QCOMPARE(disagreement(written), QString());

    if (pass == Pass::EveryAnswerChanged) {
        // An XML reader reads what the user typed, whatever the page's encoding.
        const changedpass::TypedTexts &typed = changedpass::typedTexts();
        const QString name = QStringLiteral("name");
        QCOMPARE(xml.title(), typed.title);
        QCOMPARE(xml.meta(name, QStringLiteral("Description")), typed.description);
        QCOMPARE(xml.meta(name, QStringLiteral("Keywords")), typed.keywords);
        QCOMPARE(xml.meta(name, QStringLiteral("Author")), typed.author);
        QCOMPARE(xml.meta(name, QStringLiteral("Reply-To")), typed.email);
        QCOMPARE(xml.meta(QStringLiteral("http-equiv"), QStringLiteral("Refresh")), typed.refresh);
        // The choices turned the other way from the page's.
        const PartialAnswers &said = headOf(before).answers;
        const RobotsChoice robots = said.robots.value_or(RobotsChoice{});
        QCOMPARE(written.answers.robots, (RobotsChoice{!robots.index, !robots.follow}));
        QCOMPARE(written.answers.cachingAllowed.value_or(true),
                 !said.cachingAllowed.value_or(true));
    }

    QCOMPARE(afterPass(Pass::NoChange, name, once), once);
}

void TestXhtmlPages::declaredCharsetKeepsItsSpelling_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("label");

    const QByteArray body = "<title>T</title></head><body><p>x</p></body></html>\n";
    const QByteArray html = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>";
    for (const char *label : {"ISO-8859-1", "latin1", "windows-1252", "UTF-8", "utf8", "KOI8-R",
                              "windows-1251", "cp1251", "Shift_JIS"}) {
        const QByteArray spelled = label;
        QTest::addRow("%s in a META charset", label)
            << html + "<meta charset=\"" + spelled + "\" />" + body << spelled;
        QTest::addRow("%s in a Content-Type META", label)
            << html + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + spelled +
                   "\" />" + body
            << spelled;
        QTest::addRow("%s in an XML declaration alone", label)
            << "<?xml version=\"1.0\" encoding=\"" + spelled + "\"?>\n" + html + body << spelled;
        QTest::addRow("%s in both", label)
            << "<?xml version=\"1.0\" encoding=\"" + spelled + "\"?>\n" + html +
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + spelled +
                   "\" />" + body
            << spelled;
    }
}

// The label the written page declares is the page's own; its XML declaration, where it has one,
// agrees with it, and libxml2 reads the page in it.
void TestXhtmlPages::declaredCharsetKeepsItsSpelling()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, label);

    const QString name = QStringLiteral("page.xhtml");
    const QByteArray written = afterPass(Pass::EveryAnswerChanged, name, page);
    const ExistingHead head = headOf(written);
    QCOMPARE(head.charsetLabel.value_or("<none>"), label);
    QCOMPARE(disagreement(head), QString());
    const XmlReading xml(pathOf(name));
    QCOMPARE(xml.faults(), QString());
    QCOMPARE(xml.title(), changedpass::typedTexts().title);
}

TEST_MAIN(TestXhtmlPages, Core)
#include "tst_xhtmlpages.moc"
