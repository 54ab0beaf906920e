/*
 * Runs the GoogleTest tests under one QCoreApplication, which Qt's event loop and timers need to
 * exist first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("nocturna-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("nocturna-tests"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
