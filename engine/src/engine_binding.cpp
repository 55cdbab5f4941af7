#include "engine_binding.h"

#include <QDebug>
#include <QLayout>
#include <QVBoxLayout>

namespace velto::engine {

namespace {

// Polishes and lays out a hidden tree as showing would, without painting.
void layOut(QWidget *widget)
{
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            layOut(child);
    }
}

} // namespace

ViewWidget::ViewWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
}

void ViewWidget::setRoot(QWidget *root)
{
    if (m_root == root)
        return;
    if (m_root) {
        layout()->removeWidget(m_root);
        m_root->hide();
        m_root->deleteLater();
    }
    m_root = root;
    if (root) {
        root->setParent(this);
        layout()->addWidget(root);
        root->show();
        setFocusProxy(root);
    }
}

EngineBinding::EngineBinding(ViewWidget *view, QString assetsPath)
    : m_view(view), m_assetsPath(std::move(assetsPath))
{
}

EngineBinding::~EngineBinding() = default;

void EngineBinding::setRootWidget(QWidget *widget)
{
    if (!m_view) {
        delete widget;
        return;
    }
    m_view->setRoot(widget);
    scheduleFrame();
}

QWidget *EngineBinding::rootWidget() const
{
    return m_view ? m_view->root() : nullptr;
}

void EngineBinding::addPostFrameCallback(std::function<void()> callback)
{
    if (!callback)
        return;
    m_postFrame.push_back(std::move(callback));
    scheduleFrame();
}

void EngineBinding::scheduleFrame()
{
    if (m_frameScheduled)
        return;
    m_frameScheduled = true;
    post([this] { drawFrame(); });
}

void EngineBinding::drawFrame()
{
    m_frameScheduled = false;
    // Before the logic has given a root there is nothing to draw, so there
    // is no frame yet: the host shows its window after the first one, and a
    // window shown empty is painted again, at its final size, once the root
    // comes. setRootWidget schedules the frame that follows.
    if (m_view && !m_view->root())
        return;
    if (m_view) {
        // A hidden view is polished and laid out but not painted: the host
        // shows the window after this frame, and showing paints it. Painting
        // it off screen first would draw the whole tree twice.
        if (m_view->isVisible())
            m_view->repaint();
        else
            layOut(m_view);
    }
    auto callbacks = std::exchange(m_postFrame, {});
    for (auto &cb : callbacks)
        cb();
}

void EngineBinding::addShutdownCallback(std::function<void()> callback)
{
    if (callback)
        m_shutdown.push_back(std::move(callback));
}

void EngineBinding::shutDown()
{
    auto callbacks = std::exchange(m_shutdown, {});
    for (auto &cb : callbacks)
        cb();
    m_postFrame.clear();
}

} // namespace velto::engine
