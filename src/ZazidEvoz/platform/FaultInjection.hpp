// Makes the Nth call of an operating-system seam fail, so tests can reach error paths
// (starting a child process or a thread, an HTTP request, an atomic file write), and lets a test
// step in where a thread passes a test point, so it can stage how threads interleave without
// sleeps.
#pragma once

#include <functional>

namespace ZazidEvoz::platform {

enum class Seam { ProcessStart, HttpRequest, AtomicWrite, ThreadStart };

// RingWrite: a decoder thread is about to put a piece of audio into the sample ring.
// StateReport: a thread is about to post a playback state it has just set.
// EventReport: an engine thread is about to post an event of its play.
// TaskStart: a task thread of the application is about to begin its work.
// PlaybackFailure: a decoder thread has ended its failed play and is about to clean up after it.
// ShutDown: the application has begun to quit and is about to stop playback, finish
// recordings and save.
// LaunchRequest: the thread that answers later launches has read one's request and is about to
// pass it on to the main thread (or, once a quit has begun, to answer it).
// LaunchTaken: the main thread has taken a later launch's request and is about to make sure that
// what reached the application before it has been handled, before it answers.
// BusQuestionSent: the main thread has handed the question of a round trip on the session bus to
// the thread that writes it and waits for its answer.
// DisplayMarkerSent: the main thread has sent the marker of a round trip on the X connection and
// waits for it to come back.
// RecordingOffer: a decoder thread is about to hand a piece of audio to a recording.
enum class TestPoint {
    RingWrite,
    StateReport,
    EventReport,
    TaskStart,
    PlaybackFailure,
    ShutDown,
    LaunchRequest,
    LaunchTaken,
    BusQuestionSent,
    DisplayMarkerSent,
    RecordingOffer
};

namespace FaultInjection {

// The nth call through `seam` from now on fails (1 = the next one); 0 disarms.
void failNth(Seam seam, int nth);
// Disarms every seam and every test point.
void reset();
// Called by the seam itself: counts the call and tells whether it must fail.
bool shouldFail(Seam seam);

// `action` runs on every thread that passes `point` from now on, until it is replaced; an
// empty one disarms. It runs with no lock of the caller held.
void onPassing(TestPoint point, std::function<void()> action);
// Called at the point itself; costs one atomic load while nothing is armed.
void pass(TestPoint point);

} // namespace FaultInjection
} // namespace ZazidEvoz::platform
