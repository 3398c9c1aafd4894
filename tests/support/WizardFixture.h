// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fixture for the tests that drive the wizard window as a person would: clicks and key
// presses on the real controls, found by their names, with message boxes, file dialogs and the
// beep answered by a fake; the answers the standard pass types, and the head they make.
#include "ControlNames.h"
#include "FakeUserDialogs.h"
#include "InputClock.h"
#include "Unit1.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

inline const QString NoFileMessage = QStringLiteral("Файл не выбран или отсутствует");
inline const QString ReadOnlyMessage = QStringLiteral(
    "Файл не найден или имеет аттрибуты \"Только чтение\". Если файл всё же надо переписать, "
    "измените его аттрибуты и повторите попытку.");

inline const QStringList AnswerFileNames = {
    QStringLiteral("title.tmp"),          QStringLiteral("description.tmp"),
    QStringLiteral("keywords.tmp"),       QStringLiteral("robots.tmp"),
    QStringLiteral("authorreply-to.tmp"), QStringLiteral("refresh.tmp"),
    QStringLiteral("pragma.tmp"),
};

// The answers the standard pass types, and the Windows-1251 bytes they must arrive as.
inline const QString TitleAnswer = QStringLiteral("Сайт");
inline const QString DescriptionAnswer = QStringLiteral("Описание\nвторая");
inline const QString KeywordsAnswer = QStringLiteral("a, b");
inline const QString AuthorAnswer = QStringLiteral("Иван");
inline const QString EmailAnswer = QStringLiteral("ivan@example.com");
inline const QString RefreshAnswer = QStringLiteral("30");

inline const QByteArray TitleBytes = "\xD1\xE0\xE9\xF2";
inline const QByteArray DescriptionBytes =
    "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\r\n\xE2\xF2\xEE\xF0\xE0\xFF";
inline const QByteArray AuthorBytes = "\xC8\xE2\xE0\xED";

// The head block of the standard pass (robots: index, nofollow; caching forbidden).
inline const QByteArray StandardHead =
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"30\">\r\n"
    "<META NAME=\"Keywords\" CONTENT=\"a, b\">\r\n"
    "<META NAME=\"Author\" CONTENT=\"" +
    AuthorBytes +
    "\">\r\n"
    "<META NAME=\"Reply-To\" CONTENT=\"ivan@example.com\">\r\n"
    "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\r\n"
    "<META NAME=\"Description\" CONTENT=\"\xCE\xEF\xE8\xF1\xE0\xED\xE8"
    "\xE5\">\r\n"
    "<META NAME=\"Robots\" CONTENT=\"index, nofollow\">\r\n"
    "<META HTTP-EQUIV=\"Pragma\" CONTENT=\"No-Cache\">\r\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
    "charset=windows-1251\">\r\n"
    "<TITLE>" +
    TitleBytes +
    "</TITLE>\r\n"
    "</HEAD>\r\n";
inline const QByteArray GeneratorLine = "<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\r\n";

// An existing page with LF line breaks, an old head of the kind the wizard replaces whole
// (its title), and a mixed-case body tag.
inline const QByteArray FixturePage = "<html>\n"
                                      "<head><title>Old</title></head>\n"
                                      "<Body bgcolor=\"white\">\n"
                                      "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\n"
                                      "</Body>\n"
                                      "</html>\n";
inline const QByteArray FixtureKept = "<Body bgcolor=\"white\">\r\n"
                                      "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n"
                                      "</Body>\r\n"
                                      "</html>\r\n";

// A page body of about `size` bytes, in CR LF lines, so that it is written as it stands.
QByteArray largeBody(qsizetype size);

// A fresh window on fresh folders for each test. A test class derives from QObject and from
// this, and calls setUp() and tearDown() from its init() and cleanup().
class WizardFixture
{
protected:
    void setUp();
    void tearDown();
    // Closes the window and opens a fresh one on the same folders, as starting the program
    // again does: every field empty, no choice made.
    void reopenWindow();

    template <typename T> T *control(const QString &name) const
    {
        T *child = m_form->findChild<T *>(name);
        if (!child)
            qFatal("The window has no control %s of the expected kind", qPrintable(name));
        return child;
    }
    // The step whose panel is shown, or 0 when not exactly one is.
    int visibleStep() const;
    void click(const QString &name);
    // Waits for the page to be read (Done) or written (Apply) on its worker thread.
    void waitForPageWork();
    void typeText(const QString &name, const QString &text);
    // Selects what the field holds and types `text` over it, as a person replaces an answer.
    void typeOver(const QString &name, const QString &text);
    void pressKey(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void chooseTarget(const QString &path);
    QByteArray pageViewBytes();
    void paste(const QString &name, const QString &text);
    void pressReturnAt(int timestamp, bool autoRepeat = false);
    void clickAt(const QPoint &position, int timestamp, int held);
    // Writes the page in place as a copy of the program that is killed halfway does.
    void interruptWriteOf(const QString &path);
    void pressNext(bool typeAnswers);
    void goToStep(int step, bool typeAnswers = true);
    // Writes FixturePage as page.htm in the work folder, chooses it and goes on to `step`.
    void openFixturePageAt(int step);
    QString workPath(const QString &name) const { return m_workDir->filePath(name); }
    QString answerPath(const QString &name) const { return m_answerDir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_answerDir;
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    std::unique_ptr<tovrell::gui::TForm1> m_form;
    InputClock m_clock;
};
