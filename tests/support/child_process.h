#pragma once
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Processes a test starts end with it, however it ends (a failure, a time-out, a kill), so that none is
// left behind to start others.
void end_with_this_process(QProcess& process);

// A test binary that runs itself again (on another screen, say) does so at most once: the copy carries a
// marker in its environment and, being a copy, never starts another.
bool is_run_again();

struct RunAgain {
    bool finished = false;  // ended within the time given (else it was killed)
    int exit_code = -1;
    QByteArray output;      // standard output and error together
};
// Runs this test binary again with args and env (the marker added), waiting at most max_ms.
RunAgain run_this_test_again(const QStringList& args, QProcessEnvironment env, int max_ms = 60000);
