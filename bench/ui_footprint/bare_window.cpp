#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

// A plain window with a one-second clock, nothing else: what the program's
// window is compared with. With "--with-text" it also draws the program's
// Japanese title and button label, to show what the fonts alone cost.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(500, 350);
    if (app.arguments().contains(QStringLiteral("--with-text"))) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア")));
        auto* button = new QPushButton(QStringLiteral("クラウド同期開始"));
        QFont font = button->font();
        font.setPixelSize(32);
        font.setBold(true);
        button->setFont(font);
        layout->addWidget(button);
    }
    QTimer clock;
    int noonTicks = 0;
    QObject::connect(&clock, &QTimer::timeout, [&noonTicks] {
        const QTime now = QTime::currentTime();
        if (now.minute() == 0 && now.second() == 0) ++noonTicks;
    });
    clock.start(1000);
    window.show();
    std::fprintf(stderr, "window shown\n");
    std::fflush(stderr);
    return app.exec();
}
