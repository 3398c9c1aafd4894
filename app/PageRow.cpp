// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageRow.h"

#include <QLabel>
#include <QLineEdit>

namespace tovrell::gui {

void PageRow::open(const QStringList &pages)
{
    m_pages = PageQueue(pages);
    showCurrent();
}

bool PageRow::holdsCurrent() const
{
    // Once the queue is used up, the current page is empty and never counts as held, even when the
    // field is empty too.
    return !m_pages.current().isEmpty() && m_field->text() == m_pages.current();
}

void PageRow::fieldChanged()
{
    // A single page shows no place.
    m_place->setVisible(m_pages.count() > 1 && holdsCurrent());
}

void PageRow::moveOn()
{
    m_pages.advance();
    showCurrent();
}

void PageRow::showCurrent()
{
    // Once every page is taken, index()+1 is past count(), but the field is then empty, so
    // fieldChanged hides the label.
    m_place->setText(
        QStringLiteral("Страница %1 из %2").arg(m_pages.index() + 1).arg(m_pages.count()));
    m_place->adjustSize();
    m_field->setText(m_pages.current());
    fieldChanged();
}

} // namespace tovrell::gui
