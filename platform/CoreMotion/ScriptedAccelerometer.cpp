/*
 * Answers accelerometer samples from a Linux IIO sensor when the environment selects one, and
 * otherwise from a stored scripted value. sample asks sensorPath for the folder, reads its files
 * afresh, and falls back to the scripted value if that fails. The value and the cached sensor
 * lookup share one mutex, which is not held during sensor reads.
 */
#include <CoreMotion/ScriptedAccelerometer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace ScriptedAccelerometer {

namespace {

constexpr double standardGravity = 9.80665; // m/s^2 per g
constexpr const char* iioBus = "/sys/bus/iio/devices";

struct State {
    std::mutex lock;
    CMAcceleration value { 0, -1, 0 };
    // Set after a lookup even if nothing was found, so an absent sensor does not cause a directory
    // scan per sample.
    bool looked = false;
    std::optional<std::string> sensor;
};

State& state()
{
    static State s;
    return s;
}

// Gives nothing when the file is missing, unreadable or does not start with a number.
std::optional<double> readNumber(const std::filesystem::path& file)
{
    std::ifstream in(file);
    double value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

// The first IIO device with the three raw acceleration channels.
std::optional<std::string> findSensor()
{
    const char* wanted = std::getenv("TAVIK_ACCELEROMETER");
    if (!wanted || std::string(wanted) != "iio")
        return std::nullopt;
    std::error_code ec;
    // With the error code argument, a missing bus directory yields an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(iioBus, ec)) {
        const auto dir = entry.path();
        if (std::filesystem::exists(dir / "in_accel_x_raw", ec) && std::filesystem::exists(dir / "in_accel_y_raw", ec)
            && std::filesystem::exists(dir / "in_accel_z_raw", ec))
            return dir.string();
    }
    return std::nullopt;
}

std::optional<CMAcceleration> readSensor(const std::string& folder)
{
    const std::filesystem::path dir(folder);
    // A missing scale file means the raw values are taken as m/s^2. With scale 0.01 and a raw y of
    // 981, the reading is 9.81 m/s^2 and the result about -1 g, as for an upright phone.
    const double scale = readNumber(dir / "in_accel_scale").value_or(1.0); // m/s^2 per raw unit
    auto x = readNumber(dir / "in_accel_x_raw");
    auto y = readNumber(dir / "in_accel_y_raw");
    auto z = readNumber(dir / "in_accel_z_raw");
    if (!x || !y || !z)
        return std::nullopt;
    // IIO reports the reaction to gravity (+g upwards); the device reports gravity itself.
    const double k = -scale / standardGravity;
    return CMAcceleration { *x * k, *y * k, *z * k };
}

} // namespace

void set(CMAcceleration value)
{
    std::lock_guard guard(state().lock);
    state().value = value;
}

void reset()
{
    std::lock_guard guard(state().lock);
    state().value = { 0, -1, 0 };
    // Forgetting the lookup makes the next sensorPath call read the environment again.
    state().looked = false;
    state().sensor.reset();
}

std::optional<std::string> sensorPath()
{
    std::lock_guard guard(state().lock);
    if (!state().looked) {
        state().sensor = findSensor();
        state().looked = true;
    }
    return state().sensor;
}

CMAcceleration sample()
{
    // sensorPath locks and unlocks by itself, so the guard below must come after it. A failed read
    // keeps the cached folder, and the next sample tries the sensor again.
    if (auto sensor = sensorPath()) {
        if (auto value = readSensor(*sensor))
            return *value;
    }
    std::lock_guard guard(state().lock);
    return state().value;
}

} // namespace ScriptedAccelerometer
