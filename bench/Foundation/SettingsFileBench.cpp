// The local settings store's access pattern: read a small property-list dictionary from
// Documents, set one key, write it back atomically - every call, no caching.
#include <Support/BenchMain.h>
#include <Support/ScratchRoot.h>

#include <Foundation/NSPropertyListSerialization.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/PropertyListFiles.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ReadModifyWriteSettingsFile(benchmark::State& state)
{
    // Declared first so that it is in place when the Documents path is looked up, and it outlives
    // every use of that path.
    bench::ScratchDevice device;
    const std::string path = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).back() + "/TavikSettings.plist";
    // Ten keys of mixed types: odd ones hold strings such as "value 3", even ones booleans, true
    // for 0, 4 and 8 and false for 2 and 6.
    PlistDictionary initial;
    for (int i = 0; i < 10; ++i)
        initial["key" + std::to_string(i)] = i % 2 == 0 ? PlistValue(i % 4 == 0) : PlistValue("value " + std::to_string(i));
    if (!NSDictionary::writeToFile(initial, path, true)) {
        state.SkipWithError("could not write the initial file");
        return;
    }
    // Flipped before each write, so the stored value differs from the one just read; the first
    // pass writes true.
    bool flag = false;
    for (auto _ : state) {
        // A failed read does not stop the loop: it goes on with an empty dictionary, and the write
        // then leaves a file with one key, which the check after the loop catches.
        PlistDictionary settings = NSDictionary::dictionaryWithContentsOfFile(path).value_or(PlistDictionary {});
        settings["toggleEditor"] = (flag = !flag);
        bool written = NSDictionary::writeToFile(settings, path, true);
        benchmark::DoNotOptimize(written);
    }
    // Ten initial keys plus toggleEditor make 11; setting the same key again on later passes adds
    // none.
    auto check = NSDictionary::dictionaryWithContentsOfFile(path);
    if (!check || check->size() != 11)
        state.SkipWithError("the file did not keep its keys");
}
BENCHMARK(ReadModifyWriteSettingsFile)->Unit(benchmark::kMicrosecond);

// The same without the disk: parse and serialise only, to show what the file system costs.
void ParseAndSerialiseTenKeys(benchmark::State& state)
{
    PlistDictionary settings;
    for (int i = 0; i < 10; ++i)
        settings["key" + std::to_string(i)] = i;
    // Serialised once, outside the timing. Here the ten values are all integers.
    auto data = NSPropertyListSerialization::dataWithPropertyList(settings, NSPropertyListXMLFormat_v1_0, nullptr);
    for (auto _ : state) {
        // Every pass parses the same ten-key bytes and writes out eleven keys; the output is never
        // fed back, so the work stays equal from pass to pass.
        auto value = NSPropertyListSerialization::propertyListWithData(data, nullptr, nullptr);
        (*value->asDictionary())["toggleEditor"] = true;
        auto out = NSPropertyListSerialization::dataWithPropertyList(*value, NSPropertyListXMLFormat_v1_0, nullptr);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(ParseAndSerialiseTenKeys)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, { .manualClock = false });
}
