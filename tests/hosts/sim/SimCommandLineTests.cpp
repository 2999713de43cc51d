// tavik-sim as a user runs it: a script in, an exit status and messages out.
#include <support/TemporaryFolder.h>

#include <sys/wait.h>

namespace {

// Each test writes a script into a fresh folder, runs the simulator on it through the shell and
// then checks the exit status, the two redirected streams and the files left on the device. SimRun
// carries the status and the streams back from sim(). Runs within one test share the folder: the
// script and stream files are overwritten, but sim() does not clear the device, so a check that
// nothing was written has to come before a run that succeeds.
struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
};

struct SimCommandLineTests : testing::Test {
    TemporaryFolder folder;

    // Changing into the folder first lets scripts use relative paths such as out/settings.json and
    // keeps the temporary path out of messages, which begin with plain test.tavik:3. The single
    // quotes let both paths contain spaces. TAVIK_SIM is joined to its neighbours as a literal, so
    // it must be defined as a quoted string.
    SimRun sim(const std::string& script)
    {
        auto file = folder.path() / "test.tavik";
        TemporaryFolder::write(file, script);
        std::string command = "cd '" + folder.path().string() + "' && '" TAVIK_SIM "' --device device test.tavik > stdout.txt 2> stderr.txt";
        int raw = std::system(command.c_str());
        SimRun run;
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256 and is unpacked to 1 here. Anything but a normal exit becomes -1, which matches
        // neither the 0 nor the 1 the tests expect.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = TemporaryFolder::read(folder.path() / "stdout.txt");
        run.err = TemporaryFolder::read(folder.path() / "stderr.txt");
        return run;
    }
    // Looks only at whether the file exists, not at what is in it. Once a run in the same test has
    // written it, this stays true.
    bool prefsWritten() const
    {
        return std::filesystem::exists(folder.path() / "device/var/mobile/Library/Preferences/com.quorvane.TavikPrefs.plist");
    }
};

TEST_F(SimCommandLineTests, AnUnknownCommandStopsTheScriptBeforeAnythingRuns)
{
    auto run = sim("pref com.quorvane.TavikPrefs toggleTavik bool true\n# a comment\nfrobnicate 1 2\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("test.tavik:3: unknown command 'frobnicate'"), std::string::npos) << run.err;
    EXPECT_FALSE(prefsWritten()) << "the script was checked before it ran";
}

TEST_F(SimCommandLineTests, PrefsOfTheWrongTypeFailNamingTheLine)
{
    struct Row {
        const char* line;
        const char* message;
    };
    // Rows that begin with test.tavik:1 also fix the line number; the others fix only the reason.
    // The quotes around #FFFFFF are absent from the expected message, so they are not part of the
    // value.
    const Row rows[] = {
        { "pref com.quorvane.TavikPrefs toggleTavik bool maybe", "test.tavik:1: pref: 'maybe' is not a bool" },
        { "pref com.quorvane.TavikPrefs count int 1.5", "test.tavik:1: pref: '1.5' is not an int" },
        { "pref com.quorvane.TavikPrefs cameraRingColour colour \"#FFFFFF\"", "'#FFFFFF' is not a colour" },
        { "pref com.quorvane.TavikPrefs cameraRingColour colour FFF", "'FFF' is not a colour" },
        { "pref com.quorvane.TavikPrefs toggleTavik float 1", "TYPE must be bool, int, string or colour" },
        { "pref com.quorvane.TavikPrefs toggleTavik bool", "test.tavik:1: usage: pref DOMAIN KEY" },
    };
    // All rows share one device folder, so the missing file after a row shows that neither this
    // row nor an earlier one wrote it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        auto run = sim(std::string(row.line) + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_FALSE(prefsWritten());
    }
    // Comes last because it creates the file the loop expects to be absent. It also shows the
    // accepted forms: six hex digits without a hash, and a negative int.
    auto good = sim("pref com.quorvane.TavikPrefs cameraRingColour colour ff3a30\npref com.quorvane.TavikPrefs count int -4\n");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(prefsWritten());
}

TEST_F(SimCommandLineTests, AppCommandsNeedALaunchedApp)
{
    auto run = sim("device iphone-se\ntap 10 10\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("test.tavik:2: 'tap' needs a running app"), std::string::npos) << run.err;
    auto badDevice = sim("device iphone-99\n");
    EXPECT_NE(badDevice.err.find("test.tavik:1: device: unknown profile 'iphone-99'"), std::string::npos) << badDevice.err;
}

TEST_F(SimCommandLineTests, OutputsGoToExistingFoldersOnly)
{
    // The test makes the folder out itself and leaves nope missing, so the two output commands
    // differ in whether their target folder exists.
    std::filesystem::create_directories(folder.path() / "out");
    auto run = sim("launch settings\ndump out/settings.json\nscreenshot nope/shot.png\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("test.tavik:3: screenshot: the folder 'nope' does not exist"), std::string::npos) << run.err;
    // The dump before it was written and announced.
    EXPECT_NE(run.out.find("out/settings.json"), std::string::npos);
    // The dump is there although the run failed: a missing folder stops the script at its own
    // line, after earlier lines have taken effect, unlike an unknown command.
    auto dump = TemporaryFolder::read(folder.path() / "out/settings.json");
    EXPECT_NE(dump.find("\"text\": \"Settings\""), std::string::npos);
}

} // namespace

namespace {

TEST_F(SimCommandLineTests, StoreAndLibraryWorkOnTheDeviceWithoutAnApp)
{
    std::filesystem::create_directories(folder.path() / "out");
    // No launch line: both commands act on the device's files. The script says photos, while the
    // file lands under com.apple.mobileslideshow. With nothing saved on the device, the library is
    // an empty list.
    auto run = sim("store photos TavikSettings toggleEditor bool false\nlibrary out/library.json\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto store = TemporaryFolder::read(folder.path() / "device/var/mobile/Containers/Data/Application/com.apple.mobileslideshow/Documents/TavikSettings.plist");
    EXPECT_NE(store.find("<key>toggleEditor</key>"), std::string::npos) << store;
    EXPECT_NE(store.find("<false/>"), std::string::npos) << store;
    EXPECT_EQ(TemporaryFolder::read(folder.path() / "out/library.json"), "[]\n");

    auto wrong = sim("store photos TavikSettings toggleEditor int 3\n");
    EXPECT_NE(wrong.err.find("test.tavik:1: store: only bool values can be stored"), std::string::npos) << wrong.err;
}

} // namespace

TEST_F(SimCommandLineTests, PermissionsAndAnswersGoToThePrivacyStore)
{
    auto run = sim("permission camera denied\npermission microphone authorized\nanswer photos grant\n");
    EXPECT_EQ(run.status, 0) << run.err;
    auto store = TemporaryFolder::read(folder.path() / "device/var/mobile/Library/TCC/privacy.plist");
    EXPECT_NE(store.find("denied"), std::string::npos) << store;
    EXPECT_NE(store.find("authorized"), std::string::npos) << store;
    // Resetting the photo library resets what an earlier prompt allowed for adding to it.
    auto reset = sim("permission photos authorized\npermission photos notDetermined\n");
    EXPECT_EQ(reset.status, 0) << reset.err;
    store = TemporaryFolder::read(folder.path() / "device/var/mobile/Library/TCC/privacy.plist");
    // The match spans the key and the value on the next line, which ties notDetermined to
    // photosAddOnly. It therefore depends on the tab and line break the plist is written with.
    EXPECT_NE(store.find("<key>photosAddOnly</key>\n\t<string>notDetermined</string>"), std::string::npos) << store;

    struct Row {
        const char* line;
        const char* message;
    };
    const Row rows[] = {
        { "permission location denied", "permission: expected camera, microphone or photos" },
        { "permission camera maybe", "permission: expected notDetermined, authorized, denied or restricted" },
        { "answer camera perhaps", "answer: expected grant or deny" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        auto bad = sim(std::string(row.line) + "\n");
        EXPECT_EQ(bad.status, 1);
        EXPECT_NE(bad.err.find(row.message), std::string::npos) << bad.err;
    }
}

TEST_F(SimCommandLineTests, DeviceCommandsReachTheApp)
{
    auto run = sim("launch photos\nfault disk-full on\naccelerometer 0 -1 0\nfault disk-full off\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Each pair is a script and a part of its error. Every script launches photos first, so the
    // failure comes from the second command itself and not from the lack of a running app.
    const char* bad[][2] = {
        { "launch photos\nfault gravity on\n", "fault: unknown fault 'gravity'" },
        { "launch photos\nfault lock maybe\n", "fault: expected on or off" },
        { "launch photos\naccelerometer 0 x 0\n", "accelerometer" },
        { "launch photos\nalert Nope\n", "alert: no alert button titled 'Nope'" },
        { "launch photos\nmenu Nope\n", "menu: no menu action titled 'Nope'" },
        { "launch photos\nswipe-down\n", "swipe-down: no sheet is on top" },
        { "launch photos\ntype hello\n", "test.tavik:2: type: nothing on screen takes text input" },
        { "launch photos\nkey enter\n", "key: expected return or backspace, not 'enter'" },
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row[0]);
        auto failed = sim(row[0]);
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find(row[1]), std::string::npos) << failed.err;
    }
}
