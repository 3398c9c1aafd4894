// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/HeadChanges.h"

#include "answers/AnswerText.h"

namespace tovrell {

namespace {

using Item = HeadChange::Item;
using Kind = HeadChange::Kind;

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
    }
    Q_UNREACHABLE();
}

const char *verbOf(Kind kind, Gender gender)
{
    static const char *const verbs[3][3] = {
        {"будет добавлен", "будет добавлено", "будут добавлены"},
        {"изменится", "изменится", "изменятся"},
        {"будет удалён", "будет удалено", "будут удалены"},
    };
    return verbs[int(kind)][int(gender)];
}

void compare(QList<HeadChange> &changes, Item item, const std::optional<QString> &before,
             const QString &after)
{
    const bool had = before && !before->isEmpty();
    if (!had && !after.isEmpty())
        changes.append({item, Kind::Added});
    else if (had && after.isEmpty())
        changes.append({item, Kind::Removed});
    // As the page's reader sees them: the wizard's own references as their characters.
    else if (had && shownAnswer(*before) != shownAnswer(after))
        changes.append({item, Kind::Changed});
}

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
    }
    Q_UNREACHABLE();
}

} // namespace

QString HeadChange::text() const
{
    const ItemWords words = wordsOf(item);
    const QString change = QStringLiteral("%1: %2").arg(
        QString::fromUtf8(words.name), QString::fromUtf8(verbOf(kind, words.gender)));
    return carried ? change + QStringLiteral(" — как на прошлой странице") : change;
}

QList<HeadChange> headChanges(const ExistingHead &page, const TextEncoding &pageEncoding,
                              const Answers &answers, const AnswerFlags &carried)
{
    const PartialAnswers &said = page.answers;
    const auto pageText = [&pageEncoding](const std::optional<QByteArray> &value) {
        return value ? std::optional<QString>(pageEncoding.decode(*value)) : std::nullopt;
    };
    const auto answerText = [](const QByteArray &value) {
        return TextEncoding::windows1251().decode(firstLines(value, 1).constFirst());
    };
    QList<HeadChange> changes;
    compare(changes, Item::Title, pageText(said.title), answerText(answers.title));
    compare(changes, Item::Description, pageText(said.description),
            answerText(answers.description));
    compare(changes, Item::Keywords, pageText(said.keywords), answerText(answers.keywords));
    if (!said.robots)
        changes.append({Item::Robots, Kind::Added});
    else if (!(*said.robots == answers.robots))
        changes.append({Item::Robots, Kind::Changed});
    compare(changes, Item::Author, pageText(said.author), answerText(answers.author));
    compare(changes, Item::Email, pageText(said.email), answerText(answers.email));
    compare(changes, Item::Refresh, pageText(said.refresh), answerText(answers.refresh));
    const bool cachingWasForbidden = said.cachingAllowed == false;
    if (cachingWasForbidden != !answers.cachingAllowed)
        changes.append({Item::NoCaching, cachingWasForbidden ? Kind::Removed : Kind::Added});
    for (HeadChange &change : changes)
        change.carried = carriedItem(carried, change.item);
    return changes;
}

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
