// Station pictures from a local web server: what is fetched, what is refused, what is cached,
// and that a picture nobody waits for is cancelled.
#include "kit/ArtworkStore.hpp"

#include "QtTestKit.hpp"
#include "support/LocalHttpServer.hpp"

#include <QBuffer>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

using namespace ZintraRadio;
using namespace std::chrono_literals;

namespace {

std::string pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 120));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Collects the answers of the store, which arrive on its worker threads.
class Answers {
public:
    ArtworkStore::Done callback(const std::string& name) {
        return [this, name](const QImage& image) {
            std::lock_guard lock(mutex_);
            results_[name] = image;
            changed_.notify_all();
        };
    }
    std::optional<QImage> wait(const std::string& name,
                               std::chrono::milliseconds timeout = testkit::hangGuard) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return results_.count(name) != 0; }))
            return std::nullopt;
        return results_[name];
    }
    bool has(const std::string& name) {
        std::lock_guard lock(mutex_);
        return results_.count(name) != 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, QImage> results_;
};

// Holds the server's answers until the test lets them go. The hold is bounded by the hang guard,
// so that a test that fails before it opens the gate does not keep the server's threads.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, testkit::hangGuard, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class ArtworkStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = http.server;
        s.Get("/ok.png", [this](const httplib::Request&, httplib::Response& res) {
            ++okHits;
            res.set_content(png, "image/png");
        });
        s.Get("/missing.png", [this](const httplib::Request&, httplib::Response& res) {
            ++missingHits;
            res.status = 404;
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        s.Get("/to-ok", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(http.url("/ok.png"));
        });
        s.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(http.url("/loop"));
        });
        s.Get("/big.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 * 1024 * 1024, 'x'), "image/png");
        });
        s.Get("/wide.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(wide, "image/png");
        });
        s.Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a picture", "image/png");
        });
        s.Get(R"(/slow/(\d+)\.png)", [this](const httplib::Request&, httplib::Response& res) {
            ++slowHits;
            const int now = ++slowRunning;
            int seen = slowMost.load();
            while (now > seen && !slowMost.compare_exchange_weak(seen, now)) {
            }
            slowGate.wait();
            --slowRunning;
            res.set_content(png, "image/png");
        });
        // Sends its headers, then nothing until the test opens its gate.
        s.Get("/stall.png", [this](const httplib::Request&, httplib::Response& res) {
            ++stallHits;
            res.set_chunked_content_provider("image/png", [this](size_t, httplib::DataSink& sink) {
                stallGate.wait();
                sink.done();
                return true;
            });
        });
        http.start();
    }

    // The server's threads use the members below: let go of the ones held and stop it before
    // they go.
    void TearDown() override {
        slowGate.open();
        stallGate.open();
        http.stop();
    }

    // Time-outs that only a hang reaches: a transfer that a busy machine slows down still ends
    // with its picture. A test of a time-out sets its own.
    static ArtworkLimits patientLimits() {
        ArtworkLimits limits;
        limits.idleTimeout = testkit::hangGuard;
        limits.totalTimeout = testkit::hangGuard;
        return limits;
    }

    ZazidEvoz::testkit::LocalHttpServer http;
    const std::string png = pngBytes(64, 32);
    const std::string wide = pngBytes(5000, 2); // a few hundred bytes claiming 5000 pixels
    std::atomic<int> okHits{0};
    std::atomic<int> missingHits{0};
    std::atomic<int> slowHits{0};
    std::atomic<int> slowRunning{0};
    std::atomic<int> slowMost{0};
    std::atomic<int> stallHits{0};
    Gate slowGate;
    Gate stallGate;
};

} // namespace

TEST_F(ArtworkStoreTest, FetchesAPictureOnceAndAnswersLaterRequestsFromTheCache) {
    ArtworkStore store(patientLimits());
    Answers answers;
    // The server holds the first transfer while the second request comes: it shares it.
    store.fetch(http.url("/slow/1.png"), answers.callback("a"));
    store.fetch(http.url("/slow/1.png"), answers.callback("b"));
    slowGate.open();
    const auto a = answers.wait("a");
    const auto b = answers.wait("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), QSize(64, 32));
    EXPECT_EQ(b->size(), QSize(64, 32));
    store.fetch(http.url("/slow/1.png"), answers.callback("c")); // answered at once, from the cache
    EXPECT_TRUE(answers.has("c"));
    EXPECT_EQ(slowHits, 1);
    EXPECT_EQ(store.counters().transfers, 1);
    EXPECT_EQ(store.counters().cacheHits, 1);
}

TEST_F(ArtworkStoreTest, RefusesWhatIsNotASmallWebPicture) {
    ArtworkStore store(patientLimits());
    Answers answers;
    const char* refused[] = {"/missing.png", "/to-file", "/loop", "/big.png", "/wide.png", "/garbage.png"};
    for (const char* path : refused)
        store.fetch(http.url(path), answers.callback(path));
    store.fetch("file:///etc/hostname", answers.callback("file"));
    for (const char* path : refused) {
        const auto image = answers.wait(path);
        ASSERT_TRUE(image.has_value()) << path;
        EXPECT_TRUE(image->isNull()) << path;
    }
    EXPECT_TRUE(answers.wait("file").value_or(QImage(1, 1, QImage::Format_ARGB32)).isNull());
    // A redirect to another web address is followed.
    store.fetch(http.url("/to-ok"), answers.callback("redirected"));
    EXPECT_FALSE(answers.wait("redirected").value_or(QImage()).isNull());

    // A server that sends nothing more is given up on after the idle time-out.
    ArtworkLimits impatient = patientLimits();
    impatient.idleTimeout = 400ms;
    ArtworkStore stalled(impatient);
    stalled.fetch(http.url("/stall.png"), answers.callback("stalled"));
    const auto image = answers.wait("stalled");
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->isNull());
}

TEST_F(ArtworkStoreTest, RemembersFailuresAndDoesNotAskAgain) {
    ArtworkStore store(patientLimits());
    Answers answers;
    store.fetch(http.url("/missing.png"), answers.callback("first"));
    ASSERT_TRUE(answers.wait("first"));
    store.fetch(http.url("/missing.png"), answers.callback("second"));
    ASSERT_TRUE(answers.has("second")); // answered at once
    EXPECT_EQ(missingHits, 1);
    EXPECT_EQ(store.counters().failureHits, 1);
}

TEST_F(ArtworkStoreTest, RunsAtMostFourTransfersAtOnce) {
    ArtworkStore store(patientLimits());
    Answers answers;
    for (int i = 0; i < 10; ++i)
        store.fetch(http.url("/slow/" + std::to_string(i) + ".png"), answers.callback(std::to_string(i)));
    // The server holds what reaches it; the rest waits in the store's queue.
    ASSERT_TRUE(testkit::pumpUntil([&] { return slowRunning == 4; }));
    slowGate.open();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(answers.wait(std::to_string(i))) << i;
    EXPECT_EQ(slowMost, 4);
    EXPECT_EQ(store.counters().mostAtOnce, 4);
}

TEST_F(ArtworkStoreTest, APictureNobodyWaitsForIsCancelledAndNotRememberedAsFailed) {
    Answers answers;
    {
        // Four held transfers occupy the workers; a fifth request waits in the queue and leaves.
        std::optional<ArtworkStore> store(std::in_place, patientLimits());
        for (int i = 0; i < 4; ++i)
            store->fetch(http.url("/slow/" + std::to_string(i) + ".png"),
                         answers.callback(std::to_string(i)));
        ASSERT_TRUE(testkit::pumpUntil([&] { return slowRunning == 4; }));
        auto queued = store->fetch(http.url("/ok.png"), answers.callback("queued"));
        store->cancel(queued);
        slowGate.open();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(answers.wait(std::to_string(i)));
        EXPECT_EQ(okHits, 0);
        // Asked again, it goes to the network: a cancel is not a failure.
        store->fetch(http.url("/ok.png"), answers.callback("again"));
        EXPECT_FALSE(answers.wait("again").value_or(QImage()).isNull());
        EXPECT_EQ(store->counters().transfers, 5);
        EXPECT_EQ(store->counters().failureHits, 0);
        store.reset(); // its workers are joined: no answer is still on its way
        EXPECT_FALSE(answers.has("queued"));
    }

    // A running transfer whose only waiter leaves is stopped without an answer: the store's one
    // worker serves the next request while the server still holds the stalled one.
    ArtworkLimits single = patientLimits();
    single.maxConcurrent = 1;
    std::optional<ArtworkStore> store(std::in_place, single);
    auto running = store->fetch(http.url("/stall.png"), answers.callback("running"));
    ASSERT_TRUE(testkit::pumpUntil([&] { return stallHits == 1; }));
    store->cancel(running);
    store->fetch(http.url("/ok.png"), answers.callback("next"));
    EXPECT_FALSE(answers.wait("next").value_or(QImage()).isNull());
    // Asked again, the stalled address goes to the network anew.
    store->fetch(http.url("/stall.png"), answers.callback("stall again"));
    ASSERT_TRUE(testkit::pumpUntil([&] { return stallHits == 2; }));
    stallGate.open();
    ASSERT_TRUE(answers.wait("stall again"));
    EXPECT_EQ(store->counters().transfers, 3);
    EXPECT_EQ(store->counters().failureHits, 0);
    store.reset();
    EXPECT_FALSE(answers.has("running"));
}

TEST_F(ArtworkStoreTest, ARequestRightAfterACancelGetsItsOwnTransfer) {
    ArtworkStore store(patientLimits());
    Answers answers;
    // A row scrolls away while its picture loads and comes straight back.
    auto first = store.fetch(http.url("/slow/9.png"), answers.callback("first"));
    ASSERT_TRUE(testkit::pumpUntil([&] { return slowRunning == 1; }));
    store.cancel(first);
    store.fetch(http.url("/slow/9.png"), answers.callback("again"));
    slowGate.open();
    const auto again = answers.wait("again");
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->isNull());
    EXPECT_FALSE(answers.has("first"));
    EXPECT_EQ(store.counters().transfers, 2);
}

TEST_F(ArtworkStoreTest, KeepsTheCacheWithinItsBudget) {
    ArtworkLimits limits = patientLimits();
    limits.cacheBytes = 64 * 32 * 4 * 2; // room for two pictures
    ArtworkStore store(limits);
    Answers answers;
    for (const char* name : {"/ok.png?1", "/ok.png?2", "/ok.png?3"}) {
        store.fetch(http.url(name), answers.callback(name));
        const auto image = answers.wait(name);
        ASSERT_TRUE(image.has_value()) << name;
        ASSERT_FALSE(image->isNull()) << name << ": a picture, not a failure";
    }
    // The oldest went; the two newest are still there.
    store.fetch(http.url("/ok.png?3"), answers.callback("3b"));
    store.fetch(http.url("/ok.png?2"), answers.callback("2b"));
    EXPECT_EQ(store.counters().cacheHits, 2);
    store.fetch(http.url("/ok.png?1"), answers.callback("1b"));
    ASSERT_TRUE(answers.wait("1b"));
    EXPECT_EQ(okHits, 4);
}
