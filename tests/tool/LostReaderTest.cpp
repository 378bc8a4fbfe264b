#include "support/HttpServer.h"
#include "support/Processes.h"
#include "support/SilentMount.h"

#include <csignal>
#include <thread>

#include <fcntl.h>

namespace zelvar {
namespace {

/// The command at work on a place.
class RunningCommand {
public:
    explicit RunningCommand(std::vector<std::string> words) {
        std::array<int, 2> ends{};
        EXPECT_EQ(pipe2(ends.data(), O_CLOEXEC), 0);
        words.insert(words.begin(), ZELVAR_COMMAND);
        m_process = test::Spawn(std::move(words), {{ends[1], STDERR_FILENO}});
        close(ends[1]);
        m_errors = ends[0];
    }
    /// What others see of the command and its readers: words and environments.
    [[nodiscard]] std::string SeenByOthers() const {
        std::map<pid_t, char> processes = test::ChildrenOf(m_process);
        processes[m_process] = 'R';
        std::string seen;
        for (auto const &[process, state] : processes)
            for (char const *file : {"/cmdline", "/environ"})
                seen += test::ReadFile("/proc/" + std::to_string(process) + file);
        return seen;
    }
    void KillReaders() const {
        for (auto const &[reader, state] : test::ChildrenOf(m_process))
            kill(reader, SIGKILL);
    }
    /// Waits for its end; its code and what it told as an error.
    [[nodiscard]] std::pair<int, std::string> End() const {
        std::string told;
        std::array<char, 4096> bytes{};
        for (ssize_t got = 0; (got = read(m_errors, bytes.data(), bytes.size())) > 0;)
            told.append(bytes.data(), static_cast<std::size_t>(got));
        close(m_errors);
        int status = 0;
        EXPECT_EQ(waitpid(m_process, &status, 0), m_process);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, told};
    }

private:
    pid_t m_process = -1;
    int m_errors = -1;
};

std::pair<int, std::string> FailureAt(std::string const &place) {
    return {3, "zelvar: cannot read '" + place + "': its reader was ended by signal 9 (Killed)\n"};
}

TEST(LostReader, InfoTellsInOneLineThatAFileHasEndedItsReader) {
    test::SilentMount mount("image.tif");
    if (!mount.IsMounted()) {
        EXPECT_NE(getuid(), 0U) << "the superuser can mount";
        return;
    }
    RunningCommand const info({"info", mount.File()});
    while (!mount.IsSomebodyHeld())
        std::this_thread::yield();
    info.KillReaders();
    mount.Answer();
    EXPECT_EQ(info.End(), FailureAt(mount.File()));
}

TEST(LostReader, LsAndInfoTellThatAnAddressHasEndedItsReader) {
    for (char const *subcommand : {"ls", "info"}) {
        test::HttpServer server;
        server.Hang();
        std::string const place = server.Url() + "/a.tif";
        RunningCommand const command({subcommand, place});
        while (server.Connections() == 0)
            std::this_thread::yield();
        command.KillReaders();
        EXPECT_EQ(command.End(), FailureAt(place)) << subcommand;
    }
}

TEST(LostReader, ATypedPasswordIsNotSeenInProc) {
    test::HttpServer server;
    server.Hang();
    RunningCommand const command({"ls", "http://u:TOPSECRET@127.0.0.1:" + std::to_string(server.Port()) + "/a/"});
    while (server.Connections() == 0)
        std::this_thread::yield();
    std::string const seen = command.SeenByOthers();
    EXPECT_NE(seen.find("http://u:***@127.0.0.1"), std::string::npos);
    EXPECT_EQ(seen.find("TOPSECRET"), std::string::npos);
    command.KillReaders();
    EXPECT_EQ(command.End().second.find("TOPSECRET"), std::string::npos);
}

TEST(LostReader, NoPartOfATableIsTakenForTheWhole) {
    test::TempFolder const folder;
    std::string rows = "a,b\n";
    for (int i = 0; i < 1'000'000; ++i)
        rows += "1,2\n";
    std::string const table = folder.Write("t.csv", rows);
    test::Environment const level{{{"ZELVAR_LOG_LEVEL", "3"}}};
    for (std::vector<std::string> const &words : {std::vector<std::string>{"plot", table, "--x", "a", "--y", "b"},
                                                  {"histogram", table, "--column", "a", "--print"},
                                                  {"table", table, "--print", "--sort", "a"}}) {
        std::string const log = folder / words.front();
        test::Environment const place{{{"ZELVAR_LOG", log}}};
        RunningCommand const command(words);
        while (test::ReadFile(log).find("rows of") == std::string::npos)
            std::this_thread::yield();
        command.KillReaders();
        auto const [code, told] = command.End();
        EXPECT_EQ(code, 3) << words.front();
        EXPECT_THAT(told, testing::AnyOf(testing::HasSubstr("ended by signal 9"),
                                         testing::HasSubstr("ends before its last row")));
    }
}

} // namespace
} // namespace zelvar
