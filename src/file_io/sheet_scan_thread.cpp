#include "file_io/sheet_scan_thread.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loomtide {

namespace {

constexpr std::size_t BATCH_EVENTS = 4096;
constexpr std::size_t BATCH_BYTES = 128 * 1024;
constexpr std::size_t BATCH_COUNT = 3;

enum class EventKind : std::uint8_t { dimension, row, cell, value };

// One event, its texts kept in its batch's bytes.
struct Event {
    EventKind kind = EventKind::value;
    std::uint8_t present = 0;  // bit i: text i was given
    std::uint32_t offset[3] = {};
    std::uint32_t size[3] = {};
    std::uint64_t bytes_read = 0;
};

// Events and the bytes of their texts, back to back.
struct Batch {
    std::vector<Event> events;
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t capacity = 0;

    void clear(std::size_t keep) {
        events.clear();
        used = 0;
        if (capacity != keep) {
            bytes = std::make_unique_for_overwrite<char[]>(keep);
            capacity = keep;
        }
    }
    std::string_view text(std::uint32_t offset, std::uint32_t size) const { return {bytes.get() + offset, size}; }
};

// Thrown on the scanning thread when the reader has gone: it unwinds the scanner.
struct ReaderGone {};

// The meeting point of the two threads: the batch queues, the end and the failure, all under
// `mutex`. The scanning thread fills `current` alone.
class EventPipe : public SheetSink {
public:
    explicit EventPipe(const CountedSource& counted) : counted_(counted) {
        for (std::size_t i = 0; i < BATCH_COUNT; ++i) {
            Batch batch;
            batch.events.reserve(BATCH_EVENTS);
            batch.clear(BATCH_BYTES);
            free_.push_back(std::move(batch));
        }
    }

    // Scanning thread.
    void dimension(std::string_view ref) override { put(start(EventKind::dimension, ref.size()), 0, ref); }
    void row(std::optional<std::string_view> r) override {
        Event& event = start(EventKind::row, r ? r->size() : 0);
        if (r) {
            put(event, 0, *r);
        }
    }
    void cell(std::optional<std::string_view> r, std::optional<std::string_view> t,
              std::optional<std::string_view> s) override {
        Event& event = start(EventKind::cell, (r ? r->size() : 0) + (t ? t->size() : 0) + (s ? s->size() : 0));
        if (r) {
            put(event, 0, *r);
        }
        if (t) {
            put(event, 1, *t);
        }
        if (s) {
            put(event, 2, *s);
        }
    }
    void value(std::string_view text) override { put(start(EventKind::value, text.size()), 0, text); }

    // Scanning thread: the last batch and the end, or the failure after the events before it.
    void finish(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mutex_);
            if (current_ && !current_->events.empty()) {
                filled_.push_back(std::move(*current_));
            }
            current_.reset();
            failure_ = failure;
            finished_ = true;
        }
        changed_.notify_all();
    }

    // Reader's thread: every event, in order, to `sink`; the scanner's failure rethrown in turn.
    void deliver(SheetSink& sink, std::uint64_t& bytes_read) {
        while (true) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return finished_ || !filled_.empty(); });
                if (filled_.empty()) {
                    if (failure_) {
                        std::rethrow_exception(failure_);
                    }
                    return;
                }
                batch = std::move(filled_.front());
                filled_.pop_front();
            }
            for (const Event& event : batch.events) {
                bytes_read = event.bytes_read;
                const auto text = [&](int i) -> std::optional<std::string_view> {
                    if (!((event.present >> i) & 1u)) {
                        return std::nullopt;
                    }
                    return batch.text(event.offset[i], event.size[i]);
                };
                switch (event.kind) {
                    case EventKind::dimension:
                        sink.dimension(*text(0));
                        break;
                    case EventKind::row:
                        sink.row(text(0));
                        break;
                    case EventKind::cell:
                        sink.cell(text(0), text(1), text(2));
                        break;
                    case EventKind::value:
                        sink.value(*text(0));
                        break;
                }
            }
            batch.clear(BATCH_BYTES);  // room that a long value took goes back
            {
                const std::lock_guard lock(mutex_);
                free_.push_back(std::move(batch));
            }
            changed_.notify_all();
        }
    }

    // Reader's thread: the scanner is to stop at its next event.
    void leave() {
        {
            const std::lock_guard lock(mutex_);
            reader_gone_ = true;
        }
        changed_.notify_all();
    }

private:
    // A new event in the current batch, which is handed over first when it has no room for
    // `length` bytes more.
    Event& start(EventKind kind, std::size_t length) {
        if (!current_ || current_->events.size() == BATCH_EVENTS || current_->used + length > current_->capacity) {
            hand_over(length);
        }
        Event& event = current_->events.emplace_back();
        event.kind = kind;
        event.bytes_read = counted_.delivered();
        return event;
    }

    void put(Event& event, int i, std::string_view text) {
        event.present |= static_cast<std::uint8_t>(1u << i);
        Batch& batch = *current_;
        event.offset[i] = static_cast<std::uint32_t>(batch.used);
        event.size[i] = static_cast<std::uint32_t>(text.size());
        std::memcpy(batch.bytes.get() + batch.used, text.data(), text.size());
        batch.used += text.size();
    }

    // Passes the current batch on, if any, and takes an empty one with room for `length` bytes.
    void hand_over(std::size_t length) {
        {
            std::unique_lock lock(mutex_);
            if (current_) {
                filled_.push_back(std::move(*current_));
                current_.reset();
            }
            changed_.notify_all();
            changed_.wait(lock, [this] { return reader_gone_ || !free_.empty(); });
            if (reader_gone_) {
                throw ReaderGone{};
            }
            current_ = std::move(free_.front());
            free_.pop_front();
        }
        if (length > current_->capacity) {
            current_->clear(length);  // a value longer than a batch: within the scanner's limit
        }
    }

    const CountedSource& counted_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> free_;
    std::deque<Batch> filled_;
    bool finished_ = false;
    bool reader_gone_ = false;
    std::exception_ptr failure_;
    std::optional<Batch> current_;  // the scanning thread's
};

}  // namespace

void scan_sheet_on_second_thread(ByteSource& source, SheetSink& sink, std::uint64_t& bytes_read,
                                 SheetScanLimits limits) {
    CountedSource counted(source);
    EventPipe pipe(counted);
    std::thread scanner([&] {
        try {
            SheetScanner(counted, pipe, limits).run();
            pipe.finish(nullptr);
        } catch (const ReaderGone&) {
            pipe.finish(nullptr);
        } catch (...) {
            pipe.finish(std::current_exception());
        }
    });
    try {
        pipe.deliver(sink, bytes_read);
    } catch (...) {
        pipe.leave();
        scanner.join();
        throw;
    }
    scanner.join();
}

}  // namespace loomtide
