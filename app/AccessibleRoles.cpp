// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleRoles.h"

#include "controls/ChoiceGroup.h"

#include <QAccessibleWidget>

namespace tovrell::gui {

namespace {

// Qt's accessibility asks this factory for each object, and the class-name argument is ignored.
// Returning nullptr lets Qt's own factories and default interfaces answer, so only the two cases
// below get a changed role.
QAccessibleInterface *accessibleWithRole(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (qobject_cast<ChoiceGroup *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // The name is compared with the literal "Form1", so it must stay equal to ControlName::Form1.
    // A child widget with that name, which is not a window, keeps its default role.
    if (widget->isWindow() && widget->objectName() == QLatin1String("Form1"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibleRoles()
{
    // A function-local static is initialised once, so calling this again never installs the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleWithRole);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tovrell::gui
