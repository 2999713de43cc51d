#pragma once
// CMMotionManager: accelerometer updates from the device's accelerometer (ScriptedAccelerometer).
//
// startAccelerometerUpdatesToQueue:withHandler: delivers one sample every
// accelerometerUpdateInterval seconds on the process clock (the first one interval after the
// start), each as an operation on `queue`, so on the manual clock samples arrive as the clock
// advances. Intervals are clamped to at least 0.01 s, as the device does; a change takes effect
// at the next sample. The handler gets the data and no error. Starting again replaces the
// handler and queue; stopping (or destroying the manager) ends the updates: no sample is
// delivered after stopAccelerometerUpdates returns on the main thread (a sample already queued
// on another queue may still run). accelerometerData is the latest sample, null before the
// first. isAccelerometerAvailable follows the device profile; without an accelerometer the
// updates never deliver.
//
// The manager owns its handler; the handler's captures decide what it keeps alive. Start and
// stop on the main thread.
#include <CoreMotion/CMAccelerometerData.h>
#include <Foundation/NSError.h>
#include <Foundation/NSOperationQueue.h>

#include <functional>
#include <memory>

using CMAccelerometerHandler = std::function<void(const Ref<CMAccelerometerData>& data, const Ref<NSError>& error)>;

class CMMotionManager : public NSObject {
public:
    OBJC_CLASS(CMMotionManager, NSObject)

    CMMotionManager();
    ~CMMotionManager() override;

    double accelerometerUpdateInterval() const;
    void setAccelerometerUpdateInterval(double seconds);
    bool isAccelerometerAvailable() const;
    bool isAccelerometerActive() const;
    Ref<CMAccelerometerData> accelerometerData() const;

    // Pull mode: samples are taken but not delivered; read accelerometerData.
    void startAccelerometerUpdates();
    void startAccelerometerUpdatesToQueue(const Ref<NSOperationQueue>& queue, CMAccelerometerHandler handler);
    void stopAccelerometerUpdates();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
