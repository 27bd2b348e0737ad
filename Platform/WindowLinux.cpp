#include "Platform/Window.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace Platform {

// A message waiting for its window's owner thread; the sender waits on its own queue.
struct SentMessage {
    uintptr_t window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::shared_ptr<MessageQueue> sender;
    intptr_t result = 0;
    bool done = false;
};

// One per window-owning thread (and a temporary one per send from any other thread).
struct MessageQueue {
    std::condition_variable wake;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitRequested = false;
    bool closed = false;
};

namespace {

struct WindowRecord {
    std::string title;
    WindowProcedure procedure;
    uintptr_t parent;
    ProcessId processId;
    std::shared_ptr<MessageQueue> owner;
    std::vector<uintptr_t> children; // z-order, newest first
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<WindowRecord>> windows;
    std::vector<uintptr_t> topLevel; // z-order, newest first
    uintptr_t lastHandle = 0xFFFF;
};

// Never destroyed: modules may still send or destroy windows from their exit-time destructors.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

std::shared_ptr<WindowRecord> findLocked(Registry& r, uintptr_t id) {
    auto it = r.windows.find(id);
    return it == r.windows.end() ? nullptr : it->second;
}

std::vector<uintptr_t>& siblingsLocked(Registry& r, const WindowRecord& record) {
    if (record.parent != 0) {
        if (auto parent = findLocked(r, record.parent)) return parent->children;
    }
    return r.topLevel;
}

void completeLocked(SentMessage& message, intptr_t result) {
    message.result = result;
    message.done = true;
    message.sender->wake.notify_all();
}

void destroyLocked(Registry& r, uintptr_t id) {
    auto record = findLocked(r, id);
    if (!record) return;
    for (uintptr_t child : std::vector<uintptr_t>(record->children))
        destroyLocked(r, child);
    auto& siblings = siblingsLocked(r, *record);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    r.windows.erase(id);
    // Senders still waiting for this window are released with 0.
    auto& queued = record->owner->sent;
    for (auto it = queued.begin(); it != queued.end();) {
        if ((*it)->window == id) {
            completeLocked(**it, 0);
            it = queued.erase(it);
        } else {
            ++it;
        }
    }
}

// The owner thread ends: its windows go and nothing more is accepted.
void closeLocked(Registry& r, MessageQueue& queue) {
    queue.closed = true;
    std::vector<uintptr_t> owned;
    for (const auto& [id, record] : r.windows) {
        if (record->owner.get() == &queue) owned.push_back(id);
    }
    for (uintptr_t id : owned)
        destroyLocked(r, id);
    for (auto& message : queue.sent)
        completeLocked(*message, 0);
    queue.sent.clear();
}

void close(const std::shared_ptr<MessageQueue>& queue) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    closeLocked(r, *queue);
}

// The calling thread's queue; a thread that ends closes it, destroying its windows.
thread_local MessageQueue* tQueue = nullptr;
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~QueueHolder() {
        if (queue) close(queue);
        tQueue = nullptr;
    }
};
thread_local QueueHolder tHolder;

void adopt(const std::shared_ptr<MessageQueue>& queue) {
    tHolder.queue = queue;
    tQueue = queue.get();
}

std::shared_ptr<MessageQueue> ownQueue() {
    if (!tQueue) adopt(std::make_shared<MessageQueue>());
    return tHolder.queue;
}

intptr_t call(const WindowRecord& record, uintptr_t id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!record.procedure) return 0;
    try {
        return record.procedure(reinterpret_cast<WindowHandle>(id), message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void dispatchOneLocked(Registry& r, std::unique_lock<std::mutex>& lock, MessageQueue& queue) {
    auto message = queue.sent.front();
    queue.sent.pop_front();
    intptr_t result = 0;
    if (auto record = findLocked(r, message->window)) {
        lock.unlock();
        result = call(*record, message->window, message->message, message->wParam, message->lParam);
        lock.lock();
    }
    completeLocked(*message, result);
}

WindowHandle createOwned(const std::shared_ptr<MessageQueue>& owner, ProcessId processId, const std::string& title,
                         WindowProcedure procedure, WindowHandle parent) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    uintptr_t parentId = Window::handleValue(parent);
    std::shared_ptr<WindowRecord> parentRecord;
    if (parentId != 0 && !(parentRecord = findLocked(r, parentId))) return nullptr;
    if (owner->closed) return nullptr;
    auto record =
        std::make_shared<WindowRecord>(WindowRecord{title, std::move(procedure), parentId, processId, owner, {}});
    uintptr_t id = ++r.lastHandle;
    r.windows.emplace(id, record);
    auto& siblings = parentRecord ? parentRecord->children : r.topLevel;
    siblings.insert(siblings.begin(), id);
    return reinterpret_cast<WindowHandle>(id);
}

} // namespace

WindowHandle Window::create(const std::string& title, WindowProcedure procedure, WindowHandle parent) {
    return createOwned(ownQueue(), currentProcessId(), title, std::move(procedure), parent);
}

WindowHandle Window::createForeignForTests(ProcessId owner, const std::string& title, WindowProcedure procedure,
                                           WindowHandle parent) {
    return createOwned(ownQueue(), owner, title, std::move(procedure), parent);
}

bool Window::destroy(WindowHandle window) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    uintptr_t id = handleValue(window);
    if (!findLocked(r, id)) return false;
    destroyLocked(r, id);
    return true;
}

bool Window::isWindow(WindowHandle window) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return findLocked(r, handleValue(window)) != nullptr;
}

WindowHandle Window::parent(WindowHandle window) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto record = findLocked(r, handleValue(window));
    return record ? reinterpret_cast<WindowHandle>(record->parent) : nullptr;
}

WindowHandle Window::next(WindowHandle window) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    uintptr_t id = handleValue(window);
    auto record = findLocked(r, id);
    if (!record) return nullptr;
    const auto& siblings = siblingsLocked(r, *record);
    auto it = std::find(siblings.begin(), siblings.end(), id);
    if (it == siblings.end() || ++it == siblings.end()) return nullptr;
    return reinterpret_cast<WindowHandle>(*it);
}

ProcessId Window::processId(WindowHandle window) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto record = findLocked(r, handleValue(window));
    return record ? record->processId : 0;
}

std::string Window::title(WindowHandle window) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto record = findLocked(r, handleValue(window));
    return record ? record->title : std::string();
}

void Window::enumerate(const WindowVisitor& visitor) {
    std::vector<uintptr_t> snapshot;
    {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        snapshot = r.topLevel;
    }
    for (uintptr_t id : snapshot) {
        if (!visitor(reinterpret_cast<WindowHandle>(id))) return;
    }
}

intptr_t Window::send(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    uintptr_t id = handleValue(window);
    auto record = findLocked(r, id);
    if (!record) return 0;
    if (record->owner.get() == tQueue) {
        lock.unlock();
        return call(*record, id, message, wParam, lParam);
    }
    auto self = tQueue ? tHolder.queue : std::make_shared<MessageQueue>();
    auto sent = std::make_shared<SentMessage>(SentMessage{id, message, wParam, lParam, self});
    record->owner->sent.push_back(sent);
    record->owner->wake.notify_all();
    // While waiting, messages sent to this thread's own windows are handled, so two
    // threads sending to each other do not deadlock.
    while (!sent->done) {
        if (!self->sent.empty())
            dispatchOneLocked(r, lock, *self);
        else
            self->wake.wait(lock);
    }
    return sent->result;
}

void Window::runMessageLoop() {
    auto queue = ownQueue();
    auto& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    while (!queue->quitRequested && !queue->closed) {
        if (!queue->sent.empty())
            dispatchOneLocked(r, lock, *queue);
        else
            queue->wake.wait(lock);
    }
    queue->quitRequested = false;
}

void Window::quit() {
    auto queue = ownQueue();
    std::lock_guard<std::mutex> lock(registry().mutex);
    queue->quitRequested = true;
}

ProcessId Window::currentProcessId() { return static_cast<ProcessId>(::getpid()); }

Window::MessageThread::MessageThread() : queue_(std::make_shared<MessageQueue>()) {
    thread_ = std::thread([queue = queue_] {
        adopt(queue);
        Window::runMessageLoop();
        close(queue);
    });
}

Window::MessageThread::~MessageThread() {
    stop();
    if (thread_.joinable()) thread_.detach(); // destroyed from its own loop thread, which ends on its own
}

WindowHandle Window::MessageThread::create(const std::string& title, WindowProcedure procedure, WindowHandle parent) {
    return createOwned(queue_, currentProcessId(), title, std::move(procedure), parent);
}

WindowHandle Window::MessageThread::createForeignForTests(ProcessId owner, const std::string& title,
                                                          WindowProcedure procedure, WindowHandle parent) {
    return createOwned(queue_, owner, title, std::move(procedure), parent);
}

void Window::MessageThread::stop() {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        queue_->quitRequested = true;
        queue_->wake.notify_all();
    }
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

} // namespace Platform
