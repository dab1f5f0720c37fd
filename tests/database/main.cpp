// The database tests' entry: the tests, or (with --record-loop) the child process that the
// SIGKILL test kills while it records.
#include "HistoryTestSupport.h"

#include <cstring>

int RunRecordLoop(const QString &locationText);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--record-loop") == 0)
        return RunRecordLoop(QString::fromLocal8Bit(argv[2]));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
