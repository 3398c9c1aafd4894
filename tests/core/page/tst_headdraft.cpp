// SPDX-License-Identifier: GPL-3.0-or-later
// The preview Done shows for a page, and the bytes Apply writes from it: the page's own parts
// go back as they stood unless the user edited them, and the charset declaration stays where
// browsers look for it.
#include "TestMain.h"
#include "page/HeadDraft.h"

#include <QTest>

using namespace tovrell;

namespace {

const QByteArray ContentType =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">";

HeadBlock shortBlock()
{
    return {"<HTML>",
            "<HEAD>",
            "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">",
            "<META NAME=\"Robots\" CONTENT=\"index, follow\">",
            ContentType,
            "<TITLE>\xCF\xF0\xE8\xE2\xE5\xF2</TITLE>",
            "</HEAD>"};
}

// The lines of that block, as the composer makes them; a description when one is given.
QList<HeadLine> shortLines(const QByteArray &description = QByteArray())
{
    Answers answers;
    answers.cachingAllowed = true;
    answers.title = "\xCF\xF0\xE8\xE2\xE5\xF2";
    answers.description = description;
    return composeHeadLines(answers, TextEncoding::windows1251());
}

HeadDraft draftOf(const QList<HeadLine> &lines, const ExistingHead &existing,
                  const TextEncoding &encoding, bool byteOrderMark = false)
{
    return draftHead(lines, existing, encoding, byteOrderMark, HeadSyntax::Html);
}

// The block as today's preview shows it: Windows-1251 lines, each followed by CR LF.
QString plainPreview(const HeadBlock &block)
{
    QString text;
    for (const QByteArray &line : block)
        text += TextEncoding::windows1251().decode(line) + QLatin1String("\r\n");
    return text;
}

} // namespace

class TestHeadDraft : public QObject
{
    Q_OBJECT

private slots:
    void withoutExistingHeadAsToday();
    void keptPartsStandInTheirPlaces();
    void carriedAttributesStandOnTheWizardsLine();
    void charsetDeclarationStaysInFirstKilobyte_data();
    void charsetDeclarationStaysInFirstKilobyte();
    void keptBytesGoBackUnlessEdited_data();
    void keptBytesGoBackUnlessEdited();
};

// A new page, or one with nothing but a head the wizard replaces: the preview of today.
void TestHeadDraft::withoutExistingHeadAsToday()
{
    const HeadDraft draft = draftOf(shortLines(), ExistingHead(), TextEncoding::windows1251());
    QCOMPARE(draft.block, shortBlock());
    QCOMPARE(draft.preview, plainPreview(shortBlock()));
    QVERIFY(draft.kept.isEmpty());
    QCOMPARE(encodePreview(draft.preview, TextEncoding::windows1251(), draft.kept),
             shortBlock().join("\r\n") + "\r\n");
}

void TestHeadDraft::keptPartsStandInTheirPlaces()
{
    ExistingHead existing;
    existing.inFrontOfHtml = {"<!DOCTYPE html>"};
    existing.htmlAttributes = {"lang=\"ru\""};
    existing.kept = {"<link rel=\"stylesheet\" href=\"a.css\">", "<script>\nx();\n</script>"};
    const HeadDraft draft = draftOf(shortLines(), existing, TextEncoding::utf8());

    QCOMPARE(draft.block, shortBlock()); // the working buffer: the composed head alone
    HeadBlock lines = shortBlock();
    lines[0] = "<HTML lang=\"ru\">";
    lines.insert(6, "<link rel=\"stylesheet\" href=\"a.css\">");
    lines.insert(7, "<script>\r\nx();\r\n</script>");
    lines.prepend("<!DOCTYPE html>");
    QCOMPARE(draft.preview, plainPreview(lines));
    QCOMPARE(draft.kept.size(), 4);

    // Written as the page had them, but for the script's line breaks: CR LF, as every other
    // line of the written page.
    QCOMPARE(encodePreview(draft.preview, TextEncoding::utf8(), draft.kept),
             TextEncoding::utf8().encode(plainPreview(lines)));
}

// The page's own attributes of a replaced element go onto the wizard's line of that kind, as the
// page spells them; the base goes in front of every line with a URL.
void TestHeadDraft::carriedAttributesStandOnTheWizardsLine()
{
    ExistingHead existing;
    existing.carriedAttributes[WizardLine::Title] = {"dir=rtl"};
    existing.carriedAttributes[WizardLine::Robots] = {"lang=\"en\""};
    existing.headAttributes = {"prefix=\"og: x\""};
    existing.bases = {"<base href=\"/docs/\">"};
    const HeadDraft draft = draftOf(shortLines(), existing, TextEncoding::utf8());

    HeadBlock lines = shortBlock();
    lines[1] = "<HEAD prefix=\"og: x\">";
    lines[3] = "<META NAME=\"Robots\" CONTENT=\"index, follow\" lang=\"en\">";
    lines[5] = "<TITLE dir=rtl>\xCF\xF0\xE8\xE2\xE5\xF2</TITLE>";
    lines.insert(2, "<base href=\"/docs/\">");
    QCOMPARE(draft.preview, plainPreview(lines));
    QCOMPARE(draft.block, shortBlock());
    const QByteArray written = encodePreview(draft.preview, TextEncoding::utf8(), draft.kept);
    QVERIFY(written.contains("<META NAME=\"Robots\" CONTENT=\"index, follow\" lang=\"en\">\r\n"));
    QVERIFY(
        written.contains("<HEAD prefix=\"og: x\">\r\n<base href=\"/docs/\">\r\n<META NAME=\"Gen"));
}

void TestHeadDraft::charsetDeclarationStaysInFirstKilobyte_data()
{
    QTest::addColumn<int>("descriptionLength");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<bool>("movedUp");

    // In front of the Content-Type line: <HTML>, <HEAD>, Generator, Robots and the description
    // line, each with its line break.
    int before = 0;
    for (const QByteArray &line : shortBlock().first(4))
        before += line.size() + 2;
    const int room = 1024 - before - 2 - int(ContentType.size()) - 2;
    QTest::newRow("ends at byte 1024: stays") << room << false << false;
    QTest::newRow("one byte more: moves up") << room + 1 << false << true;
    QTest::newRow("the byte order mark counts") << room - 2 << true << true;
    QTest::newRow("long description") << 5000 << false << true;
}

void TestHeadDraft::charsetDeclarationStaysInFirstKilobyte()
{
    QFETCH(int, descriptionLength);
    QFETCH(bool, byteOrderMark);
    QFETCH(bool, movedUp);

    const HeadDraft draft = draftOf(shortLines(QByteArray(descriptionLength - 36, 'd')),
                                    ExistingHead(), TextEncoding::utf8(), byteOrderMark);

    QCOMPARE(draft.block.indexOf(ContentType), movedUp ? 2 : 5);
    QCOMPARE(draft.preview, plainPreview(draft.block));
    const QByteArray written = (byteOrderMark ? "\xEF\xBB\xBF" : "") +
                               encodePreview(draft.preview, TextEncoding::utf8(), draft.kept);
    QVERIFY(written.indexOf(ContentType) + ContentType.size() + 2 <= 1024);
}

void TestHeadDraft::keptBytesGoBackUnlessEdited_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QString>("edit"); // replaces the kept part's shown text; empty: as shown
    QTest::addColumn<QByteArray>("written");

    const QByteArray invalid = "<meta content=\"\xC3(\xFF\">";
    QTest::newRow("invalid UTF-8, unedited")
        << QByteArray("utf-8") << invalid << QString() << invalid;
    QTest::newRow("invalid UTF-8, edited: the edit is written")
        << QByteArray("utf-8") << invalid << QStringLiteral("<meta content=\"ok\">")
        << QByteArray("<meta content=\"ok\">");
    QTest::newRow("a NUL, shown as a symbol, written as itself")
        << QByteArray("windows-1251") << QByteArray("<!--\0-->", 8) << QString()
        << QByteArray("<!--\0-->", 8);
    QTest::newRow("Windows-1251 letters and the undefined byte")
        << QByteArray("windows-1251") << QByteArray("<meta content=\"\xCF\x98\">") << QString()
        << QByteArray("<meta content=\"\xCF\x98\">");
    QTest::newRow("deleted from the preview: gone")
        << QByteArray("utf-8") << QByteArray("<link rel=a>") << QStringLiteral("") << QByteArray();
}

void TestHeadDraft::keptBytesGoBackUnlessEdited()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, kept);
    QFETCH(QString, edit);
    QFETCH(QByteArray, written);

    ExistingHead existing;
    existing.kept = {kept, "<link rel=last>"};
    const TextEncoding pageEncoding = TextEncoding::named(encoding);
    const HeadDraft draft = draftOf(shortLines(), existing, pageEncoding);
    QString preview = draft.preview;
    const QString shown = draft.kept.first().shown;
    QVERIFY(!shown.contains(QChar(0)));
    if (!edit.isNull())
        preview.replace(shown + QLatin1String("\r\n"),
                        edit.isEmpty() ? QString() : edit + QLatin1String("\r\n"));

    QByteArray expected;
    const HeadBlock lines = shortBlock();
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (line == lines.size() - 1)
            expected +=
                (written.isEmpty() ? QByteArray() : written + "\r\n") + "<link rel=last>\r\n";
        expected += pageEncoding.encode(TextEncoding::windows1251().decode(lines[line])) + "\r\n";
    }
    QCOMPARE(encodePreview(preview, pageEncoding, draft.kept), expected);
}

TEST_MAIN(TestHeadDraft, Core)
#include "tst_headdraft.moc"
