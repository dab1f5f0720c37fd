#include "common/ProgramDirectory.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Window tests need one QApplication for the whole run; the offscreen platform is set by CTest.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The files windows read and write at start and close (settings, MAC library) go to a
    // directory of the run's own, never beside the test binary.
    QTemporaryDir programDirectory;
    if (!programDirectory.isValid())
        return 1;
    const ProgramDirectoryOverride useIt(programDirectory.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
