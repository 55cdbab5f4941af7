#pragma once

// The eleven built-in letter descriptors and the one lookup the editor uses
// to decide a letter's addressee, page layout and signers. Static data: no
// state, no input or output, no failure.

#include "models/letter_model.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

struct SuratTemplateItem
{
    QString templateKey;
    QString docxFileName;
    QString title;
    QString category;
    LetterTargetType targetType;
    LetterLayoutType layoutType;
    LetterSignerType signerType;
    QString classificationCode;
    QString recipientHeading;
    QString openingText;
    QList<QPair<QString, QString>> details; // label → value, in order
    QStringList considerations;
    QStringList legalBases;
    QStringList observations;
    QStringList decisions;
    QString closingText;
};

class SuratTemplateRegistry
{
public:
    // In their fixed order; the order decides lookups.
    static const QList<SuratTemplateItem> &items();

    // Per descriptor in order, four tests (key equals the name; the file is
    // part of the document name; the name is part of the document name; the
    // name is part of the title), the first that holds wins. Case-insensitive
    // plain substring tests: an empty name matches the first descriptor.
    static std::optional<SuratTemplateItem> findMeta(const QString &name,
                                                     const std::optional<QString> &file = std::nullopt);
};

} // namespace velto
