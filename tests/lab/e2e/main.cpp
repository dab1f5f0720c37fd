#include <QApplication>
#include <gtest/gtest.h>

// The end-to-end tests run the real engines and the real main window inside the lab's
// workstation namespace; windows use the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
