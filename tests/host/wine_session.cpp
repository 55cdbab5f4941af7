/*
 * Gives each session its own temporary directory and virtual X server, then forks wine programs
 * that draw on that display and are told to log into that directory. The constructor settles the
 * directory, log path and display number, because run() builds the child's environment from them.
 * Each run captures its console output in a separate file, while the log is shared by the
 * session's runs until clearLog() deletes it. The free functions at the end pick single lines and
 * values out of what logLines() returns.
 */
#include "wine_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velto::test {

namespace {

// A file that cannot be opened yields an empty string, so reading the log before any run, or just
// after clearLog(), simply finds nothing.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The child replaces itself with argv[0]; never returns.
[[noreturn]] void execute(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
                          const std::string &workDir, const std::string &outputPath)
{
    for (const auto &[key, value] : env) {
        ::setenv(key.c_str(), value.c_str(), 1);
    }
    // run() sees the exit codes 126 (no working directory) and 127 (exec failed) as if the program
    // had returned them. _exit skips the parent's exit handlers, which the forked copy must not
    // run.
    if (::chdir(workDir.c_str()) != 0) {
        ::_exit(126);
    }
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // The pointers borrow from argv's strings, which therefore have to outlive the exec call.
    // execvp finds the end of the list by the closing null.
    std::vector<char *> args;
    for (const std::string &arg : argv) {
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

} // namespace

WineSession::WineSession()
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-host-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
    logPath_ = dir_ + "/standin.log";
    startXServer();
}

WineSession::~WineSession()
{
    // The guard matters because kill with -1 would signal every process this user may signal.
    // Waiting after the signal reaps the server before its session directory goes.
    if (xServer_ > 0) {
        ::kill(xServer_, SIGTERM);
        ::waitpid(xServer_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// Xvfb picks a free display itself (-displayfd), so parallel tests never race for one.
// The screen is large so that a 1920 x 1080 window is not clamped.
void WineSession::startXServer()
{
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    xServer_ = ::fork();
    if (xServer_ == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The write end stays open across exec, so its number can be handed to Xvfb as plain text.
        const std::string fd = std::to_string(fds[1]);
        ::execlp(VELTO_XVFB, VELTO_XVFB, "-displayfd", fd.c_str(), "-screen", "0", "3840x2160x24", "-nolisten",
                 "tcp", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    // The parent has closed its own write end, so a server that dies early shows up as end of file
    // instead of a full wait. The ten seconds apply to each byte: "9", "9", newline gives display
    // 99.
    pollfd wait{fds[0], POLLIN, 0};
    while (::poll(&wait, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = std::stoi(number);
}

WineRun WineSession::run(const std::string &program, const std::vector<std::string> &arguments,
                         const std::map<std::string, std::string> &env, int timeoutMs)
{
    std::map<std::string, std::string> environment = {
        {"WINEPREFIX", VELTO_WINEPREFIX},
        {"WINEDEBUG", "-all"},
        {"WINEDLLOVERRIDES", "mscoree,mshtml="},
        {"DISPLAY", ":" + std::to_string(display_)},
        {"VELTO_STANDIN_LOG", windowsPath(logPath_)},
    };
    // Assignment lets the caller replace a default such as WINEDEBUG; insert would keep the
    // default.
    for (const auto &[key, value] : env) {
        environment[key] = value;
    }
    std::vector<std::string> argv = {VELTO_WINE, program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Counting up first names the files output-1.txt, output-2.txt and so on, so one run never
    // appends to another's output.
    const std::string outputPath = dir_ + "/output-" + std::to_string(++runs_) + ".txt";

    const pid_t child = ::fork();
    if (child == 0) {
        execute(argv, environment, dir_, outputPath);
    }
    WineRun result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (true) {
        // The child is checked before the deadline, so a program that has already ended is not
        // reported as timed out.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After a timeout or death by signal, exitCode keeps its initial -1.
    if (!result.timedOut && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.output = readFile(outputPath);
    return result;
}

bool WineSession::reg(const std::vector<std::string> &arguments)
{
    return run("reg", arguments).exitCode == 0;
}

std::vector<std::string> WineSession::logLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(logPath_));
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so Windows line ends leave a carriage return behind.
        // Blank lines are kept, which keeps indexes in step with the log.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

void WineSession::clearLog()
{
    std::error_code ignored;
    std::filesystem::remove(logPath_, ignored);
}

std::string WineSession::logText() const
{
    return readFile(logPath_);
}

std::string WineSession::binDir()
{
    return VELTO_WINDOWS_BIN_DIR;
}

// Wine maps the Unix root to drive Z:.
std::string WineSession::windowsPath(const std::string &unixPath)
{
    // For example, /tmp/a/standin.log becomes Z:\tmp\a\standin.log.
    std::string path = "Z:" + unixPath;
    for (char &c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

int findLine(const std::vector<std::string> &lines, const std::string &prefix, int from)
{
    // A negative start is treated as 0. Searching backwards from position 0 tests only the start
    // of the line.
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) {
            return i;
        }
    }
    return -1;
}

std::vector<std::string> linesStartingWith(const std::vector<std::string> &lines, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

std::string field(const std::string &line, const std::string &key)
{
    const std::string marker = key + "=";
    size_t at = 0;
    while ((at = line.find(marker, at)) != std::string::npos) {
        // The key must begin the line or follow a space: looking for id in "grid=1 id=5" skips the
        // hit inside grid and returns 5. A value ends at the next space, so it cannot contain one.
        if (at == 0 || line[at - 1] == ' ') {
            const size_t start = at + marker.size();
            const size_t end = line.find(' ', start);
            return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        at += marker.size();
    }
    return {};
}

std::string fromHex(const std::string &hex)
{
    std::string out;
    // Two digits make one byte, so "4142" gives "AB"; an unpaired last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

} // namespace velto::test
