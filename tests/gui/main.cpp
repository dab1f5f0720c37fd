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
    // Windows keep their files in the program directory: here one of this run's own.
    QTemporaryDir programDirectory;
    SetProgramDirectoryOverride(programDirectory.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
