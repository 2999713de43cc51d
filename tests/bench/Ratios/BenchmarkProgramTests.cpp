/*
 * Runs small shell scripts in place of benchmark programs and checks how runBenchmarkProgram turns
 * their exit, console output and report file into a ProgramRun. program() writes the script and
 * run() starts it, with the report and log paths inside the fixture's temporary folder. Where a
 * run finishes, measure() is applied to the result, so the tests also cover the step from report
 * text to figures.
 */
#include <BenchmarkProgram.h>

#include <support/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ratios;
namespace fs = std::filesystem;

namespace {

// A stand-in benchmark program: a shell script with `body` after the arguments are read into
// $out (the report's path) and $filter.
class BenchmarkProgramTest : public ::testing::Test {
protected:
    fs::path program(const std::string& body)
    {
        const fs::path path = folder.path() / "FakeBench";
        // The script finds its arguments by prefix, so it relies on each being passed as one word
        // with an equals sign; other arguments are ignored.
        TemporaryFolder::write(path,
            "#!/bin/sh\n"
            "for a in \"$@\"; do case \"$a\" in --benchmark_out=*) out=\"${a#--benchmark_out=}\";; "
            "--benchmark_filter=*) filter=\"${a#--benchmark_filter=}\";; esac; done\n"
                + body + "\n");
        // Without the execute bit the script could not be started as a program.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // The names are given out of order on purpose: the filter expected below lists BM_A before
    // BM_B.
    ProgramRun run(const fs::path& path) { return runBenchmarkProgram(path, { "BM_B", "BM_A" }, report, log); }

    // Must stay above report and log, whose initialisers call folder.path(); members are
    // initialised in declaration order.
    TemporaryFolder folder;
    fs::path report = folder.path() / "FakeBench.json";
    fs::path log = folder.path() / "FakeBench.log";
};

} // namespace

TEST_F(BenchmarkProgramTest, ReadsTheReportOfExactlyTheNamedBenchmarksAndKeepsTheConsoleInTheLog)
{
    // printf puts the received filter into the label, which lets the test read it back from the
    // report.
    ProgramRun result = run(program("echo console line\n"
                                    "printf '{\"benchmarks\": [{\"name\": \"BM_A\", \"ours\": 2, \"peer\": 1, \"label\": \"%s\"}]}' "
                                    "\"$filter\" > \"$out\""));
    ASSERT_EQ(result.outcome, ProgramRun::Outcome::finished) << result.detail;
    MeasuredRow row = measure({ "a", "Fake/FakeBench", "BM_A", 3, "ms" }, result);
    ASSERT_TRUE(row.present()) << row.missing;
    EXPECT_DOUBLE_EQ(row.ratio(), 2);
    // The filter names both benchmarks, whole, with or without arguments.
    EXPECT_NE(result.report.find("\"label\": \"^(BM_A|BM_B)(/|$)\""), std::string::npos) << result.report;
    EXPECT_EQ(TemporaryFolder::read(log), "console line\n");
}

TEST_F(BenchmarkProgramTest, AProgramThatDiesOrFailsCrashed)
{
    // $$ is the shell's own process id, so the script itself dies of the signal. The last case
    // writes a readable report first: a non-zero exit still counts as crashed.
    struct Case {
        const char* body;
        const char* detail;
    } cases[] = {
        { "kill -SEGV $$", "killed by signal 11" },
        { "kill -ABRT $$", "killed by signal 6" },
        { "echo '{\"benchmarks\": []}' > \"$out\"; exit 3", "exit status 3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ProgramRun result = run(program(c.body));
        EXPECT_EQ(result.outcome, ProgramRun::Outcome::crashed);
        // rfind from position 0 matches only at the start, so more text may follow the expected
        // detail.
        EXPECT_EQ(result.detail.rfind(c.detail, 0), 0u) << result.detail;
        EXPECT_TRUE(anyCrashed({ result }));
    }
}

TEST_F(BenchmarkProgramTest, AMissingProgramIsNotBuiltAndALastRunsReportIsNotReadAgain)
{
    EXPECT_EQ(run(folder.path() / "NoSuchBench").outcome, ProgramRun::Outcome::notBuilt);

    // An earlier report at the very path the next run is given. The script writes nothing, so
    // figures of 2 and 1 could only come from this old file.
    TemporaryFolder::write(report, "{\"benchmarks\": [{\"name\": \"BM_A\", \"ours\": 2, \"peer\": 1}]}");
    ProgramRun result = run(program("exit 0"));
    ASSERT_EQ(result.outcome, ProgramRun::Outcome::finished);
    MeasuredRow row = measure({ "a", "Fake/FakeBench", "BM_A", 3, "ms" }, result);
    EXPECT_FALSE(row.present());
    EXPECT_EQ(row.missing, "no report from Fake/FakeBench");
}
