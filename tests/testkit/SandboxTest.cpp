#include "support/HangGuard.hpp"
#include "support/Sandbox.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZazidEvoz::testkit;

namespace {

// A test program of its own, forked: it makes its sandbox, says where, and runs until its
// `release` pipe closes; then it ends in order, removing its sandbox.
struct SandboxedProgram {
    pid_t pid = -1;
    int release = -1;
    std::filesystem::path sandbox;

    SandboxedProgram() {
        int said[2], held[2];
        if (::pipe(said) != 0 || ::pipe(held) != 0)
            throw std::runtime_error("no pipes");
        pid = ::fork();
        if (pid == 0) {
            ::close(said[0]);
            ::close(held[1]);
            initialiseSandbox();
            const std::string path = sandboxFolder().string() + "\n";
            (void)!::write(said[1], path.data(), path.size());
            char byte;
            while (::read(held[0], &byte, 1) > 0) {
            }
            removeSandbox();
            ::_exit(0);
        }
        ::close(said[1]);
        ::close(held[0]);
        release = held[1];
        std::string path;
        char byte;
        while (::read(said[0], &byte, 1) == 1 && byte != '\n')
            path += byte;
        ::close(said[0]);
        sandbox = path;
    }

    int end(int signal = 0) {
        if (signal)
            ::kill(pid, signal);
        ::close(release);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

} // namespace

TEST(Sandbox, AKilledProgramsSandboxGoesWithTheNextProgramWhileOnesInUseStay) {
    SandboxedProgram killed;
    SandboxedProgram running;
    ASSERT_TRUE(std::filesystem::is_directory(killed.sandbox / "home"));
    ASSERT_TRUE(std::filesystem::is_directory(running.sandbox / "home"));

    // A time-out or an interrupted run kills a program before it can clean up.
    const int status = killed.end(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(killed.sandbox));

    // The next program to start takes it away; the ones still running keep theirs. (A program
    // of the suite starting meanwhile may be taking it away just then, holding it as it does:
    // the next one then leaves it to that one.)
    SandboxedProgram next;
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(killed.sandbox); }));
    EXPECT_TRUE(std::filesystem::is_directory(running.sandbox / "home"));
    EXPECT_TRUE(std::filesystem::is_directory(sandboxFolder() / "home"));

    EXPECT_EQ(next.end(), 0);
    EXPECT_EQ(running.end(), 0);
    EXPECT_FALSE(std::filesystem::exists(next.sandbox));
    EXPECT_FALSE(std::filesystem::exists(running.sandbox));
}
