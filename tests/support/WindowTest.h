// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests that drive the wizard window build on: the fixture, the window's controls by
// kind, the parts of the program they look into behind the window, and Qt Test.
#include "FileFixtures.h"
#include "PageJob.h"
#include "WizardFixture.h"
#include "answers/AnswerFiles.h"
#include "answers/AnswerFolder.h"
#include "controls/ChunkedTextFill.h"
#include "controls/MemoText.h"
#include "encoding/TextEncoding.h"
#include "pageview/PageView.h"
#include "safewrite/SafeFileWriter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <memory>

// The window's classes, by their short names, and the page files the tests write and read.
using namespace tovrell::gui;
using fixtures::readFile;
using fixtures::writeFile;
