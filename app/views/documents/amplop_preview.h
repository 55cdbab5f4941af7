#pragma once

// The live preview of the envelope tab: the envelope card or the first
// label sheet, painted from the form's texts. Its accessible description
// carries the texts it shows, so a screen reader reads the preview too.

#include "services/direct_print_service.h"

#include <QWidget>

namespace velto {

class AmplopPreview : public QWidget
{
    Q_OBJECT
public:
    struct Envelope {
        QStringList letterhead; // four lines: two kop lines, name, contact
        QString number;         // shown when not empty
        QString name;
        QString institution;
        QString address;
    };

    explicit AmplopPreview(QWidget *parent = nullptr);
    void showEnvelope(Envelope envelope);
    void showLabels(QList<AddressLabel> labels);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintEnvelope(QPainter &p);
    void paintLabels(QPainter &p);
    void describe();

    bool m_labels = false;
    Envelope m_envelope;
    QList<AddressLabel> m_sheet;
};

} // namespace velto
