#pragma once
// Runs the built kaldex-cli through the shell, as a person or a script does, and keeps what it
// printed and its exit code.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct CliResult
{
    int exitCode = -1;
    std::string output;
};

// `stderrToo`: the messages for the person are kept with the output; otherwise discarded.
// `environment`: "NAME=value ..." set for this run only (HOME of a temporary folder, say).
inline CliResult runCli(const std::string& arguments, bool stderrToo, const std::string& environment = "")
{
    std::string command = (environment.empty() ? std::string() : "env " + environment + " ") + "'" + KALDEX_CLI_PATH +
                          "' " + arguments + (stderrToo ? " 2>&1" : " 2>/dev/null");
    CliResult run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
