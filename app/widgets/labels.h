#pragma once

// Labels and buttons by what they are, not by point size. A screen asks for
// a caption, a title or a big figure; the sizes live in one table here.

#include "widgets/theme.h"

#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velto::labels {

// Text sizes against the program's font, smallest first.
enum class Size {
    fine,         // the letters of a small mark (a subject's badge)
    caption,      // the small print above and under fields
    small,        // breadcrumbs, card captions, compact links
    statusLine,   // the shell's status line
    body,         // running text
    cardHeading,  // the heading of a card
    lead,         // the line that leads a card (an address, a notice's title)
    section,      // the title of a section of a page
    dialogTitle,  // the title of a small dialog
    title,        // the title of a panel, a record or a menu
    titleLarge,   // the title of a large dialog
    headline,     // the title of a register or of the home page
    notice,       // the title of a whole-window notice
    display,      // the title of a page
    displayLarge, // the package name on the subscription card
    figure,       // a figure on a summary card
    figureLarge,  // the figures of the home page
    glyph,        // a count on a status card, a sign beside a title
    // Sizes kept in points, or a step in points from the text's own, as the
    // style sheet has them.
    chip,         // 8 pt: the text of a chip, a pill or a row's badge
    compactTab,   // 8.5 pt: a ribbon tab's compact label
    tableHeader,  // a point under the text: the header cells of the academic tables
    cardName,     // a point and a half over the text: the name on a class card
    cardBadge,    // 12 pt: the letters in a class card's badge
    pageTitle,    // three points over the text: the envelope page's title
};

enum class Weight { keep, regular, bold };

// `base` at `size`, in `weight`.
QFont font(QFont base, Size size, Weight weight = Weight::keep);
// Sets the widget's own font to `size` and `weight`.
void setSize(QWidget *widget, Size size, Weight weight = Weight::keep);

// A label that shows data: plain text, never rich text.
QLabel *plain(const QString &text = {}, QWidget *parent = nullptr);
// The same, wrapping at its width.
QLabel *wrapped(const QString &text = {}, QWidget *parent = nullptr);
// A plain label at `size` and `weight`, in `tone`.
QLabel *sized(const QString &text, Size size, Weight weight, theme::Tone tone = theme::Tone::none,
              QWidget *parent = nullptr);
// A bold plain label in `tone`.
QLabel *strong(const QString &text, QWidget *parent = nullptr, theme::Tone tone = theme::Tone::onSurface);
// The red line under a field; hidden until it has something to say.
QLabel *fieldError(QWidget *parent = nullptr);

// The system's fixed-width font at its own size.
QFont mono();
// The system's fixed-width font at the size `size` gives to `base`.
QFont mono(const QFont &base, Size size = Size::body);

// A push button whose label is data: "&" shows as written instead of
// marking a keyboard mnemonic. The accessible name is the text itself.
QPushButton *button(const QString &text, const QString &objectName, theme::Role role = theme::Role::none,
                    QWidget *parent = nullptr);

} // namespace velto::labels
