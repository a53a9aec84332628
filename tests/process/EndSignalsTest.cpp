// The signals a front end answers: each only noted, with the host woken.
#include "process/EndSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kelmar {
namespace {

using end_signals::Pending;

// A zero timeout makes poll answer at once, and nothing is read, so asking does not empty the
// pipe.
bool Woken() {
  pollfd wake{end_signals::WakeFd(), POLLIN, 0};
  return ::poll(&wake, 1, 0) == 1;
}

TEST(EndSignals, EachSignalIsNotedAsWhatItMeansAndWakesTheHost) {
  const struct {
    int signal_number;
    // A pointer to member lets each row name the one flag its signal should set.
    bool Pending::*noted;
  } cases[] = {
      {SIGINT, &Pending::interrupt}, {SIGTERM, &Pending::interrupt}, {SIGQUIT, &Pending::interrupt},
      {SIGHUP, &Pending::hangup},    {SIGWINCH, &Pending::resize},   {SIGTSTP, &Pending::stop},
      {SIGCONT, &Pending::resume},
  };
  for (const auto& c : cases) {
    // Installed afresh for each case: a hangup outlasts TakePending, and the SIGWINCH case that
    // follows SIGHUP expects it gone.
    end_signals::Install({.resize = true, .stop = true, .resume = true}, nullptr);
    EXPECT_FALSE(Woken()) << strsignal(c.signal_number);
    ::raise(c.signal_number);
    // raise returns only after the handler has run, so there is nothing to wait for here.
    EXPECT_TRUE(Woken()) << strsignal(c.signal_number);
    Pending expected;
    expected.*c.noted = true;
    const Pending got = end_signals::TakePending();
    EXPECT_TRUE(got.interrupt == expected.interrupt && got.hangup == expected.hangup &&
                got.resize == expected.resize && got.stop == expected.stop && got.resume == expected.resume)
        << strsignal(c.signal_number);
    EXPECT_FALSE(Woken()) << strsignal(c.signal_number) << ": the pipe was not emptied";
    // Taken once, except the hangup: the terminal does not come back.
    const Pending again = end_signals::TakePending();
    EXPECT_FALSE(again.interrupt || again.resize || again.stop || again.resume) << strsignal(c.signal_number);
    EXPECT_EQ(again.hangup, c.signal_number == SIGHUP);
    EXPECT_EQ(end_signals::HungUp(), c.signal_number == SIGHUP);
    end_signals::Uninstall();
  }
  // With a null new action sigaction only reads the present one, here after the last Uninstall.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the previous handler did not come back";
}

// Runs in a child because the stop would otherwise halt the test program itself; the child answers
// through its exit status.
TEST(EndSignals, AHostThatAsksForNoJobControlIsStoppedByCtrlZAsAnyProgram) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);  // a group of its own, which a stop signal may stop
    end_signals::Install({}, nullptr);
    ::raise(SIGWINCH);  // ignored, as by default
    ::raise(SIGTSTP);   // stops here until SIGCONT
    const Pending pending = end_signals::TakePending();
    ::_exit(pending.resize || pending.stop || pending.resume ? 1 : 0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  // WUNTRACED reports a stopped child too. Without it this would wait for an exit that cannot come
  // before the SIGCONT below.
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << "SIGTSTP was answered: " << status;
  ::kill(child, SIGCONT);
  // A child that did not stop has already been reaped by the first wait, and a second would fail.
  if (WIFSTOPPED(status)) {
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace kelmar
