/*
 * Loads station pictures over HTTP on a lazily started pool of worker threads and answers each
 * request through a callback. fetch() answers at once from the decoded-picture cache or the
 * failure cache; otherwise it adds a ticket to the one job for that address, queuing the job if it
 * is new. A worker takes a queued job, downloads and decodes it with the mutex released, then
 * records a picture or a failure and calls the waiting tickets that were not cancelled. Every
 * shared map, queue and counter is touched only under mutex_.
 */
#include "kit/ArtworkStore.hpp"

#include "ZazidEvoz/core/UserAgent.hpp"
#include "ZazidEvoz/platform/HttpClient.hpp"
#include "ZazidEvoz/platform/Threads.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>

namespace ZintraRadio {

namespace http = ZazidEvoz::platform;

// Reads the size from the header before decoding, so refused pictures cost no pixel memory. With
// maxSide 4096 and storedSide 512, a 2000×1000 picture is decoded straight to 512×256.
QImage decodeArtwork(const std::string& bytes, int maxSide, int storedSide) {
    // fromRawData does not copy, so `bytes` must outlive the reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A small file can claim a huge picture; never allocate for one.
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide)
        return {};
    if (size.width() > storedSide || size.height() > storedSide)
        reader.setScaledSize(size.scaled(storedSide, storedSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Every stored picture has one pixel format, which keeps its byte size at four bytes per
    // pixel.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

ArtworkStore::ArtworkStore(ArtworkLimits limits) : limits_(limits) {}

// Jobs are stopped and the queue emptied before the workers are told to stop, so a worker inside
// download() sees its stop token and a waiting worker finds nothing to take.
ArtworkStore::~ArtworkStore() {
    {
        std::lock_guard lock(mutex_);
        for (auto& [url, job] : jobs_)
            job->stop.request_stop();
        queue_.clear();
    }
    for (auto& worker : workers_)
        worker.request_stop();
    wake_.notify_all();
    workers_.clear(); // joins
}

// Built on first use; the language makes that first construction thread-safe.
ArtworkStore& ArtworkStore::shared() {
    static ArtworkStore store;
    return store;
}

// Called from fetch() with mutex_ held, so the pool is created only once; a maxConcurrent below 1
// still gives one worker.
void ArtworkStore::startWorkers() {
    if (!workers_.empty())
        return;
    for (int i = 0; i < std::max(1, limits_.maxConcurrent); ++i)
        workers_.emplace_back([this](std::stop_token stop) {
            ZazidEvoz::platform::setCurrentThreadName("ZR artwork");
            work(stop);
        });
}

// A failure-cache hit answers with a null image, since `answer` stays default-constructed.
std::shared_ptr<ArtworkStore::Ticket> ArtworkStore::fetch(const std::string& url, Done done) {
    auto ticket = std::make_shared<Ticket>(url, std::move(done));
    QImage answer;
    {
        std::lock_guard lock(mutex_);
        if (auto cached = cache_.find(url); cached != cache_.end()) {
            // Moves the address to the front of the recency list without copying, marking it most
            // recently used.
            ages_.splice(ages_.begin(), ages_, cached->second.age);
            answer = cached->second.image;
            ++counters_.cacheHits;
        } else if (auto failed = failures_.find(url);
                   failed != failures_.end() && failed->second > std::chrono::steady_clock::now()) {
            ++counters_.failureHits;
        } else {
            auto& job = jobs_[url];
            // A transfer that is being stopped answers nobody: a new request starts afresh.
            if (!job || job->stop.stop_requested()) {
                job = std::make_shared<Job>();
                job->url = url;
                queue_.push_back(job);
                startWorkers();
                wake_.notify_one();
            }
            job->waiters.push_back(ticket);
            return ticket;
        }
    }
    // The callback runs after the lock is released, so it may call fetch() or cancel() itself.
    ticket->done_(answer);
    return ticket;
}

// Only when the last waiter leaves is the job removed (queued) or stopped (running).
void ArtworkStore::cancel(const std::shared_ptr<Ticket>& ticket) {
    if (!ticket)
        return;
    std::lock_guard lock(mutex_);
    // Set even when no job is found, so a worker that has not yet copied its waiters skips this
    // ticket.
    ticket->cancelled_ = true;
    const auto found = jobs_.find(ticket->url_);
    if (found == jobs_.end())
        return;
    const auto job = found->second;
    std::erase(job->waiters, ticket);
    if (!job->waiters.empty())
        return;
    if (job->running) {
        job->stop.request_stop(); // the worker finds the stop and records nothing
    } else {
        std::erase(queue_, job);
        jobs_.erase(found);
    }
}

ArtworkStore::Counters ArtworkStore::counters() const {
    std::lock_guard lock(mutex_);
    Counters now = counters_;
    // Counts running and queued jobs, not tickets, so requests sharing a transfer count once.
    now.underWay = running_ + static_cast<int>(queue_.size());
    return now;
}

// An unsuccessful status and an HttpError both give a null image, which work() records as a
// failure.
QImage ArtworkStore::download(const Job& job) const {
    http::HttpRequest request;
    request.url = job.url;
    request.userAgent = std::string(ZazidEvoz::UserAgent::product);
    request.idleTimeout = limits_.idleTimeout;
    request.totalTimeout = limits_.totalTimeout;
    request.maxBodyBytes = limits_.maxBytes;
    request.maxRedirects = limits_.maxRedirects;
    try {
        const auto response = http::HttpClient().fetch(request, job.stop.get_token());
        if (!response.isSuccess())
            return {};
        return decodeArtwork(response.body, limits_.maxSide, limits_.storedSide);
    } catch (const http::HttpError&) {
        return {};
    }
}

void ArtworkStore::work(std::stop_token stop) {
    while (true) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            // Returns false only once the worker's stop is requested with nothing queued, ending
            // the thread.
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); }))
                return;
            job = queue_.front();
            queue_.pop_front();
            job->running = true;
            ++counters_.transfers;
            ++running_;
            counters_.mostAtOnce = std::max(counters_.mostAtOnce, running_);
        }
        // Runs without the lock, so fetch() and cancel() are not held up by the network.
        const QImage image = download(*job);
        std::vector<std::shared_ptr<Ticket>> waiters;
        {
            std::lock_guard lock(mutex_);
            --running_;
            // A later request for the address may have put a new job in this one's place.
            if (auto entry = jobs_.find(job->url); entry != jobs_.end() && entry->second == job)
                jobs_.erase(entry);
            if (job->stop.stop_requested())
                continue; // cancelled: neither a picture nor a failure
            if (image.isNull())
                rememberFailure(job->url);
            else
                remember(job->url, image);
            for (auto& waiter : job->waiters)
                if (!waiter->cancelled_)
                    waiters.push_back(waiter);
        }
        // Called outside the lock with the list copied under it, so callbacks may re-enter the
        // store.
        for (auto& waiter : waiters)
            waiter->done_(image);
    }
}

// A picture larger than the whole budget is never stored, and an address already cached keeps its
// entry. With the 48 MiB budget, a 512×512 picture takes 512·512·4 = 1 MiB, so about 48 fit.
void ArtworkStore::remember(const std::string& url, const QImage& image) {
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    if (bytes > limits_.cacheBytes || cache_.count(url) != 0)
        return;
    ages_.push_front(url);
    cache_[url] = Cached{image, ages_.begin()};
    cachedBytes_ += bytes;
    // Evicts from the least recently used end; the new entry is at the front and alone fits the
    // budget, so it is never evicted here.
    while (cachedBytes_ > limits_.cacheBytes && !ages_.empty()) {
        auto oldest = cache_.find(ages_.back());
        cachedBytes_ -= static_cast<std::size_t>(oldest->second.image.sizeInBytes());
        cache_.erase(oldest);
        ages_.pop_back();
    }
}

void ArtworkStore::rememberFailure(const std::string& url) {
    if (failures_.find(url) == failures_.end())
        failureOrder_.push_back(url);
    // A repeated failure only extends the expiry; its place in failureOrder_ stays, so the oldest
    // first failure is dropped first. Expired entries stay until pushed out.
    failures_[url] = std::chrono::steady_clock::now() + limits_.failureLifetime;
    while (failureOrder_.size() > limits_.failureEntries) {
        failures_.erase(failureOrder_.front());
        failureOrder_.pop_front();
    }
}

} // namespace ZintraRadio
