// Another program for the tests that leave the program under test and come
// back: a second X client whose window takes the activation as soon as it
// shows. It says "active" on its output once it has it, and ends when its
// input closes.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("another program"));
    window.setGeometry(60, 60, 260, 120);
    window.show();
    window.raise();
    window.activateWindow();

    bool told = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!told && QApplication::activeWindow() == &window) {
            told = true;
            std::fputs("active\n", stdout);
            std::fflush(stdout);
        }
    });
    poll.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}
