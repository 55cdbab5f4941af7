#pragma once

// The ribbon's commands for the letters tab: the template catalogue, a
// template synchronisation, the variable help, a new letter and the draft
// assistant. The catalogue and the assistant reach the tab through the
// letter holder's requests, which the tab answers once.

#include "views/layout/ribbon_commands.h"

#include <QCoroTask>
#include <QPointer>

class QDialog;

namespace velto {

class LetterProvider;

QList<RibbonCommandGroup> lettersRibbonGroups(const RibbonContext &context);

// "Sinkron Template": pulls the templates, reloads the list, says how many.
QCoro::Task<> syncLetterTemplates(QPointer<QWidget> window, LetterProvider *letters);

// The text for a template pull that stored the bundled templates because
// the server failed: never the green success of a server download.
QString bundledTemplatesMessage(const QString &action, int stored, const QString &serverProblem);

// "Variabel Template Surat Resmi": the fixed list of common template tags.
QDialog *showVariableHelpDialog(QWidget *parent);
QString variableHelpText();

} // namespace velto
