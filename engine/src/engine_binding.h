#pragma once

#include "velto_channel_hub.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace velto::engine {

// The widget that the engine draws: it holds the logic's root widget.
class ViewWidget : public QWidget
{
public:
    explicit ViewWidget(QWidget *parent = nullptr);
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }

private:
    QPointer<QWidget> m_root;
};

// The binding the engine hands to the logic and the add-ons.
class EngineBinding : public ChannelHub
{
public:
    EngineBinding(ViewWidget *view, QString assetsPath);
    ~EngineBinding() override;

    void setRootWidget(QWidget *widget) override;
    QWidget *rootWidget() const override;
    void addPostFrameCallback(std::function<void()> callback) override;
    void scheduleFrame() override;
    QString assetsPath() const override { return m_assetsPath; }
    void addShutdownCallback(std::function<void()> callback) override;

    // Runs the shutdown callbacks once (the logic and the add-ons let go).
    void shutDown();
    QWidget *view() const { return m_view; }

private:
    void drawFrame();

    QPointer<ViewWidget> m_view;
    QString m_assetsPath;
    bool m_frameScheduled = false;
    std::vector<std::function<void()>> m_postFrame;
    std::vector<std::function<void()>> m_shutdown;
};

} // namespace velto::engine
