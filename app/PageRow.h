// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PageQueue.h"

class QLabel;
class QLineEdit;

namespace tovrell::gui {

// The row of pages the wizard was started on, as step 1 shows it: the current one in the path
// field as if typed, and which of how many it is beside it while the field holds it.
class PageRow
{
public:
    PageRow(QLineEdit *pathField, QLabel *place) : m_field(pathField), m_place(place) {}

    // Starts the row on `pages`, the first in the field.
    void open(const QStringList &pages);
    QString current() const { return m_pages.current(); }
    // True while the field holds the row's current page.
    bool holdsCurrent() const;
    // The place shows only while the field holds the row's page.
    void fieldChanged();
    // The current page is done with (taken to Finish, or refused): the next one takes its place.
    void moveOn();
    // The row's current page in the field, or an empty field once none is left.
    void showCurrent();

private:
    PageQueue m_pages;
    QLineEdit *m_field;
    QLabel *m_place;
};

} // namespace tovrell::gui
