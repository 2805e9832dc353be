/*
 * Ties the processes a test starts to the test's own life, and lets a test binary start one copy
 * of itself. The copy is marked through its environment, its output is merged, and the wait for it
 * is bounded.
 */
#include "support/child_process.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr char kRunAgainMarker[] = "PELMORA_TEST_RUN_AGAIN";

}  // namespace

void end_with_this_process(QProcess& process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Killed when the parent goes; a parent already gone before this line means now.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The pid was taken before the fork. A different parent pid here means the parent ended
        // before prctl took effect.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

bool is_run_again() { return qEnvironmentVariableIsSet(kRunAgainMarker); }

RunAgain run_this_test_again(const QStringList& args, QProcessEnvironment env, int max_ms)
{
    RunAgain result;
    if (is_run_again()) {
        result.output = "a copy of a test does not run itself again";
        return result;
    }
    env.insert(QString::fromLatin1(kRunAgainMarker), QStringLiteral("1"));
    QProcess again;
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    end_with_this_process(again);
    again.start(QCoreApplication::applicationFilePath(), args);
    result.finished = again.waitForFinished(max_ms);
    if (!result.finished) {
        again.kill();
        again.waitForFinished(5000);
    }
    // A killed or crashed copy reports -1, since Qt's exit code only has meaning after a normal
    // exit.
    result.exit_code = again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
    result.output = again.readAll();
    return result;
}
