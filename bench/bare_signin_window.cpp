// The plainest Qt Widgets program with a sign-in form, the reference of the
// start-up bench: a window of our size, shown, and one line on stderr once
// its first frame has reached the window system.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (m_marked)
            return;
        m_marked = true;
        // After the paint pass, once the frame has been flushed.
        QTimer::singleShot(0, [] {
            std::fputs("[ready] painted\n", stderr);
            std::fflush(stderr);
        });
    }

private:
    bool m_marked = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Velto Desktop"));
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Masuk")));
    layout->addWidget(new QLineEdit);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    layout->addWidget(new QPushButton(QStringLiteral("Login")));
    layout->addStretch();
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
