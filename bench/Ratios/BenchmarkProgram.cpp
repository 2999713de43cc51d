/*
 * Runs chosen benchmarks of one program in a child process and returns their JSON report as text.
 * The parent blocks until the child ends, and reads the report only after exit status 0; other
 * endings become an outcome, with a detail if the program was there.
 */
#include "BenchmarkProgram.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ratios {

ProgramRun runBenchmarkProgram(const fs::path& program, const std::set<std::string>& benchmarks, const fs::path& report, const fs::path& log)
{
    ProgramRun run;
    if (!fs::exists(program)) {
        run.outcome = ProgramRun::Outcome::notBuilt;
        return run;
    }
    // Names A and B give ^(A|B)(/|$), which matches A and A/3 but not AB.
    std::string filter = "--benchmark_filter=^(";
    for (const std::string& name : benchmarks)
        filter += (filter.back() == '(' ? "" : "|") + name;
    filter += ")(/|$)";
    const std::string out = "--benchmark_out=" + report.string();
    const std::string path = program.string();
    std::error_code ignored;
    // Without this, a run that writes no report could return an earlier one's text.
    fs::remove(report, ignored);

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int logFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // If the log can't be opened, the child keeps the parent's output streams.
        if (logFile >= 0) {
            dup2(logFile, STDOUT_FILENO);
            dup2(logFile, STDERR_FILENO);
        }
        const char* argv[] = { path.c_str(), filter.c_str(), out.c_str(), "--benchmark_out_format=json", nullptr };
        execv(path.c_str(), const_cast<char* const*>(argv));
        // Reached only when execv fails; the parent then reports exit status 127.
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        run.outcome = ProgramRun::Outcome::crashed;
        run.detail = "could not be run";
        return run;
    }
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) {
        run.outcome = ProgramRun::Outcome::crashed;
        run.detail = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                         : "exit status " + std::to_string(WEXITSTATUS(status));
        run.detail += ", see " + fs::relative(log).string();
        return run;
    }
    std::ifstream file(report);
    std::stringstream text;
    text << file.rdbuf();
    run.report = text.str();
    return run;
}

} // namespace ratios
