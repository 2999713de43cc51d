/*
 * Checks the path from a benchmark report's text to the finished ratio table, without starting a
 * process. measure() looks up a RatioRow's benchmark in a ProgramRun and gives a MeasuredRow that
 * holds either two figures or the reason they are missing. Those rows then go through tableText()
 * and tableJson(), and the JSON is read back with parseBenchmarkReport(). The remaining tests
 * cover the crash check, the built-in rows and their selection by name.
 */
#include <RatioTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace ratios;

namespace {

// A report as Google Benchmark writes it with --benchmark_out_format=json, cut down.
const char* report = R"({
  "context": { "date": "2026-12-18T22:00:00+00:00", "num_cpus": 16, "caches": [ { "type": "Data", "level": 1 } ] },
  "benchmarks": [
    { "name": "BM_Still/iterations:20/manual_time", "run_name": "BM_Still/iterations:20/manual_time",
      "run_type": "iteration", "iterations": 20, "real_time": 1.5e+02, "time_unit": "ms",
      "ours": 151.25, "peer": 130.0, "label": "a \"quoted\" label \u00e9" },
    { "name": "BM_Export/iterations:2/manual_time", "run_type": "iteration", "iterations": 2,
      "ours": 8.5, "peer": 10.0, "peer_x264": 8.0 },
    { "name": "BM_Broken", "run_type": "iteration", "error_occurred": true, "error_message": "ffmpeg failed" },
    { "name": "BM_Repeated", "run_type": "iteration", "ours": 9.0, "peer": 1.0 },
    { "name": "BM_Repeated_mean", "run_name": "BM_Repeated", "run_type": "aggregate", "aggregate_name": "mean", "ours": 7.0, "peer": 1.0 },
    { "name": "BM_Repeated_median", "run_name": "BM_Repeated", "run_type": "aggregate", "aggregate_name": "median", "ours": 5.0, "peer": 2.0 },
    { "name": "BM_NoPeer", "run_type": "iteration", "ours": 3.0, "peer": NaN },
    { "name": "BM_Drops/60/manual_time", "run_type": "iteration", "ours": 0, "peer": 1800 }
  ]
})";

// The program is fixed as Tavik/Bench, which is why the reasons expected below can name it. Only
// the peer counter varies; ours is read from the counter "ours".
RatioRow row(const std::string& benchmark, double target, const std::string& peer = "peer")
{
    return { "row", "Tavik/Bench", benchmark, target, "ms", "ours", peer };
}

// A run that ended normally, with the sample report unless a test passes other text.
ProgramRun finished(const std::string& json = report)
{
    return { ProgramRun::Outcome::finished, "", json };
}

} // namespace

TEST(RatioTable, ReadsOursAndPeerOfTheNamedBenchmarkWhateverItsArguments)
{
    // 151.25 / 130 is about 1.163, so the same figures pass a target of 1.2 and miss 1.1. 8.5 / 10
    // equals its target of 0.85 and passes, so the limit is inclusive. For BM_Repeated the median
    // gives 5 / 2 = 2.5, within 3, where the first run's 9 and the mean's 7 would both miss.
    struct Case {
        RatioRow row;
        double ours, peer, ratio;
        bool within;
    } cases[] = {
        { row("BM_Still", 1.2), 151.25, 130.0, 151.25 / 130.0, true },
        { row("BM_Still", 1.1), 151.25, 130.0, 151.25 / 130.0, false },
        { row("BM_Export", 0.85), 8.5, 10.0, 0.85, true },
        { row("BM_Export", 1.05, "peer_x264"), 8.5, 8.0, 8.5 / 8.0, false },
        // Repetitions: the median, not the first run nor the mean.
        { row("BM_Repeated", 3), 5.0, 2.0, 2.5, true },
        // A peer of 0 with ours 0 (no frame dropped) meets a target of 0.
        { row("BM_Drops", 0), 0, 1800, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.benchmark + " / " + c.row.peerCounter);
        MeasuredRow measured = measure(c.row, finished());
        ASSERT_TRUE(measured.present()) << measured.missing;
        EXPECT_DOUBLE_EQ(measured.ours, c.ours);
        EXPECT_DOUBLE_EQ(measured.peer, c.peer);
        EXPECT_DOUBLE_EQ(measured.ratio(), c.ratio);
        EXPECT_EQ(measured.withinTarget(), c.within);
    }
}

TEST(RatioTable, ARowWithoutFiguresIsMissingWithTheReason)
{
    // The sample report holds a bare NaN, which strict JSON does not allow; the parser has to
    // accept it, or the other rows could not be read either. Text cut off midway counts the same
    // as an empty report. The last two runs also have empty reports, yet the outcome decides their
    // reason, not the absent report.
    struct Case {
        RatioRow row;
        ProgramRun run;
        std::string reason;
    } cases[] = {
        { row("BM_Broken", 1), finished(), "failed: ffmpeg failed" },
        { row("BM_Absent", 1), finished(), "no benchmark BM_Absent" },
        // A name that only starts like another benchmark's is not that benchmark.
        { row("BM_Stil", 1), finished(), "no benchmark BM_Stil" },
        { row("BM_Export", 1, "peer_ffmpeg"), finished(), "no peer_ffmpeg counter" },
        { row("BM_NoPeer", 1), finished(), "not a measurement" },
        { row("BM_Still", 1), finished("{\"benchmarks\": [ {\"name\": \"BM_Still\", "), "no report from Tavik/Bench" },
        { row("BM_Still", 1), finished(""), "no report from Tavik/Bench" },
        { row("BM_Still", 1), { ProgramRun::Outcome::notBuilt, "", "" }, "not built: Tavik/Bench" },
        { row("BM_Still", 1), { ProgramRun::Outcome::crashed, "killed by signal 11", "" }, "crashed (killed by signal 11)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        MeasuredRow measured = measure(c.row, c.run);
        EXPECT_FALSE(measured.present());
        // A row without figures must not pass as having met its target.
        EXPECT_FALSE(measured.withinTarget());
        // Only the start has to match, so a reason may carry further detail after it.
        EXPECT_EQ(measured.missing.rfind(c.reason, 0), 0u) << measured.missing;
    }
}

TEST(RatioTable, OnlyACrashFailsTheCommand)
{
    // A program that was not built, or a report with no benchmarks in it, leaves rows missing but
    // is not a crash. One crashed run among others is enough.
    const ProgramRun notBuilt { ProgramRun::Outcome::notBuilt, "", "" };
    const ProgramRun crashed { ProgramRun::Outcome::crashed, "exit status 1", "" };
    EXPECT_FALSE(anyCrashed({ finished(), notBuilt, finished("{\"benchmarks\": []}") }));
    EXPECT_TRUE(anyCrashed({ finished(), crashed, notBuilt }));
}

TEST(RatioTable, MissingRowsStayInTheTableAndTheJson)
{
    std::vector<MeasuredRow> rows { measure(row("BM_Still", 1.2), finished()), measure(row("BM_Broken", 2), finished()) };
    // row() gives every row the same name, so distinct ones are set here for the output to be told
    // apart.
    rows[0].row.name = "still-vs-libjpeg-turbo";
    rows[1].row.name = "export-vs-ffmpeg";

    const std::string text = tableText(rows);
    EXPECT_NE(text.find("still-vs-libjpeg-turbo"), std::string::npos);
    // The ratio is 1.1634..., so this substring is found whether the table prints two decimals or
    // more.
    EXPECT_NE(text.find("1.16"), std::string::npos) << text;
    EXPECT_NE(text.find("export-vs-ffmpeg"), std::string::npos);
    EXPECT_NE(text.find("missing: failed: ffmpeg failed"), std::string::npos) << text;

    // The JSON reads back through the same parser as a list of the two rows, in order.
    const std::string json = tableJson(rows);
    // tableJson() gives a bare list; wrapping it under "benchmarks" makes it the shape the report
    // parser reads.
    auto back = parseBenchmarkReport("{\"benchmarks\": " + json + "}");
    ASSERT_TRUE(back) << json;
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].name, "still-vs-libjpeg-turbo");
    EXPECT_DOUBLE_EQ((*back)[0].numbers.at("ours"), 151.25);
    EXPECT_DOUBLE_EQ((*back)[0].numbers.at("peer"), 130.0);
    // The ratio may be written rounded, hence the tolerance; ours, peer and target have to read
    // back as the same doubles.
    EXPECT_NEAR((*back)[0].numbers.at("ratio"), 151.25 / 130.0, 1e-5);
    EXPECT_DOUBLE_EQ((*back)[0].numbers.at("target"), 1.2);
    EXPECT_EQ((*back)[1].name, "export-vs-ffmpeg");
    EXPECT_EQ((*back)[1].numbers.count("ours"), 0u); // null, not a made-up 0
    EXPECT_NE(json.find("\"missing\": \"failed: ffmpeg failed\""), std::string::npos) << json;
}

TEST(RatioTable, EveryRowHasAProgramABenchmarkAndADistinctName)
{
    std::set<std::string> names;
    for (const RatioRow& r : ratioRows()) {
        // insert() reports false for a name already in the set. Rows are selected by name, so a
        // duplicate would make a choice ambiguous.
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        EXPECT_NE(r.program.find('/'), std::string::npos) << r.name;
        EXPECT_FALSE(r.benchmark.empty()) << r.name;
        // In a report the arguments follow a slash, as in BM_Still/iterations:20/manual_time, and
        // a row is matched by the part before it. A row's benchmark therefore has to be the bare
        // name.
        EXPECT_EQ(r.benchmark.find('/'), std::string::npos) << r.name;
        // Zero is a valid target, as for a count of dropped frames.
        EXPECT_GE(r.target, 0) << r.name;
    }
    // These names have to exist; rows beyond them may be added without touching this list.
    for (const char* name : { "camera-frame-vs-memcpy", "camera-frame-window-vs-memcpy", "toast-frame-vs-memcpy",
             "still-vs-libjpeg-turbo", "export-vs-ffmpeg", "export-vs-x264", "first-frame-after-appear", "recording-drops-60s",
             "entry-filtered-out", "drawing-move-vs-memcpy", "emoji-1024" })
        EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(RatioTable, RowsAreChosenByNameInTheTablesOrder)
{
    std::string unknown;
    // Asking for no names selects the whole table.
    EXPECT_EQ(selectRows({}, unknown).size(), ratioRows().size());
    // Asked for in the reverse of the table's order, to show that the table's order wins.
    auto chosen = selectRows({ "export-vs-x264", "camera-frame-vs-memcpy" }, unknown);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].name, "camera-frame-vs-memcpy");
    EXPECT_EQ(chosen[1].name, "export-vs-x264");
    EXPECT_TRUE(unknown.empty());

    // One unknown name empties the whole selection, even though the other name exists, and is
    // handed back through the second argument.
    EXPECT_TRUE(selectRows({ "camera-frame-vs-memcpy", "no-such-row" }, unknown).empty());
    EXPECT_EQ(unknown, "no-such-row");
}
