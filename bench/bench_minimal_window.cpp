// SPDX-License-Identifier: GPL-3.0-or-later
// The floors for the wizard's start-up, built with the same compiler flags: the least a Qt
// Widgets program does to show a window of the same size and, with --text, the same window
// showing one line in the wizard's font, which is what any window with text must pay for.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(537, 242);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        font.setBold(true);
        window.setFont(font);
        auto *label = new QLabel(QStringLiteral("Шаг 1 - Выбор HTML-файла"), &window);
        label->move(178, 8);
    }
    window.show();
    return application.exec();
}
