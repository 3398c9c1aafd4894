// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/HeadChanges.h"

#include "Version.h"
#include "answers/AnswerText.h"
#include "page/ShownValue.h"

namespace tovrell {

namespace {

using Item = HeadChange::Item;
using ChangeKind = HeadChange::Kind;

// Grammatical gender of an item's Russian name: it picks the verb form, and its values index the
// columns of the verb table in verbOf, so their order must match those columns.
enum class Gender
{
    Masculine,
    Neuter,
    Plural,
};

struct ItemWords
{
    const char *name;
    Gender gender;
};

// Gives each item's Russian name with the gender its verb must agree with; every Item has a case,
// so control never reaches the end.
ItemWords wordsOf(Item item)
{
    switch (item) {
    case Item::Title:
        return {"Заголовок", Gender::Masculine};
    case Item::Description:
        return {"Описание", Gender::Neuter};
    case Item::Keywords:
        return {"Ключевые слова", Gender::Plural};
    case Item::Robots:
        return {"Указания роботам", Gender::Plural};
    case Item::Author:
        return {"Автор", Gender::Masculine};
    case Item::Email:
        return {"Адрес e-mail", Gender::Masculine};
    case Item::Refresh:
        return {"Обновление", Gender::Neuter};
    case Item::NoCaching:
        return {"Запрет кэширования", Gender::Masculine};
    case Item::Generator:
        return {"Генератор", Gender::Masculine};
    case Item::Charset:
        return {"Кодировка", Gender::Masculine};
    case Item::Ignored:
        return {"Теги, которые браузер пропускает", Gender::Plural};
    }
    Q_UNREACHABLE();
}

const char *verbOf(ChangeKind kind, Gender gender)
{
    // Rows follow ChangeKind's order (Added, Changed, Removed) and columns Gender's order
    // (Masculine, Neuter, Plural); reordering either enum picks the wrong verb.
    static const char *const verbs[3][3] = {
        {"будет добавлен", "будет добавлено", "будут добавлены"},
        {"изменится", "изменится", "изменятся"},
        {"будет удалён", "будет удалено", "будут удалены"},
    };
    return verbs[int(kind)][int(gender)];
}

// `before` and `after` as the steps show them: every character reference as its character.
void compare(QList<HeadChange> &changes, Item item, const std::optional<QString> &before,
             const QString &after)
{
    // An empty value on the page counts as none, so an empty title followed by an empty answer is
    // no change, and a page value equal to the answer is none either.
    const bool had = before && !before->isEmpty();
    if (!had && !after.isEmpty())
        changes.append({item, ChangeKind::Added});
    else if (had && after.isEmpty())
        changes.append({item, ChangeKind::Removed});
    else if (had && *before != after)
        changes.append({item, ChangeKind::Changed});
}

// Only the eight answer items can come from the last pass; Generator, Charset and Ignored are
// never marked carried.
bool carriedItem(const AnswerFlags &carried, Item item)
{
    switch (item) {
    case Item::Title:
        return carried.title;
    case Item::Description:
        return carried.description;
    case Item::Keywords:
        return carried.keywords;
    case Item::Robots:
        return carried.robots;
    case Item::Author:
        return carried.author;
    case Item::Email:
        return carried.email;
    case Item::Refresh:
        return carried.refresh;
    case Item::NoCaching:
        return carried.cachingAllowed;
    case Item::Generator:
    case Item::Charset:
    case Item::Ignored:
        return false;
    }
    Q_UNREACHABLE();
}

} // namespace

QString HeadChange::text() const
{
    const ItemWords words = wordsOf(item);
    const QString name = QString::fromUtf8(words.name);
    // Generator and Charset changes name both spellings, e.g. "Кодировка: windows-1251 заменится
    // на UTF-8"; an added charset names only the new one.
    if (kind == ChangeKind::Changed && (item == Item::Generator || item == Item::Charset))
        return QStringLiteral("%1: %2 заменится на %3").arg(name, before, after);
    if (kind == ChangeKind::Added && item == Item::Charset)
        return QStringLiteral("%1: будет указана %2").arg(name, after);
    QString change =
        QStringLiteral("%1: %2").arg(name, QString::fromUtf8(verbOf(kind, words.gender)));
    // For Ignored, `before` holds the number of dropped parts, shown in brackets after the verb.
    if (item == Item::Ignored)
        change += QStringLiteral(" (%1)").arg(before);
    return carried ? change + QStringLiteral(" — как на прошлой странице") : change;
}

QList<HeadChange> headChanges(const ExistingHead &page, const TextEncoding &pageEncoding,
                              const Answers &answers, const HeadFormat &format,
                              const AnswerFlags &carried)
{
    const PartialAnswers &said = page.answers;
    // The page's bytes become text as the steps show it, so both sides of a comparison are read
    // alike; nothing stays nothing.
    const auto pageText = [&pageEncoding](const std::optional<QByteArray> &value, WizardLine line) {
        return value ? std::optional<QString>(shownPageValue(*value, pageEncoding, line))
                     : std::nullopt;
    };
    // Only an answer's first line is compared.
    const auto answerText = [](const QByteArray &value) {
        return answerCharacters(firstLines(value, 1).constFirst());
    };
    QList<HeadChange> changes;
    compare(changes, Item::Title, pageText(said.title, WizardLine::Title),
            answerText(answers.title));
    compare(changes, Item::Description, pageText(said.description, WizardLine::Description),
            answerText(answers.description));
    compare(changes, Item::Keywords, pageText(said.keywords, WizardLine::Keywords),
            answerText(answers.keywords));
    // Robots answers are compared whole, not as text; a page without a Robots line always gets one
    // added.
    if (!said.robots)
        changes.append({Item::Robots, ChangeKind::Added});
    else if (!(*said.robots == answers.robots))
        changes.append({Item::Robots, ChangeKind::Changed});
    compare(changes, Item::Author, pageText(said.author, WizardLine::Author),
            answerText(answers.author));
    compare(changes, Item::Email, pageText(said.email, WizardLine::ReplyTo),
            answerText(answers.email));
    compare(changes, Item::Refresh, pageText(said.refresh, WizardLine::Refresh),
            answerText(answers.refresh));
    // An optional equals false only when the page said so, so a page silent on caching counts as
    // allowing it. Page silent and caching forbidden gives Added; page forbidding and caching
    // allowed gives Removed.
    const bool cachingWasForbidden = said.cachingAllowed == false;
    if (cachingWasForbidden != !answers.cachingAllowed)
        changes.append(
            {Item::NoCaching, cachingWasForbidden ? ChangeKind::Removed : ChangeKind::Added});
    // Runs before the Generator, Charset and Ignored entries are appended, so those keep carried
    // false.
    for (HeadChange &change : changes)
        change.carried = carriedItem(carried, change.item);
    // The page's own Generator is decoded in the page's encoding and replaced by this program's
    // title.
    if (page.otherGenerator)
        changes.append({Item::Generator, ChangeKind::Changed, false,
                        pageEncoding.decode(*page.otherGenerator),
                        QString::fromLatin1(ProductTitle)});
    // The label written is the format's own when it gives one, else the page encoding's name.
    const QByteArray label =
        format.charsetLabel.isEmpty() ? pageEncoding.name() : format.charsetLabel;
    if (!page.charsetLabel)
        changes.append(
            {Item::Charset, ChangeKind::Added, false, QString(), QString::fromLatin1(label)});
    else if (*page.charsetLabel != label)
        changes.append({Item::Charset, ChangeKind::Changed, false,
                        QString::fromLatin1(*page.charsetLabel), QString::fromLatin1(label)});
    if (page.droppedParts > 0)
        changes.append(
            {Item::Ignored, ChangeKind::Removed, false, QString::number(page.droppedParts)});
    return changes;
}

// Empty when no kept Cache-Control or Expires line says anything of caching, or when what it says
// agrees with the answer; otherwise the warning names the direction of the clash.
QString cachingContradiction(const ExistingHead &page, bool cachingAllowed)
{
    if (!page.cacheLinesAllowCaching || *page.cacheLinesAllowCaching == cachingAllowed)
        return QString();
    return cachingAllowed ? QStringLiteral("Внимание: строка Cache-Control или Expires страницы "
                                           "запрещает кэширование, хотя выбрано \"Да, можно\".")
                          : QStringLiteral("Внимание: строка Cache-Control страницы разрешает "
                                           "кэширование, хотя выбрано \"Нет, нельзя\".");
}

} // namespace tovrell
