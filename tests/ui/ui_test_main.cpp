#include <gtest/gtest.h>

#include <QApplication>

// The widget tests need a QApplication; they run offscreen unless told
// otherwise.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("nocturna-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("nocturna-ui-tests"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
