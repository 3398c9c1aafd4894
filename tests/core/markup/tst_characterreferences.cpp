// SPDX-License-Identifier: GPL-3.0-or-later
// Character references read as a browser reads them, in an element's text and in an attribute's
// value: what the steps show of a page's title and META values.
#include "TestMain.h"
#include "markup/CharacterReferences.h"

#include <QTest>

using namespace tovrell;

class TestCharacterReferences : public QObject
{
    Q_OBJECT

private slots:
    void decoded_data();
    void decoded();
};

void TestCharacterReferences::decoded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inText");
    QTest::addColumn<QString>("inAttribute");

    const auto row = [](const char *name, const QString &text, const QString &inText,
                        const QString &inAttribute) {
        // Each row gives one text and what it decodes to in element text and in an attribute
        // value.
        QTest::newRow(name) << text << inText << inAttribute;
    };
    row("named", "Foo &mdash; bar &amp; &lt;b&gt;", "Foo — bar & <b>", "Foo — bar & <b>");
    row("decimal and hexadecimal", "&#1086;&#x431;&#X41;", "обA", "обA");
    row("no reference", "Q&A, a & b, &, &#, &#x;, &bogus;", "Q&A, a & b, &, &#, &#x;, &bogus;",
        "Q&A, a & b, &, &#, &#x;, &bogus;");
    row("a legacy name without ';'", "&copy 2026 &amp", "© 2026 &", "© 2026 &");
    // A legacy name without ';', followed by a letter, digit or '=', stays as written in an
    // attribute. In text it is decoded, and what follows is kept.
    row("a legacy name followed by a letter or '='", "&copy2 x&amp=1", "©2 x&=1", "&copy2 x&amp=1");
    // Without ';', "&notit;" is read as the longest legacy name that fits, "not", in text. It is
    // left alone in an attribute because a letter follows.
    row("the longest name wins", "&notin; &notit;", "∉ ¬it;", "∉ &notit;");
    row("two characters", "&NotEqualTilde;", "≂̸", "≂̸");
    // NUL, surrogates and numbers past U+10FFFF become U+FFFD. Numbers 0x80 to 0x9F map to other
    // characters, here € and Ÿ.
    row("numbers browsers replace", "&#0;&#xD800;&#99999999;&#x80;&#x9F;",
        "\uFFFD\uFFFD\uFFFD€Ÿ", "\uFFFD\uFFFD\uFFFD€Ÿ");
    // A number ends at the first byte that is not a digit, even without its ';'.
    row("a number without its ';'", "&#233x", "éx", "éx");
    row("letters beyond ASCII are no name", "&Ж;", "&Ж;", "&Ж;");
}

void TestCharacterReferences::decoded()
{
    QFETCH(QString, text);
    QFETCH(QString, inText);
    QFETCH(QString, inAttribute);

    QCOMPARE(decodeCharacterReferences(text, ReferencePlace::Text), inText);
    QCOMPARE(decodeCharacterReferences(text, ReferencePlace::AttributeValue), inAttribute);
}

TEST_MAIN(TestCharacterReferences, Core)
#include "tst_characterreferences.moc"
