#include "widget_fixture.h"

#include "support/await.h"
#include "support/geometry_check.h"
#include "widgets/card.h"
#include "widgets/painted_shadow.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace velto;

namespace {

class PaintedShadowTest : public WidgetTest
{
protected:
    PaintedShadow *shadowOf(QWidget *panel)
    {
        for (auto *shadow : panel->parentWidget()->findChildren<PaintedShadow *>(QString(), Qt::FindDirectChildrenOnly))
            if (shadow->panel() == panel)
                return shadow;
        return nullptr;
    }
};

// A card built without a parent and put into a layout later (the common way)
// gets its shadow under it, beside it in the same parent; the shadow follows
// the card's geometry, visibility and life, stays inside the parent and is
// painted darker than the page around the card.
TEST_F(PaintedShadowTest, FollowsItsPanelAndStaysInsideTheParent)
{
    auto *page = new QWidget(window.get());
    page->setGeometry(0, 0, 400, 300);
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *card = new Card(QStringLiteral("Ringkasan"));
    card->contentLayout()->addWidget(new QLabel(QStringLiteral("Isi kartu")));
    layout->addWidget(card);
    page->show();
    test::spin(30);

    PaintedShadow *shadow = shadowOf(card);
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(shadow->geometry().contains(card->geometry()));
    EXPECT_TRUE(page->rect().contains(shadow->geometry()));
    const QObjectList &siblings = page->children();
    EXPECT_EQ(siblings.indexOf(shadow) + 1, siblings.indexOf(card)) << "right under the card";
    EXPECT_TRUE(test::layoutProblems(page).isEmpty()) << test::layoutProblems(page).join('\n').toStdString();

    // Painted: under the card's bottom edge the page is darker than far off.
    const QImage image = page->grab().toImage();
    const QPoint below(card->geometry().center().x(), card->geometry().bottom() + 2);
    EXPECT_LT(qGray(image.pixel(below)), qGray(image.pixel(5, 5)));

    // Against the parent's edge the shadow is cut to the parent.
    layout->setContentsMargins(0, 0, 0, 0);
    test::spin(30);
    EXPECT_TRUE(page->rect().contains(shadow->geometry()));
    EXPECT_TRUE(shadow->geometry().contains(card->geometry()));

    card->hide();
    EXPECT_FALSE(shadow->isVisible());
    card->show();
    EXPECT_TRUE(shadow->isVisible());

    QPointer<PaintedShadow> gone(shadow);
    delete card;
    EXPECT_FALSE(gone && gone->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

} // namespace

namespace {

// Opaque but for its corner squares, as a rounded panel's face is.
class RoundedFace : public QWidget
{
public:
    RoundedFace(int corner, QWidget *parent) : QWidget(parent), m_corner(corner) {}
    void paintFace(QPainter &p) const
    {
        p.fillRect(rect().adjusted(m_corner, 0, -m_corner, 0), Qt::darkCyan);
        p.fillRect(rect().adjusted(0, m_corner, 0, -m_corner), Qt::darkCyan);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintFace(p);
    }

private:
    int m_corner;
};

// A shown shadow copies its kept picture, and only where the panel's face
// leaves it showing; it must land exactly as the shadow drawn piece by piece
// under that face, at any size and place, cut to its parent or not, and
// again on a repaint.
TEST_F(PaintedShadowTest, PaintsExactlyAsItsPiecesAtEverySize)
{
    const ShadowLook looks[] = {{6, {0, 1}, QColor(0, 0, 0, 40), 8}, {24, {0, 4}, QColor(0, 0, 0, 80), 12}};
    const QRect panels[] = {{30, 30, 200, 120}, {41, 37, 333, 95}, {0, 10, 260, 60}, {60, 60, 37, 37}};
    for (const ShadowLook &look : looks) {
        for (const QRect &at : panels) {
            QWidget page;
            page.resize(420, 260);
            page.setAttribute(Qt::WA_StyledBackground, false);
            // A rounded panel's face: opaque but for its corner squares,
            // where the shadow must show.
            auto *panel = new RoundedFace(look.cornerRadius, &page);
            panel->setGeometry(at);
            PaintedShadow::attach(panel, look);
            page.show();
            test::spin(10);

            QImage expected(page.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(page.palette().window().color());
            {
                QPainter p(&expected);
                p.setClipRect(page.rect());
                const QRect target = at.translated(look.offset)
                                         .adjusted(-look.blurRadius, -look.blurRadius, look.blurRadius, look.blurRadius);
                PaintedShadow::drawPieces(p, look, target);
                p.translate(at.topLeft());
                panel->paintFace(p);
            }
            for (int round = 0; round < 2; ++round) {
                QImage actual(page.size(), QImage::Format_ARGB32_Premultiplied);
                page.render(&actual);
                EXPECT_TRUE(actual == expected) << "blur " << look.blurRadius << " panel " << at.x() << ',' << at.y()
                                                << ' ' << at.width() << 'x' << at.height() << " round " << round;
            }
        }
    }
}

} // namespace
