// SPDX-License-Identifier: GPL-3.0-or-later
// The report step's list of what Apply changes in a page's head: for every pairing of what the
// page says with what the steps answer, the right words, and the answers carried over from the
// last pass marked so.
#include "TestMain.h"
#include "page/HeadChanges.h"

#include <QTest>

using namespace tovrell;

namespace {

// One answer of text: how to set it on the page's head, on the answers and on the flags, and
// the words the list uses for it.
struct TextItem
{
    const char *name;
    // Points into the page's parsed answers; std::nullopt means the page's head says nothing for
    // this item, while an empty QByteArray means it says an empty value.
    std::optional<QByteArray> PartialAnswers::*said;
    QByteArray Answers::*answer;
    // Marks the answer as carried from the last pass; when set, the expected text ends with
    // CarriedMark.
    bool AnswerFlags::*carried;
    QString added;
    QString changed;
    QString removed;
};

// Built once, on the first call. textAnswers_data stores only an index into this list, and
// textAnswers looks the item up by that index again, so the order must be the same for both.
const QList<TextItem> &textItems()
{
    static const QList<TextItem> items = {
        {"title", &PartialAnswers::title, &Answers::title, &AnswerFlags::title,
         "Заголовок: будет добавлен", "Заголовок: изменится", "Заголовок: будет удалён"},
        {"description", &PartialAnswers::description, &Answers::description,
         &AnswerFlags::description, "Описание: будет добавлено", "Описание: изменится",
         "Описание: будет удалено"},
        {"keywords", &PartialAnswers::keywords, &Answers::keywords, &AnswerFlags::keywords,
         "Ключевые слова: будут добавлены", "Ключевые слова: изменятся",
         "Ключевые слова: будут удалены"},
        {"author", &PartialAnswers::author, &Answers::author, &AnswerFlags::author,
         "Автор: будет добавлен", "Автор: изменится", "Автор: будет удалён"},
        {"e-mail", &PartialAnswers::email, &Answers::email, &AnswerFlags::email,
         "Адрес e-mail: будет добавлен", "Адрес e-mail: изменится", "Адрес e-mail: будет удалён"},
        {"refresh", &PartialAnswers::refresh, &Answers::refresh, &AnswerFlags::refresh,
         "Обновление: будет добавлено", "Обновление: изменится", "Обновление: будет удалено"},
    };
    return items;
}

// A page whose head says the robots and caching answers the steps give, so that only the item
// under test can change.
ExistingHead pageSayingChoices()
{
    // The head holds the same robots and caching answers that the test's Answers hold, so neither
    // choice can add a line to the list.
    ExistingHead page;
    page.answers.robots = RobotsChoice{};
    page.answers.cachingAllowed = true;
    // Names the same charset as the windows1251 encoding the tests pass to headChanges.
    page.charsetLabel = "windows-1251";
    return page;
}

// Appended to an item's text, never listed on its own.
const QString CarriedMark = QStringLiteral(" — как на прошлой странице");

} // namespace

class TestHeadChanges : public QObject
{
    Q_OBJECT

private slots:
    void textAnswers_data();
    void textAnswers();
    void choices_data();
    void choices();
};

void TestHeadChanges::textAnswers_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<std::optional<QByteArray>>("said");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("carried");
    QTest::addColumn<QStringList>("listed");

    // Three page states for each item. An empty value counts the same as no value at all, because
    // `had` tests for non-empty.
    const QList<std::pair<const char *, std::optional<QByteArray>>> pageSays = {
        {"nothing", std::nullopt}, {"an empty value", QByteArray()}, {"x", QByteArray("x")}};
    for (int item = 0; item < textItems().size(); ++item) {
        const TextItem &words = textItems()[item];
        for (const auto &[saidName, said] : pageSays) {
            for (const QByteArray answer : {QByteArray(), QByteArray("x"), QByteArray("y")}) {
                // True only when the page's head holds a non-empty value.
                const bool had = said && !said->isEmpty();
                QString change;
                // For example: the page says nothing and the answer is "y", so added. The page
                // says "x" and the answer is empty, so removed. "x" against "y" gives changed. "x"
                // against "x", or nothing against an empty answer, gives no entry.
                if (!had && !answer.isEmpty())
                    change = words.added;
                else if (had && answer.isEmpty())
                    change = words.removed;
                else if (had && answer != *said)
                    change = words.changed;
                // Each case is run with and without the carried flag. With no change the expected
                // list stays empty either way, so the flag alone never adds an entry.
                for (const bool carried : {false, true}) {
                    const QStringList listed =
                        change.isEmpty() ? QStringList()
                                         : QStringList{change + (carried ? CarriedMark : "")};
                    // 6 items × 3 page states × 3 answers × 2 flags gives 108 generated rows.
                    QTest::addRow("%s: page says %s, answer \"%s\"%s", words.name, saidName,
                                  answer.constData(), carried ? ", carried" : "")
                        << item << said << answer << carried << listed;
                }
            }
        }
    }
    // Two lines that say the same to a reader: the wizard's own reference and its letter.
    QTest::newRow("the page's reference and the letter it stands for are no change")
        << 0 << std::optional<QByteArray>("Caf&#233;") << QByteArray("Caf&#233;") << false
        << QStringList();
}

void TestHeadChanges::textAnswers()
{
    QFETCH(int, item);
    QFETCH(std::optional<QByteArray>, said);
    QFETCH(QByteArray, answer);
    QFETCH(bool, carried);
    QFETCH(QStringList, listed);

    const TextItem &words = textItems()[item];
    ExistingHead page = pageSayingChoices();
    // Applies the row's value through the member pointer, so every other text item keeps its
    // default.
    page.answers.*words.said = said;
    Answers answers;
    // Matches the page's caching answer, so only the text item under test can appear.
    answers.cachingAllowed = true;
    answers.*words.answer = answer;
    AnswerFlags flags;
    flags.*words.carried = carried;
    QStringList texts;
    for (const HeadChange &change :
         headChanges(page, TextEncoding::windows1251(), answers, {}, flags))
        texts << change.text();
    // QCOMPARE on lists checks order as well as content.
    QCOMPARE(texts, listed);
}

void TestHeadChanges::choices_data()
{
    QTest::addColumn<std::optional<RobotsChoice>>("saidRobots");
    QTest::addColumn<std::optional<bool>>("saidCaching");
    QTest::addColumn<bool>("carried");
    QTest::addColumn<QStringList>("listed");

    // The first field is the index choice, so this reads as noindex with follow.
    const RobotsChoice noIndex{false, true};
    QTest::newRow("the page says both choices as the steps do")
        << std::optional<RobotsChoice>(RobotsChoice{}) << std::optional<bool>(true) << false
        << QStringList();
    // Absent robots is listed as added. Absent caching adds nothing, since the list then holds
    // only the robots entry.
    QTest::newRow("the page says neither")
        << std::optional<RobotsChoice>() << std::optional<bool>() << false
        << QStringList{"Указания роботам: будут добавлены"};
    QTest::newRow("the page says neither, both carried")
        << std::optional<RobotsChoice>() << std::optional<bool>() << true
        << QStringList{"Указания роботам: будут добавлены" + CarriedMark};
    // Both choices differ here, which gives two entries: robots first, then caching.
    QTest::newRow("the page says other choices")
        << std::optional<RobotsChoice>(noIndex) << std::optional<bool>(false) << false
        << QStringList{"Указания роботам: изменятся", "Запрет кэширования: будет удалён"};
}

// The steps answer index, follow and caching allowed throughout.
void TestHeadChanges::choices()
{
    QFETCH(std::optional<RobotsChoice>, saidRobots);
    QFETCH(std::optional<bool>, saidCaching);
    QFETCH(bool, carried);
    QFETCH(QStringList, listed);

    ExistingHead page;
    page.charsetLabel = "windows-1251";
    page.answers.robots = saidRobots;
    page.answers.cachingAllowed = saidCaching;
    Answers answers;
    answers.cachingAllowed = true;
    AnswerFlags flags;
    // A single column drives both flags, so the carried mark applies to every entry listed.
    flags.robots = carried;
    flags.cachingAllowed = carried;
    QStringList texts;
    for (const HeadChange &change :
         headChanges(page, TextEncoding::windows1251(), answers, {}, flags))
        texts << change.text();
    QCOMPARE(texts, listed);
}

TEST_MAIN(TestHeadChanges, Core)
#include "tst_headchanges.moc"
