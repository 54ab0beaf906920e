#include "app.h"

#include <QWidget>

namespace nocturna {

void MyApp::start() {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア"));
    window->setFixedSize(500, 350);
    window->show();
}

bool MyApp::claimSingleInstance() {
    return true;
}

}  // namespace nocturna
