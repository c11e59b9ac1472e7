// The child-process helper that the tests and benchmarks start programs
// with, tried on the system's own small tools.
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// More than a pipe holds (64 KiB on Linux), so that feeding it while not
// reading what comes back would deadlock.
std::string LargeText()
{
    // Whole lines are added until the size reaches 1,000,000 bytes, so the text ends with a
    // newline and may run past the mark by less than one line. The numbers differ from line to
    // line, so a lost or swapped piece shows when the texts are compared.
    std::string text;
    for (int line = 0; text.size() < 1'000'000; ++line)
        text += "line " + std::to_string(line) + '\n';
    return text;
}

TEST(ChildProcessTest, InputGoesThroughAndOutputComesBackWhole)
{
    const std::string text = LargeText();
    // cat writes back while it is still reading, so input and output both have to be in flight at
    // once within this call.
    const ProcessResult result = RunProcess({"cat"}, {.Input = text});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.TermSignal, 0);
    EXPECT_EQ(result.Out.size(), text.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, a megabyte each, on a
    // mismatch. The size check before it gives the readable hint.
    EXPECT_TRUE(result.Out == text);
    EXPECT_EQ(result.Err, "");
}

TEST(ChildProcessTest, ArgumentsGoWordForWordWithNoShell)
{
    // printf uses its format again for each argument left over, so four arguments come out as four
    // pieces, each closed by a bar. A shell in between would expand $HOME and the star, strip the
    // quotes and run the echo after the semicolon.
    const ProcessResult result = RunProcess({"printf", "%s|", "two words", "$HOME", "'quoted'; echo no", "*"});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, "two words|$HOME|'quoted'; echo no|*|");
}

TEST(ChildProcessTest, ErrorOutputAndExitStatusAreItsOwn)
{
    const ProcessResult result = RunProcess({"cat", "/nonexistent/file"});
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.TermSignal, 0);
    EXPECT_EQ(result.Out, "");
    // The path alone is looked for, since the wording around it depends on the system's language.
    EXPECT_NE(result.Err.find("/nonexistent/file"), std::string::npos) << result.Err;
}

TEST(ChildProcessTest, ProgramThatCannotStartIsAnErrorNotAnExitStatus)
{
    // An absolute path that does not exist first, then a bare name that has to be looked up on the
    // path: both kinds of failure must reach the caller as an exception.
    EXPECT_THROW(RunProcess({"/nonexistent/program"}), std::system_error);
    EXPECT_THROW(RunProcess({"no-such-program-on-the-path"}), std::system_error);
    // A folder is no program.
    EXPECT_THROW(RunProcess({"/"}), std::system_error);
    // cat itself can start, so what throws here is the input file that cannot be opened.
    EXPECT_THROW(RunProcess({"cat"}, {.InputFile = "/nonexistent/input"}), std::system_error);
}

TEST(ChildProcessTest, EnvironmentOverridesTheCallersAndKeepsTheRest)
{
    // These calls change the test process's own environment, which the child is to inherit. The
    // last argument, 1, replaces a value that is already there.
    ASSERT_EQ(setenv("CHILDPROCESS_TEST_KEPT", "kept", 1), 0);
    ASSERT_EQ(setenv("CHILDPROCESS_TEST_REPLACED", "old", 1), 0);
    // The value holds an equals sign of its own: the name ends at the first one, and "new=value"
    // must arrive whole.
    const ProcessResult result = RunProcess({"env"}, {.Environment = {"CHILDPROCESS_TEST_REPLACED=new=value"}});
    EXPECT_EQ(result.ExitStatus, 0);
    // The newlines on both sides pin a complete line of env's output, so a longer name or value
    // does not pass for this one.
    EXPECT_NE(result.Out.find("\nCHILDPROCESS_TEST_KEPT=kept\n"), std::string::npos);
    EXPECT_NE(result.Out.find("\nCHILDPROCESS_TEST_REPLACED=new=value\n"), std::string::npos);
    // Searched without a leading newline, so that an old entry left beside the new one is found
    // wherever it stands, the first line included.
    EXPECT_EQ(result.Out.find("CHILDPROCESS_TEST_REPLACED=old"), std::string::npos);
}

TEST(ChildProcessTest, StartsInTheWorkingDirectoryAndReadsTheInputFile)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const fs::path folder = fs::temp_directory_path() / ("childprocess-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path input = folder / "input.txt";
    {
        std::ofstream file(input, std::ios::binary);
        file << "from the file\n";
        // Closed before the check, because buffered text may reach the disk no sooner than here,
        // and a failed write then shows in the stream's state.
        file.close();
        ASSERT_TRUE(file) << "cannot write " << input;
    }
    // pwd -P prints the path with symbolic links resolved, and canonical resolves them too, so the
    // two agree even where the temporary folder lies behind a link.
    EXPECT_EQ(RunProcess({"pwd", "-P"}, {.WorkingDirectory = folder.string()}).Out,
              fs::canonical(folder).string() + "\n");
    // With both kinds of input given, the file wins and the text is not sent.
    EXPECT_EQ(RunProcess({"cat"}, {.Input = "not this", .InputFile = input.string()}).Out, "from the file\n");
    // Relative to the caller's folder, not the one it starts in.
    EXPECT_THROW(RunProcess({"cat"}, {.InputFile = "input.txt", .WorkingDirectory = folder.string()}),
                 std::system_error);
    fs::remove_all(folder);
}

TEST(ChildProcessTest, OutputToAFullDeviceOrClosedFailsInTheProgram)
{
    // Writes to /dev/full fail with "no space left on device", so echo starts normally and then
    // fails on its own output.
    const ProcessResult full = RunProcess({"echo", "text"}, {.OutputFile = "/dev/full"});
    EXPECT_EQ(full.ExitStatus, 1);
    EXPECT_NE(full.Err.find("No space left"), std::string::npos) << full.Err;

    // Here the program starts with no standard output, and its write fails with "bad file
    // descriptor".
    const ProcessResult closed = RunProcess({"echo", "text"}, {.CloseOutput = true});
    EXPECT_EQ(closed.ExitStatus, 1);
    EXPECT_NE(closed.Err.find("Bad file descriptor"), std::string::npos) << closed.Err;
}

TEST(ChildProcessTest, ProgramThatStopsReadingDoesNotEndTheCaller)
{
    // head takes one line and leaves: the rest meets a closed pipe.
    const ProcessResult result = RunProcess({"head", "-n", "1"}, {.Input = LargeText()});
    // Writing to a pipe that has no reader raises SIGPIPE, which by default ends the writing
    // process. Getting this far shows that the caller outlived it, and the status is still head's
    // own success.
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, "line 0\n");
}

TEST(ChildProcessTest, WaitWithALimitAndSignals)
{
    // The 30 seconds are far longer than the waits below, so the program cannot end by itself
    // before the signal.
    ChildProcess sleeper({"sleep", "30"});
    EXPECT_TRUE(sleeper.running());
    const auto before = std::chrono::steady_clock::now();
    // A wait that runs out returns an empty result and leaves the program running.
    EXPECT_FALSE(sleeper.waitFor(200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - before, 200ms);
    EXPECT_TRUE(sleeper.running());

    sleeper.signal(SIGTERM);
    const auto result = sleeper.waitFor(5s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->TermSignal, SIGTERM);
    // A program ended by a signal has no exit status, and -1 lies outside the 0 to 255 that a real
    // one can have.
    EXPECT_EQ(result->ExitStatus, -1);
    EXPECT_FALSE(sleeper.running());
    // Once reaped, the same result again.
    EXPECT_EQ(sleeper.wait().TermSignal, SIGTERM);
}

TEST(ChildProcessTest, EndingOwnerKillsAndReapsTheProgram)
{
    pid_t pid = 0;
    {
        ChildProcess sleeper({"sleep", "30"});
        pid = sleeper.pid();
        // A pid of 0 would make the kill below address the test's own process group, and its
        // outcome would say nothing about the child.
        ASSERT_GT(pid, 0);
    }
    // Reaped: no such process, not even a zombie.
    EXPECT_EQ(kill(pid, 0), -1);
}

} // namespace
