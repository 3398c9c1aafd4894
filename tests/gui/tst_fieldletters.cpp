// SPDX-License-Identifier: GPL-3.0-or-later
// The steps show a page's values as letters, whatever references the page spells them with; a
// value left as it is goes back as the page spelled it, a changed one in the page's encoding
// with a reference only for a character that encoding lacks.
#include "TestMain.h"
#include "WindowTest.h"

class TestFieldLetters : public QObject, public WizardFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void valuesShowAsLetters_data();
    void valuesShowAsLetters();

private:
    // Chooses the page and walks to step 2; the page makes the robots and caching choices, so
    // Next alone goes on to the preview.
    void choosePage(const QByteArray &charset, const QByteArray &title,
                    const QByteArray &description);
};

void TestFieldLetters::choosePage(const QByteArray &charset, const QByteArray &title,
                                  const QByteArray &description)
{
    writeFile(workPath("page.htm"),
              "<html><head><meta charset=" + charset + "><title>" + title +
                  "</title><meta name=description content=\"" + description +
                  "\"><meta name=robots content=all><meta name=generator content=\"Tovrell "
                  "1.0\"></head><body>x</body></html>");
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);
    QCOMPARE(visibleStep(), 2);
}

void TestFieldLetters::valuesShowAsLetters_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("title");       // the value is the title's, else the description's
    QTest::addColumn<QByteArray>("value"); // as the page spells it, in its encoding
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("changed");           // the field typed over, one word changed
    QTest::addColumn<QByteArray>("writtenChanged"); // the value the page then gets

    QTest::newRow("a named reference, UTF-8")
        << QByteArray("utf-8") << false << QByteArray("Foo &mdash; bar") << QString("Foo — bar")
        << QString("Foo — baz") << QByteArray("Foo \xE2\x80\x94 baz");
    QTest::newRow("the wizard's own references in a windows-1252 page")
        << QByteArray("windows-1252") << false
        << QByteArray("&#1086;&#1073;&#1079;&#1086;&#1088; cats") << QString("обзор cats")
        << QString("обзор dogs") << QByteArray("&#1086;&#1073;&#1079;&#1086;&#1088; dogs");
    QTest::newRow("hexadecimal references")
        << QByteArray("utf-8") << false << QByteArray("&#x41;&#X42;C d") << QString("ABC d")
        << QString("ABC e") << QByteArray("ABC e");
    QTest::newRow("&amp; and &lt;, written as typed where nothing else is read")
        << QByteArray("utf-8") << false << QByteArray("Q&amp;A &lt;b&gt; one")
        << QString("Q&A <b> one") << QString("Q&A <b> two") << QByteArray("Q&A <b> two");
    QTest::newRow("a reference the page's encoding needs")
        << QByteArray("windows-1251") << true << QByteArray("Caf&#233; one") << QString("Café one")
        << QString("Café two") << QByteArray("Caf&#233; two");
    QTest::newRow("a letter the encoding has, once a reference")
        << QByteArray("windows-1252") << true << QByteArray("Caf&eacute; one")
        << QString("Café one") << QString("Café two") << QByteArray("Caf\xE9 two");
    QTest::newRow("text that reads as a reference is escaped")
        << QByteArray("utf-8") << true << QByteArray("Tom &amp;amp; Jerry")
        << QString("Tom &amp; Jerry") << QString("Tim &amp; Jerry")
        << QByteArray("Tim &amp;amp; Jerry");
}

void TestFieldLetters::valuesShowAsLetters()
{
    QFETCH(QByteArray, charset);
    QFETCH(bool, title);
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);
    QFETCH(QString, changed);
    QFETCH(QByteArray, writtenChanged);

    const QByteArray pageTitle = title ? value : QByteArray("T");
    const QByteArray description = title ? QByteArray("D") : value;
    const auto line = [title](const QByteArray &written) {
        return title ? "<TITLE>" + written + "</TITLE>"
                     : "<META NAME=\"Description\" CONTENT=\"" + written + "\">";
    };

    // Shown as letters, counted as letters; left as it is, written as the page spelled it.
    choosePage(charset, pageTitle, description);
    if (title) {
        QCOMPARE(control<QLineEdit>(ControlName::LabeledEdit2)->text(), shown);
    } else {
        click(ControlName::BitBtn3);
        QCOMPARE(control<QPlainTextEdit>(ControlName::Memo1)->toPlainText(), shown);
        QCOMPARE(control<QLabel>(ControlName::Label6)->text(),
                 QStringLiteral("Использовано %1 символов").arg(shown.size()));
    }
    goToStep(11, false);
    click(ControlName::BitBtn19);
    const QByteArray once = readFile(workPath("page.htm"));
    QVERIFY2(once.contains(line(value)), once.constData());
    click(ControlName::BitBtn21);

    // A second pass with no change is a no-op.
    chooseTarget(workPath("page.htm"));
    goToStep(11, false);
    click(ControlName::BitBtn19);
    QCOMPARE(readFile(workPath("page.htm")), once);
    click(ControlName::BitBtn21);

    // One word changed: the page's encoding, a reference only where it lacks the letter.
    chooseTarget(workPath("page.htm"));
    click(ControlName::BitBtn2);
    if (title) {
        typeOver(ControlName::LabeledEdit2, changed);
    } else {
        click(ControlName::BitBtn3);
        typeOver(ControlName::Memo1, changed);
    }
    goToStep(11, false);
    click(ControlName::BitBtn19);
    const QByteArray twice = readFile(workPath("page.htm"));
    QVERIFY2(twice.contains(line(writtenChanged)), twice.constData());
    QVERIFY(m_dialogs->errors.isEmpty() && m_dialogs->messages.isEmpty());
}

TEST_MAIN(TestFieldLetters, Widgets)
#include "tst_fieldletters.moc"
