#include "widget_fixture.h"

#include "widgets/labels.h"
#include "widgets/measured_label.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPixmap>

#include <functional>
#include <memory>

using namespace velto;

namespace {

const QString kText = QStringLiteral("Data siswa disimpan di komputer ini dan dikirim ke server saat sinkronisasi");

// What a layout asks a label: its hints and its height at a few widths.
struct Answers
{
    QSize hint;
    QSize minimum;
    QList<int> heights;
    bool operator==(const Answers &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Answers &a)
{
    out << a.hint.width() << 'x' << a.hint.height() << " min " << a.minimum.width() << 'x' << a.minimum.height()
        << " heights";
    for (int h : a.heights)
        out << ' ' << h;
    return out;
}

Answers answersOf(const QLabel &label)
{
    Answers a{label.sizeHint(), label.minimumSizeHint(), {}};
    for (int width : {60, 140, 320, 900})
        a.heights << label.heightForWidth(width);
    return a;
}

struct Change
{
    const char *what;
    std::function<void(QLabel *)> apply;
};

// The kept answers must follow every change QLabel's own measuring reads.
const Change kChanges[] = {
    {"nothing", [](QLabel *) {}},
    {"another text", [](QLabel *l) { l->setText(QStringLiteral("Nomor induk siswa nasional")); }},
    {"a larger bold font", [](QLabel *l) { labels::setSize(l, labels::Size::title, labels::Weight::bold); }},
    {"wrapping turned off", [](QLabel *l) { l->setWordWrap(false); }},
    {"a margin", [](QLabel *l) { l->setMargin(7); }},
    {"an indent", [](QLabel *l) { l->setIndent(12); }},
    {"a minimum width", [](QLabel *l) { l->setMinimumWidth(260); }},
    {"a maximum width", [](QLabel *l) { l->setMaximumWidth(180); }},
    {"a role with padding and a bold font", [](QLabel *l) { theme::setRole(l, theme::Role::note); }},
    {"a strong tone", [](QLabel *l) { theme::setStrong(l); }},
    {"rich text", [](QLabel *l) {
         l->setTextFormat(Qt::RichText);
         l->setText(QStringLiteral("<b>Tebal</b> dan <i>miring</i> dalam satu kalimat yang panjang"));
     }},
    {"selectable text", [](QLabel *l) { l->setTextInteractionFlags(Qt::TextSelectableByMouse); }},
    {"a frame", [](QLabel *l) { l->setFrameStyle(QFrame::Box | QFrame::Plain); l->setLineWidth(3); }},
    {"a picture instead of text", [](QLabel *l) {
         QPixmap picture(48, 30);
         picture.fill(Qt::darkBlue);
         l->setPixmap(picture);
     }},
    {"right to left", [](QLabel *l) { l->setLayoutDirection(Qt::RightToLeft); }},
};

template<typename Label>
std::unique_ptr<Label> wrappedLabel(QWidget *parent, const Change *change = nullptr)
{
    auto label = std::make_unique<Label>(kText, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (change)
        change->apply(label.get());
    label->show();
    return label;
}

// A measured label, measured once and then changed in any of the ways above,
// answers as a QLabel that went the same way (asked after it dropped the hints
// it keeps: QLabel keeps its old ones after a new minimum width, for one);
// a second label built in the changed state answers as a QLabel built so, so
// labels in different states never take each other's answers.
TEST_F(WidgetTest, MeasuredLabelAnswersAsQLabelThroughEveryChange)
{
    for (const Change &change : kChanges) {
        SCOPED_TRACE(change.what);
        auto measured = wrappedLabel<MeasuredLabel>(window.get());
        auto twin = wrappedLabel<QLabel>(window.get());
        ASSERT_EQ(answersOf(*measured), answersOf(*twin));
        change.apply(measured.get());
        change.apply(twin.get());
        twin->setIndent(twin->indent());
        EXPECT_EQ(answersOf(*measured), answersOf(*twin));
        EXPECT_EQ(answersOf(*wrappedLabel<MeasuredLabel>(window.get(), &change)),
                  answersOf(*wrappedLabel<QLabel>(window.get(), &change)));
    }
}

} // namespace

namespace {

// A label drawing its text from a kept layout must look exactly as QLabel
// draws it, in every alignment, with a frame's indent, and again after its
// text or colour changed.
TEST_F(WidgetTest, MeasuredLabelPaintsExactlyAsQLabel)
{
    struct Case {
        Qt::Alignment alignment;
        bool framed;
        const char *text;
    };
    const Case cases[] = {
        {Qt::AlignLeft | Qt::AlignVCenter, false, "Nama Lengkap Siswa"},
        {Qt::AlignCenter, false, "Belum ada data"},
        {Qt::AlignRight | Qt::AlignBottom, false, "Rp 1.250.000"},
        {Qt::AlignLeft | Qt::AlignTop, true, "Sisa Masa Aktif:"},
        {Qt::AlignHCenter | Qt::AlignVCenter, true, "Diskon 50%1"},
    };
    for (const Case &c : cases) {
        QLabel plain;
        MeasuredLabel measured;
        for (QLabel *label : {&plain, static_cast<QLabel *>(&measured)}) {
            label->setParent(window.get());
            label->setText(QString::fromUtf8(c.text));
            label->setAlignment(c.alignment);
            if (c.framed)
                label->setFrameShape(QFrame::Box);
            labels::setSize(label, labels::Size::lead, labels::Weight::bold);
            label->setGeometry(0, 0, 260, 37);
            label->show();
        }
        EXPECT_EQ(measured.grab().toImage(), plain.grab().toImage()) << c.text;
        for (QLabel *label : {&plain, static_cast<QLabel *>(&measured)}) {
            label->setText(label->text() + QStringLiteral(" 2026"));
            theme::setTone(label, theme::Tone::violet);
        }
        EXPECT_EQ(measured.grab().toImage(), plain.grab().toImage()) << c.text << " changed";
    }
}

} // namespace
