#pragma once

// The strip above the letter page: preview or editing, the letter's font,
// size, emphasis and alignment, saving or resetting the wording, and in the
// editing mode the variable chips. It only shows the editor's state and
// reports choices; the editor owns the state.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace velto {

class WordRibbonToolbar : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        bool isEditorMode = false;
        QString fontFamily;
        double fontSize = 11.0;
        bool isBold = false;
        bool isItalic = false;
        bool isUnderline = false;
        Qt::Alignment paragraphAlign = Qt::AlignJustify;
        QString variableGroup;
        QStringList tags;
    };

    static const QStringList &fontFamilies();
    static const QList<int> &fontSizes();
    static const QStringList &variableGroups();

    explicit WordRibbonToolbar(QWidget *parent = nullptr);
    void refresh(const State &state);
    // Makes the chip of one tag; without it the toolbar's own chip emits tagChosen.
    std::function<QWidget *(const QString &tag)> chipFactory;

Q_SIGNALS:
    void editorModeChosen(bool editing);
    void fontFamilyChosen(const QString &family);
    void fontSizeChosen(double size);
    void boldToggled();
    void italicToggled();
    void underlineToggled();
    void alignmentChosen(Qt::Alignment align);
    void saveRequested();
    void resetRequested();
    void variableGroupChosen(const QString &group);
    void tagChosen(const QString &tag);

private:
    QToolButton *toggle(const QString &glyph, const QString &tip, QWidget *parent);
    void rebuildChips(const QStringList &tags);
    void buildVariableRow();

    QPushButton *m_preview = nullptr;
    QPushButton *m_editor = nullptr;
    QComboBox *m_font = nullptr;
    QComboBox *m_size = nullptr;
    QToolButton *m_bold = nullptr;
    QToolButton *m_italic = nullptr;
    QToolButton *m_underline = nullptr;
    QToolButton *m_left = nullptr;
    QToolButton *m_center = nullptr;
    QToolButton *m_justify = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_secondRow = nullptr;
    QComboBox *m_group = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipRow = nullptr;
    QStringList m_shownTags;
    State m_state;
};

} // namespace velto
