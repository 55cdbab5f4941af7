/*
 * Gives each widget test a fresh, visible 900 by 600 window, themed before it is created, and
 * destroys it with its children afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include "widgets/theme.h"

#include <QApplication>
#include <QWidget>

#include <memory>

// A themed, shown main window for widget tests.
class WidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        velto::theme::applyTheme(*qApp);
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        window->show();
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<QWidget> window;
};
