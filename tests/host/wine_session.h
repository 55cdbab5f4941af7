// Runs the cross-built host programs under wine on a private X server and reads
// what the stand-in engine recorded.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace velto::test {

struct WineRun
{
    int exitCode = -1;
    bool timedOut = false;
    std::string output; // what the program and wine wrote on stdout and stderr
};

class WineSession
{
public:
    WineSession();
    ~WineSession();
    WineSession(const WineSession &) = delete;
    WineSession &operator=(const WineSession &) = delete;

    // Starts program (a file in the Windows build's bin folder) with the given arguments.
    // VELTO_STANDIN_LOG points at this session's log; env adds to the environment.
    WineRun run(const std::string &program, const std::vector<std::string> &arguments,
                const std::map<std::string, std::string> &env = {}, int timeoutMs = 40000);
    // wine reg.exe with the given arguments; true when it succeeded.
    bool reg(const std::vector<std::string> &arguments);

    std::vector<std::string> logLines() const;
    void clearLog();
    std::string logText() const;

    static std::string binDir();
    static std::string windowsPath(const std::string &unixPath);

private:
    void startXServer();

    std::string dir_;
    std::string logPath_;
    pid_t xServer_ = -1;
    int display_ = -1;
    int runs_ = 0;
};

// Index of the first line starting with prefix at or after from, or -1.
int findLine(const std::vector<std::string> &lines, const std::string &prefix, int from = 0);
std::vector<std::string> linesStartingWith(const std::vector<std::string> &lines, const std::string &prefix);
// The value of "key=value" in a log line, or "" when absent.
std::string field(const std::string &line, const std::string &key);
std::string fromHex(const std::string &hex);

} // namespace velto::test
