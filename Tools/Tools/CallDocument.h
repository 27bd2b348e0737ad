#pragma once
#include <rapidjson/document.h>

#include <cstddef>
#include <memory>
#include <optional>

// A document of one call, whose values live in memory that the calling thread keeps between
// calls: a request neither grows nor shrinks the heap. The memory is reset when the last
// CallDocument of the thread ends, so every value taken from one (also a value moved into
// another document) must be done with by then.
class CallDocument : public rapidjson::Document {
public:
    CallDocument() : rapidjson::Document(&Scratch::ofThread().enter()) {}
    ~CallDocument() { Scratch::ofThread().leave(); }
    CallDocument(const CallDocument&) = delete;
    CallDocument& operator=(const CallDocument&) = delete;

    // The bytes the thread's memory holds without asking the heap for more.
    static size_t keptBytes() { return Scratch::ofThread().size(); }

private:
    class Scratch {
    public:
        static Scratch& ofThread() {
            thread_local Scratch scratch;
            return scratch;
        }

        rapidjson::MemoryPoolAllocator<>& enter() {
            ++users_;
            return *pool_;
        }

        void leave() {
            if (--users_ > 0) return;
            // A call that needed more than the kept memory gets it whole next time, up to a
            // limit; beyond it the memory returns to its first size.
            const size_t used = pool_->Capacity();
            if (used <= bytes_) {
                pool_->Clear();
                return;
            }
            renew(used <= maxBytes ? used : initialBytes);
        }

        size_t size() const { return bytes_; }

    private:
        static constexpr size_t initialBytes = 64 * 1024;
        static constexpr size_t maxBytes = 4 * 1024 * 1024;

        Scratch() { renew(initialBytes); }

        void renew(size_t bytes) {
            pool_.reset();
            buffer_.reset();
            buffer_ = std::make_unique<char[]>(bytes);
            bytes_ = bytes;
            pool_.emplace(buffer_.get(), bytes_);
        }

        std::unique_ptr<char[]> buffer_;
        size_t bytes_ = 0;
        std::optional<rapidjson::MemoryPoolAllocator<>> pool_;
        int users_ = 0;
    };
};
