/*
 * Emulates one hearing aid that answers request frames from stored blocks, mode, levels, ear and
 * texts, and can be told to misbehave. All of it lives in a shared State, so copies of EmulatedAid
 * and the rules that attach registers see the same aid. A frame goes through State::answer, which
 * parses it, records it, applies a pending fault and otherwise lets serve read or write the state;
 * toReply then shapes the bytes into writes. State::answer takes the mutex itself, and the helpers
 * below it expect it to be held already, so neither side may lock twice.
 */
#include "Standins/Dongle/aid/EmulatedAid.h"

#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/aid/AidFrame.h"
#include "Standins/Dongle/aid/AidItems.h"
#include "Standins/Dongle/aid/SecondDialectRecord.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Standins {

namespace {

constexpr int maxChannel = 9; // one digit in the second dialect's records
// DI0 follows lead, start, head, control and L in a reply.
constexpr std::size_t replyDI0At = 5;

// What sets the families apart on the wire: the block slots, their sizes, the ear item.
struct FamilyShape {
    // Mode slots are numbered from 0 and the global block takes the next number: Orvo has modes
    // 0-4 and global 5, Kesta modes 0-5 and global 6.
    int modeSlots;
    std::size_t modeBlockBytes;
    std::size_t globalBlockBytes;
    bool hasEar;
    const char* series;
};

constexpr FamilyShape orvoShape{5, 12, 9, false, "Orvo"};
constexpr FamilyShape kestaShape{6, 56, 12, true, "Kesta"};

const FamilyShape& shapeOf(AidFamily family) { return family == AidFamily::Orvo ? orvoShape : kestaShape; }

} // namespace

// Everything one aid knows. The members above the mutex are const or a reference to a constant, so
// they are read without locking.
struct EmulatedAid::State {
    // modeSlots is initialised from shape, which works because shape is declared before it.
    State(AidFamily family, int channel)
        : family(family), shape(shapeOf(family)), channel(channel), modeSlots(shape.modeSlots) {
        // The bound is inclusive so that the global block gets its entry as well, with its own
        // size.
        for (int slot = 0; slot <= modeSlots; ++slot)
            blocks.emplace_back(slotBytes(slot), 0);
        deviceInfo[0x00] = shape.series;
    }

    std::size_t slotBytes(int slot) const { return slot == modeSlots ? shape.globalBlockBytes : shape.modeBlockBytes; }
    bool isSlot(int slot) const { return slot >= 0 && slot <= modeSlots; }

    // The reply bytes, empty for no answer, and whether they go out in two writes.
    struct Answer {
        Bytes bytes;
        bool split = false;
    };

    // The whole answer to one received frame, faults included.
    Answer answer(const Bytes& frame) {
        std::lock_guard<std::mutex> lock(mutex);
        AidRequest request;
        if (!AidFrame::parseRequest(frame, request)) {
            // A malformed frame is only counted: it is not recorded in requests and does not use
            // up a counted fault.
            ++refused;
            return {};
        }
        requests.push_back(frame);
        const AidFault now = takeFault();
        switch (now) {
        case AidFault::Silence:
            return {};
        case AidFault::StaleReply:
            // Empty until a first regular answer was given, which then means silence. A refusal
            // that serve produced without a fault is repeated too.
            return {lastGood};
        case AidFault::DspError:
            return {AidFrame::itemReply(AidFrame::errorControl(request.control), request, {})};
        case AidFault::WrongChecksum: {
            // Passing false keeps a write from being stored although its answer looks like an
            // acknowledgement. The same holds for ForeignReply.
            Bytes reply = serve(request, false);
            // Indexing from the end relies on serve always returning a full frame. Adding one
            // always changes the byte, even when FF wraps to 00.
            reply[reply.size() - 2] = static_cast<std::uint8_t>(reply[reply.size() - 2] + 1);
            return {reply};
        }
        case AidFault::ForeignReply:
            return {renamed(serve(request, false))};
        case AidFault::None:
        case AidFault::SplitReply:
            break;
        }
        // Only this path stores writes and updates lastGood, so faulty answers never become the
        // stale reply.
        lastGood = serve(request, true);
        return {lastGood, now == AidFault::SplitReply};
    }

    AidFault takeFault() {
        const AidFault now = fault;
        // With two replies left, the first call counts down to 1 and the second to 0, which clears
        // the fault; that second request still gets it, since now was copied before. A negative
        // count never runs down.
        if (fault != AidFault::None && faultReplies > 0 && --faultReplies == 0) fault = AidFault::None;
        return now;
    }

    // The aid's own answer; `apply` carries out a write.
    Bytes serve(const AidRequest& request, bool apply) {
        switch (request.control) {
        case AidFrame::readControl:
            return request.payload.empty() ? read(request) : refuse(request);
        case AidFrame::writeControl:
            return write(request, apply);
        case AidFrame::commandControl:
            // A known command is acknowledged and changes nothing in the state.
            return request.payload.empty() && AidItems::isCommand(request.DI0) ? acknowledge(request) : refuse(request);
        default:
            return refuse(request);
        }
    }

    Bytes read(const AidRequest& request) {
        const std::uint8_t DI0 = request.DI0;
        switch (request.DI1) {
        case AidItems::block:
            // Reads take the plain slot number only; a trial number such as 0x82 is refused here,
            // while write accepts it.
            return isSlot(DI0) ? item(request, blocks[DI0]) : refuse(request);
        case AidItems::modeSelection:
            if (DI0 == 0x00) return item(request, {mode});
            // DI0 1 to 4 map to levels[0] to levels[3].
            if (DI0 >= 0x01 && DI0 <= 0x04) return item(request, {levels[DI0 - 1]});
            if (DI0 == AidItems::allModeSelection)
                return item(request, {mode, levels[0], levels[1], levels[2], levels[3]});
            return refuse(request);
        case AidItems::ear:
            return hasEar(request) ? item(request, {ear}) : refuse(request);
        case AidItems::deviceInfo: {
            if (!AidItems::isDeviceInfo(DI0)) return refuse(request);
            const auto text = deviceInfo.find(DI0);
            // A listed item without a text is answered with an empty payload, not refused.
            return item(request, text == deviceInfo.end() ? Bytes() : bytesOf(text->second));
        }
        default:
            return refuse(request);
        }
    }

    Bytes write(const AidRequest& request, bool apply) {
        const Bytes& payload = request.payload;
        if (request.DI1 == AidItems::block) {
            // Trial number 0x82 becomes slot 2, so a trial write overwrites the same block as a
            // plain one.
            const int slot = request.DI0 >= AidItems::trialOffset ? request.DI0 - AidItems::trialOffset : request.DI0;
            // The exact size is required, so a stored block always keeps its slot's length. An
            // Orvo global write must carry 9 bytes, a mode write 12.
            if (!isSlot(slot) || payload.size() != slotBytes(slot)) return refuse(request);
            if (apply) blocks[static_cast<std::size_t>(slot)] = payload;
            return acknowledge(request);
        }
        if (request.DI1 == AidItems::ear && hasEar(request) && payload.size() == 1) {
            if (apply) ear = payload[0];
            return acknowledge(request);
        }
        // Mode selection and device information end up here as well: they can be read by frame but
        // not written.
        return refuse(request);
    }

    bool hasEar(const AidRequest& request) const { return shape.hasEar && request.DI0 == AidItems::earDI0; }

    static Bytes item(const AidRequest& request, const Bytes& payload) {
        return AidFrame::itemReply(AidFrame::itemReplyControl, request, payload);
    }
    static Bytes acknowledge(const AidRequest& request) {
        return AidFrame::itemReply(AidFrame::successControl(request.control), request, {});
    }
    // An error reply still names the item that was asked for, with no payload: a read of DI0 00,
    // DI1 04 is refused with control D1, L 2, 00 04.
    static Bytes refuse(const AidRequest& request) {
        return AidFrame::itemReply(AidFrame::errorControl(request.control), request, {});
    }

    // The same answer for the neighbouring item, its checksum made good again.
    static Bytes renamed(Bytes reply) {
        // Flipping the lowest bit pairs the items up: 02 becomes 03 and 03 becomes 02. The length
        // stays the same, so only the checksum has to be redone.
        reply[replyDI0At] ^= 0x01;
        AidFrame::resum(reply);
        return reply;
    }

    const AidFamily family;
    const FamilyShape& shape;
    const int channel;
    const int modeSlots;

    mutable std::mutex mutex; // guards everything below
    std::vector<Bytes> blocks;
    std::uint8_t mode = 0;
    std::array<std::uint8_t, 4> levels{};
    std::uint8_t ear = 0;
    std::map<std::uint8_t, std::string> deviceInfo;
    AidFault fault = AidFault::None;
    int faultReplies = everyReply;
    std::chrono::milliseconds splitDelay = defaultSplitDelay;
    Bytes lastGood;
    std::vector<Bytes> requests;
    std::size_t refused = 0;
};

namespace {

// The reply as the dongle writes it: at once, or in two writes.
Reply toReply(Bytes bytes, bool split, std::chrono::milliseconds delay) {
    if (bytes.empty()) return Reply::drop();
    // A single byte cannot be halved into two non-empty writes.
    if (!split || bytes.size() < 2) return Reply::now(std::move(bytes));
    // A 9-byte acknowledgement goes out as 4 bytes, then 5 after the delay.
    const auto half = static_cast<std::ptrdiff_t>(bytes.size() / 2);
    return Reply::split({ReplyPiece{std::chrono::milliseconds(0), Bytes(bytes.begin(), bytes.begin() + half)},
                         ReplyPiece{delay, Bytes(bytes.begin() + half, bytes.end())}});
}

} // namespace

EmulatedAid::EmulatedAid(AidFamily family, int channel) {
    // Checked before the State exists, so a bad channel leaves nothing half built.
    if (channel < 0 || channel > maxChannel) throw std::invalid_argument("EmulatedAid: channel must be one digit");
    state_ = std::make_shared<State>(family, channel);
}

AidFamily EmulatedAid::family() const { return state_->family; }

int EmulatedAid::channel() const { return state_->channel; }

void EmulatedAid::attach(DongleEmulator& emulator, AidCarrier carrier) {
    // The lambdas hold this copy rather than the EmulatedAid, so the rules keep working after that
    // object is gone.
    const std::shared_ptr<State> state = state_;
    if (carrier == AidCarrier::BareFrames) {
        emulator.addFramer(&AidFrame::requestLength);
        // The rule matches on the first two bytes alone, so a frame with a bad length or checksum
        // still reaches State::answer and is counted as refused.
        emulator.onCompute(&AidFrame::startsRequest, [state](const Bytes& bytes) {
            State::Answer answer = state->answer(bytes);
            // Taken only after State::answer has returned and released the mutex; locking earlier
            // would lock it twice. It is needed here for splitDelay.
            std::lock_guard<std::mutex> lock(state->mutex);
            return toReply(std::move(answer.bytes), answer.split, state->splitDelay);
        });
        return;
    }
    SecondDialectRecord::serve(
        emulator, state->channel,
        [state] {
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->refused;
        },
        [state](const SecondDialectRecord& record) {
            State::Answer answer = state->answer(record.body);
            std::lock_guard<std::mutex> lock(state->mutex);
            // Dropped before wrapping; otherwise a silent aid would still produce a record around
            // no bytes.
            if (answer.bytes.empty()) return Reply::drop();
            return toReply(SecondDialectRecord::replyTo(record, answer.bytes), answer.split, state->splitDelay);
        });
}

// Takes the same path as a frame from the emulator: the request is recorded and a counted fault is
// used up. A split answer comes back whole, since the split flag is not passed on.
Bytes EmulatedAid::answer(const Bytes& frame) { return state_->answer(frame).bytes; }

void EmulatedAid::setFault(AidFault fault, int replies) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Zero must clear the fault here, because takeFault counts down only from positive numbers and
    // would otherwise apply it forever.
    state_->fault = replies == 0 ? AidFault::None : fault;
    state_->faultReplies = replies;
}

AidFault EmulatedAid::fault() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->fault;
}

void EmulatedAid::setSplitDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->splitDelay = delay;
}

int EmulatedAid::modeSlots() const { return state_->modeSlots; }

int EmulatedAid::globalSlot() const { return state_->modeSlots; }

std::size_t EmulatedAid::blockBytes(int slot) const {
    if (!state_->isSlot(slot)) throw std::invalid_argument("EmulatedAid: no such block slot");
    return state_->slotBytes(slot);
}

Bytes EmulatedAid::block(int slot) const {
    // Called only for its range check, which throws before the slot is used as an index.
    blockBytes(slot);
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->blocks[static_cast<std::size_t>(slot)];
}

void EmulatedAid::setBlock(int slot, Bytes payload) {
    // blockBytes throws first for a bad slot, so a wrong size is only judged for a slot that
    // exists.
    if (payload.size() != blockBytes(slot)) throw std::invalid_argument("EmulatedAid: block of the wrong size");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->blocks[static_cast<std::size_t>(slot)] = std::move(payload);
}

// Mode and levels change under one lock, so a mode report or a read of all five never mixes old
// and new values. Neither is checked against the family's slots.
void EmulatedAid::setMode(std::uint8_t mode, std::array<std::uint8_t, 4> levels) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->mode = mode;
    state_->levels = levels;
}

std::uint8_t EmulatedAid::mode() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->mode;
}

std::array<std::uint8_t, 4> EmulatedAid::levels() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->levels;
}

// Accepted for either family, but an Orvo aid refuses to read the item out by frame.
void EmulatedAid::setEar(std::uint8_t ear) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->ear = ear;
}

std::uint8_t EmulatedAid::ear() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->ear;
}

void EmulatedAid::setDeviceInfo(std::uint8_t DI0, std::string text) {
    if (!AidItems::isDeviceInfo(DI0)) throw std::invalid_argument("EmulatedAid: no such device-information item");
    // This limit keeps itemReply from returning an empty frame for a long text, which the checksum
    // fault in State::answer could not index.
    if (text.size() > AidFrame::maxReplyPayloadBytes)
        throw std::invalid_argument("EmulatedAid: device-information text too long for one frame");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->deviceInfo[DI0] = std::move(text);
}

Bytes EmulatedAid::modeReport() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return AidFrame::modeReport(state_->mode, state_->levels);
}

Bytes EmulatedAid::uploadRecord() const {
    // modeReport locks and unlocks on its own, and channel is const, so no lock is needed here.
    return SecondDialectRecord::wrap(SecondDialectRecord::dataReply, state_->channel, modeReport());
}

std::vector<Bytes> EmulatedAid::requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

// Counts frames that failed the parser and calls of the refusal callback that attach passes on.
// Requests answered with an error control are not included; they appear in requests().
std::size_t EmulatedAid::refusedFrames() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->refused;
}

} // namespace Standins
