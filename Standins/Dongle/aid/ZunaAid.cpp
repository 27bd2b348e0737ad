/*
 * Emulates one hearing aid as a state machine over received requests, with replies that a preset
 * fault can alter. attach registers handlers that share the State; State::answer picks the branch
 * for a request, updates the image or item store and returns an Answer, which free functions turn
 * into timed writes. A split write spans several calls: the announcement sets receiving, raw bytes
 * fill incoming, and the stop command checks the sum and replaces the image. One mutex guards the
 * mutable state; answer takes it, and the helpers it calls expect it held.
 */
#include "Standins/Dongle/aid/ZunaAid.h"

#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/aid/AidFrame.h"
#include "Standins/Dongle/aid/AidItems.h"
#include "Standins/Dongle/aid/SecondDialectRecord.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace Standins {

namespace {

constexpr std::uint8_t frameStart = 0xFE;
constexpr std::uint8_t frameEnd = 0xEF;
constexpr std::uint8_t writeId = 0x80;
constexpr std::uint8_t readId = 0xC0;
constexpr std::uint8_t infoCommand = 0x0A;
constexpr std::uint8_t announceRefused = 0xA0;
constexpr std::uint8_t closeConfirmed = 0xE0;
constexpr std::uint8_t statusRefused = 0x01;
constexpr int items = 33;
constexpr int programs = 4;
constexpr int bands = 17;
constexpr int bandItem = 25;
constexpr int firstProgramItem = 25;
constexpr std::size_t headerBytes = 656;
// The program blocks follow the header without a gap: 656 + 4 * 652 = 3264, the image size.
constexpr std::size_t programBytes = 652;
constexpr std::size_t bandBytes = 16;
constexpr int maxChannel = 9;

constexpr std::string_view dumpCommand = "dump params";
constexpr std::string_view sendCommand = "send params";
constexpr std::string_view stopCommand = "stop send";
// 11 characters of text, two size bytes and the sum: 11 + 2 + 1 = 14.
constexpr std::size_t announceBytes = 14;

// Data bytes behind the identifier, by item (the prompt tones without their last slot).
constexpr int itemDataBytes[items] = {1,   1,   1,   1,  2, 1, 4, 2, 2,  1,  1,  1,  1,  1, 1,  64, 134,
                                      134, 134, 134, 12, 2, 0, 0, 0, 18, 17, 13, 67, 17, 5, 13, 13};

// Where item data have a place in the image: data bytes [dataAt, dataAt + bytes) are image
// bytes from imageAt (in the program's block for program items, plus the band's place for
// the band item).
struct ImagePlace {
    int index;
    std::size_t dataAt;
    std::size_t imageAt;
    std::size_t bytes;
};
// An item may have two places (16 to 19) or none (2 and 32, which live in itemStore alone).
// Program items start at data byte 1 because byte 0 is the program; the band item starts at 2.
// store and compose copy without bounds checks, so dataAt + bytes must stay within the item's
// length in itemDataBytes.
constexpr ImagePlace imagePlaces[] = {
    {0, 0, 1, 1},    {1, 0, 0, 1},    {3, 0, 648, 1},   {4, 0, 650, 2},  {5, 0, 79, 1},    {6, 0, 84, 4},
    {7, 0, 80, 2},   {8, 0, 6, 2},    {9, 0, 4, 1},     {10, 0, 2, 1},   {11, 0, 74, 1},   {12, 0, 72, 1},
    {13, 0, 73, 1},  {14, 0, 78, 1},  {15, 0, 8, 1},    {16, 0, 92, 4},  {16, 4, 96, 2},   {17, 0, 228, 4},
    {17, 4, 232, 2}, {18, 0, 364, 4}, {18, 4, 368, 2},  {19, 0, 500, 4}, {19, 4, 504, 2},  {20, 0, 636, 12},
    {21, 0, 652, 2}, {25, 2, 16, 16}, {26, 1, 528, 16}, {27, 1, 4, 12},  {28, 1, 560, 34}, {29, 1, 544, 16},
    {30, 1, 0, 4},   {31, 9, 636, 4},
};
// The volume curve's steps: the item sends steps + 1, the image holds steps.
constexpr int curveItem = 15;
// A curve sent as 20 is held as 19. The arithmetic is done in one byte, so 0 is held as 255 and
// reads back as 0.
constexpr std::size_t stepsData = 1;
constexpr std::size_t stepsImage = 9;

bool startsWith(const Bytes& bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// Reads count bytes without a check, so the caller must know that the buffer holds that many.
std::uint8_t sum8(const Bytes& bytes, std::size_t count) {
    return static_cast<std::uint8_t>(
        std::accumulate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count), 0u) & 0xFF);
}

} // namespace

// Works bitwise from the top bit, starting at 0xFF, which is also the result for no bytes. The XOR
// comes before the shift, so 0x19 acts on the shifted value as 0x32: 0x80 becomes 0x99, then
// 0x132, cut to 0x32.
std::uint8_t ZunaAid::crc8(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t c = 0xFF;
    for (std::size_t i = 0; i < count; ++i) {
        c = static_cast<std::uint8_t>(c ^ bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            c = static_cast<std::uint8_t>((c & 0x80) ? (c ^ 0x19) << 1 : c << 1);
    }
    return c;
}

// A reply has no length byte, unlike a request, and its CRC covers the identifier and the data.
// replyFrame(0x00, {}) gives FE 00 AA EF.
Bytes ZunaAid::replyFrame(std::uint8_t id, const Bytes& data) {
    Bytes frame{frameStart, id};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(crc8(frame.data() + 1, frame.size() - 1));
    frame.push_back(frameEnd);
    return frame;
}

struct ZunaAid::State {
    explicit State(int channel) : channel(channel), image(imageBytes, 0) {}

    enum class Kind { None, Frame, Image };
    // The reply before record heads and delays are added. Empty bytes mean that nothing is sent.
    struct Answer {
        Answer() = default;
        Answer(Kind kind, Bytes bytes, bool split = false, bool coalesced = false)
            : kind(kind), bytes(std::move(bytes)), split(split), coalesced(coalesced) {}

        Kind kind = Kind::None;
        Bytes bytes;
        bool split = false;
        bool coalesced = false;
        Bytes foreign; // sent first, as the other ear's
    };

    using Key = std::tuple<int, int, int>;

    // Bytes of a complete request at the start of pending, 0 while none is there.
    std::size_t requestLength(const Bytes& pending) {
        std::lock_guard<std::mutex> lock(mutex);
        // During a split write whatever has arrived is taken as image bytes, without looking at
        // its content. The cap at the missing count keeps a stop command that arrives glued to the
        // last image bytes out of the image.
        if (receiving && incoming.size() < imageBytes) return std::min(pending.size(), imageBytes - incoming.size());
        if (AidFrame::startsRequest(pending)) return AidFrame::requestLength(pending);
        if (!pending.empty() && pending[0] == frameStart) {
            if (pending.size() < 2) return 0;
            // The length byte counts the payload alone; start, length, CRC and end add 4. An item
            // read with 3 payload bytes is 7 bytes long.
            const std::size_t need = static_cast<std::size_t>(pending[1]) + 4;
            return pending.size() >= need ? need : 0;
        }
        for (std::string_view text : {dumpCommand, stopCommand})
            if (startsWith(pending, text)) return text.size();
        if (startsWith(pending, sendCommand)) return pending.size() >= announceBytes ? announceBytes : 0;
        return 0;
    }

    bool isRequest(const Bytes& bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        // Image bytes can look like anything, so everything is claimed until the transfer is
        // closed.
        if (receiving) return true;
        return (bytes.size() >= 2 && bytes[0] == frameStart) || startsWith(bytes, dumpCommand) ||
               startsWith(bytes, sendCommand) || startsWith(bytes, stopCommand);
    }

    Answer answer(const Bytes& request) {
        // The mutex is not recursive: the helpers called from here must not lock it again.
        std::lock_guard<std::mutex> lock(mutex);
        if (receiving && incoming.size() < imageBytes) {
            // Takes no more than is missing, so incoming never grows past 3264 bytes. These chunks
            // get no reply and are not logged in requests. Text commands are recognised again once
            // the image is complete; an earlier "stop send" counts as 9 image bytes.
            const std::size_t take = std::min(request.size(), imageBytes - incoming.size());
            incoming.insert(incoming.end(), request.begin(), request.begin() + static_cast<std::ptrdiff_t>(take));
            return {};
        }
        if (AidFrame::startsRequest(request)) return orvoFormat(request);
        if (request == bytesOf(dumpCommand)) {
            requests.push_back(request);
            return fullRead();
        }
        if (request.size() == announceBytes && startsWith(request, sendCommand)) {
            requests.push_back(request);
            return announce(request);
        }
        // Without an open transfer the stop command falls through to frame, which counts it as
        // refused because it does not begin with 0xFE.
        if (request == bytesOf(stopCommand) && receiving) {
            requests.push_back(request);
            return close();
        }
        return frame(request);
    }

    // Device information and commands in the Orvo frame format; nothing else is known there.
    Answer orvoFormat(const Bytes& bytes) {
        AidRequest request;
        if (!AidFrame::parseRequest(bytes, request)) {
            ++refused;
            return {};
        }
        requests.push_back(bytes);
        if (request.control == AidFrame::readControl && request.DI1 == AidItems::deviceInfo &&
            AidItems::isDeviceInfo(request.DI0))
            return {Kind::Frame, AidFrame::itemReply(AidFrame::itemReplyControl, request,
                                                     request.DI0 == 0x00 ? bytesOf("Zuna") : Bytes())};
        if (request.control == AidFrame::commandControl && AidItems::isCommand(request.DI0))
            return {Kind::Frame, AidFrame::itemReply(AidFrame::successControl(request.control), request, {})};
        return {Kind::Frame, AidFrame::itemReply(AidFrame::errorControl(request.control), request, {})};
    }

    // Hands out the current fault if it applies to this item and counts it down. Calls for a full
    // read, a command or a split write pass anyItem, so a fault bound to one item skips them
    // without being used up. The fault is also used up when the caller has no special handling for
    // it.
    ZunaFault takeFault(int item) {
        if (fault == ZunaFault::None || (faultItem != anyItem && faultItem != item)) return ZunaFault::None;
        const ZunaFault now = fault;
        // With 2 replies left, this call leaves 1 and the next one clears the fault. A negative
        // count is not touched, so the fault stays until setFault replaces it.
        if (faultReplies > 0 && --faultReplies == 0) fault = ZunaFault::None;
        return now;
    }

    Answer fullRead() {
        const ZunaFault now = takeFault(anyItem);
        if (now == ZunaFault::Silence) return {};
        Bytes bytes = image;
        // The sum goes last, making 3265 bytes, so the two faults below hit the sum and leave the
        // image bytes whole.
        bytes.push_back(sum8(image, imageBytes));
        if (now == ZunaFault::ShortImage) bytes.pop_back();
        if (now == ZunaFault::DamagedImage) bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);
        Answer answer{Kind::Image, bytes, false, now == ZunaFault::CoalescedRecords};
        if (now == ZunaFault::ForeignEar) {
            // Another ear's image, whole and checked.
            Bytes other(image.size());
            // Adding 1 to 3264 bytes shifts the 8-bit sum by 3264 mod 256 = 192, so the sum is
            // computed anew. The result passes a sum check, and the channel digit of its records
            // is what tells it apart.
            std::transform(image.begin(), image.end(), other.begin(),
                           [](std::uint8_t byte) { return static_cast<std::uint8_t>(byte + 1); });
            other.push_back(sum8(other, imageBytes));
            answer.foreign = std::move(other);
        }
        return answer;
    }

    Answer announce(const Bytes& request) {
        // Unconfirmed concerns the close. Taking it here would use up a fault set for a single
        // reply before the stop command arrives.
        const ZunaFault now = fault == ZunaFault::Unconfirmed ? ZunaFault::None : takeFault(anyItem);
        if (now == ZunaFault::Silence) return {};
        // The two size bytes are big-endian: 0x0CC0 is 3264, the one size accepted.
        if (now == ZunaFault::Refuse || request[11] != 0x0C || request[12] != 0xC0)
            return {Kind::Frame, replyFrame(announceRefused, {})};
        // Set only once the announcement is accepted; after a refusal or silence the bytes that
        // follow are read as ordinary requests. Clearing incoming drops what an earlier transfer
        // left behind.
        receiving = true;
        announcedSum = request[13];
        incoming.clear();
        return withForeign(now, {Kind::Frame, replyFrame(0x00, {})}, replyFrame(announceRefused, {}));
    }

    Answer close() {
        // Cleared before any outcome is chosen, so a refused or silent close also ends the
        // transfer and a new announcement is needed.
        receiving = false;
        const ZunaFault now = takeFault(anyItem);
        if (now == ZunaFault::Silence) return {};
        if (now == ZunaFault::Unconfirmed) return {Kind::Frame, replyFrame(statusRefused, {closeConfirmed})};
        // The size test has to come before sum8, which reads 3264 bytes unchecked. On a refusal
        // the old image stays in force.
        if (now == ZunaFault::Refuse || incoming.size() != imageBytes || sum8(incoming, imageBytes) != announcedSum)
            return {Kind::Frame, replyFrame(statusRefused, {})};
        // itemStore is left alone: compose lays the image over the stored data, so item reads show
        // the new image wherever it has a place for them.
        image = incoming;
        return withForeign(now, {Kind::Frame, replyFrame(closeConfirmed, {})}, replyFrame(statusRefused, {}));
    }

    Answer frame(const Bytes& bytes) {
        // The order matters: the size test protects the indexing, and the length match bounds the
        // range given to crc8. Five bytes is the shortest frame, FE 01 c CRC EF, so the payload
        // below has at least one byte. The CRC skips the length byte.
        if (bytes.size() < 5 || bytes[0] != frameStart || bytes.back() != frameEnd ||
            bytes.size() != static_cast<std::size_t>(bytes[1]) + 4 ||
            crc8(bytes.data() + 2, bytes[1]) != bytes[bytes.size() - 2]) {
            ++refused;
            return {};
        }
        requests.push_back(bytes);
        const Bytes payload(bytes.begin() + 2, bytes.end() - 2);
        // A lone identifier is a command whatever its top bits are, so this test must come before
        // the read and write masks.
        if (payload.size() == 1) return reply(payload[0], anyItem, commandData(payload[0]), false);
        const std::uint8_t id = payload[0];
        // The top two bits give the direction and the low six the item: 0xD9 is a read (0xC0) of
        // item 25, answered under 0x99.
        const int index = id & 0x3F;
        if ((id & 0xC0) == readId && payload.size() == 3) return read(index, payload[1], payload[2]);
        if ((id & 0xC0) == writeId) return write(index, payload);
        // A frame that is intact but of no known kind ends up both in requests and in the refused
        // count.
        ++refused;
        return {};
    }

    static Bytes commandData(std::uint8_t) { return {0x00}; }

    // Common exit for commands, reads and writes, good or refused. The fault is taken here, once
    // per reply, and written is used only when apply is set.
    Answer reply(std::uint8_t id, int item, Bytes data, bool apply, const Bytes& written = {}) {
        const ZunaFault now = takeFault(item);
        // Item replies carry 0x80 in their identifier, so they can't match the info command. The
        // single status byte 0 is the good command answer that the info bytes follow.
        if (id == infoCommand && data.size() == 1 && data[0] == 0) data.insert(data.end(), info.begin(), info.end());
        switch (now) {
        case ZunaFault::Silence:
            return {};
        case ZunaFault::Refuse:
            return {Kind::Frame, replyFrame(id, {statusRefused})};
        case ZunaFault::BadCrc: {
            Bytes spoilt = replyFrame(id, data);
            // The CRC is the last byte but one; flipping one bit is enough to make it wrong while
            // the frame keeps its shape.
            spoilt[spoilt.size() - 2] ^= 0x01;
            return {Kind::Frame, spoilt};
        }
        case ZunaFault::ForeignReply:
            // Flipping the lowest bit pairs the items: 0x98 and 0x99 stand in for each other.
            return {Kind::Frame, replyFrame(static_cast<std::uint8_t>(id ^ 0x01), data)};
        default:
            break;
        }
        // The faults that returned above leave the item unstored. A split reply or another ear's
        // record still goes with a write that took effect.
        if (apply) store(written);
        return withForeign(now, {Kind::Frame, replyFrame(id, data), now == ZunaFault::SplitReply},
                           replyFrame(id, {statusRefused}));
    }

    static Answer withForeign(ZunaFault now, Answer answer, Bytes foreign) {
        if (now == ZunaFault::ForeignEar) answer.foreign = std::move(foreign);
        return answer;
    }

    // Items below 25 belong to no program, so program and band are ignored for them. Otherwise the
    // program must be below 4 and, for the band item, the band below 17.
    static bool exchanged(int index, int program, int band) {
        if (index < firstProgramItem) return true;
        return program < programs && (index != bandItem || band < bands);
    }

    Answer read(int index, int program, int band) {
        // The bounds test comes first because the index can reach 63 and the table has 33 entries.
        // The refusal uses the same identifier as a good answer, with status 1 as its one data
        // byte.
        if (index >= items || itemDataBytes[index] == 0 || !exchanged(index, program, band))
            return reply(static_cast<std::uint8_t>(writeId | index), index, {statusRefused}, false);
        return reply(static_cast<std::uint8_t>(writeId | index), index, compose(index, program, band), false);
    }

    Answer write(int index, const Bytes& payload) {
        const std::uint8_t id = static_cast<std::uint8_t>(writeId | index);
        // The extra 1 is the identifier: a band write has 18 + 1 = 19 payload bytes. Program and
        // band are read from the payload only when the length fits.
        const bool fits = index < items && payload.size() == static_cast<std::size_t>(itemDataBytes[index]) + 1;
        const int program = fits && index >= firstProgramItem ? payload[1] : 0;
        const int band = fits && index == bandItem ? payload[2] : 0;
        if (!fits || !exchanged(index, program, band)) return reply(id, index, {statusRefused}, false);
        // Logged before reply takes the fault, so a write that is then silenced or refused by a
        // fault is listed here although it never reaches the image.
        written.push_back(payload);
        return reply(id, index, {0x00}, true, payload);
    }

    // Program and band come from the item's own data and are 0 where the item has none, so such an
    // item has one entry.
    static Key keyOf(int index, const Bytes& data) {
        return {index, index >= firstProgramItem ? data[0] : 0, index == bandItem ? data[1] : 0};
    }

    std::size_t imageOffset(const ImagePlace& place, int program, int band) const {
        if (place.index < firstProgramItem) return place.imageAt;
        // The band item of program 2, band 3 lands at 656 + 652 * 2 + 16 + 16 * 3 = 2024.
        return headerBytes + programBytes * static_cast<std::size_t>(program) + place.imageAt +
               (place.index == bandItem ? bandBytes * static_cast<std::size_t>(band) : 0);
    }

    // Takes the payload with its identifier and relies on write having checked length, program and
    // band; the copies below check nothing.
    void store(const Bytes& payload) {
        const int index = payload[0] & 0x3F;
        const Bytes data(payload.begin() + 1, payload.end());
        const Key key = keyOf(index, data);
        // The whole data are kept, because some bytes have no place in the image and could not be
        // read back from it.
        itemStore[key] = data;
        for (const ImagePlace& place : imagePlaces) {
            if (place.index != index) continue;
            const std::size_t at = imageOffset(place, std::get<1>(key), std::get<2>(key));
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(place.dataAt), place.bytes,
                        image.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (index == curveItem) image[stepsImage] = static_cast<std::uint8_t>(data[stepsData] - 1);
    }

    // Builds item data in layers: the last written data, or zeros of the item's length, then the
    // image bytes on top. Where both hold a byte the image wins, so an image set later shows in
    // item reads.
    Bytes compose(int index, int program, int band) const {
        const Key key{index, program, band};
        const auto kept = itemStore.find(key);
        Bytes data = kept != itemStore.end() ? kept->second : Bytes(static_cast<std::size_t>(itemDataBytes[index]), 0);
        for (const ImagePlace& place : imagePlaces) {
            if (place.index != index) continue;
            const std::size_t at = imageOffset(place, program, band);
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), place.bytes,
                        data.begin() + static_cast<std::ptrdiff_t>(place.dataAt));
        }
        if (index == curveItem) data[stepsData] = static_cast<std::uint8_t>(image[stepsImage] + 1);
        // The program and band bytes have no place in the image, and would stay 0 for an item that
        // was never written.
        if (index >= firstProgramItem) data[0] = static_cast<std::uint8_t>(program);
        if (index == bandItem) data[1] = static_cast<std::uint8_t>(band);
        return data;
    }

    // Constant after construction, so it is read without the lock.
    const int channel;
    mutable std::mutex mutex; // guards everything below
    Bytes image;
    std::map<Key, Bytes> itemStore;
    Bytes info{0x12, 0x34};
    ZunaFault fault = ZunaFault::None;
    int faultReplies = everyReply;
    int faultItem = anyItem;
    std::vector<Bytes> requests;
    std::vector<Bytes> written;
    std::size_t refused = 0;
    // Stays true after the last image byte has come in; the stop command ends it.
    bool receiving = false;
    std::uint8_t announcedSum = 0;
    Bytes incoming;
};

namespace {

// The reply as the dongle writes it: one write, two halves, or paced records.
Reply toReply(const Bytes& bytes, bool split, const std::function<Bytes(const Bytes&)>& wrap) {
    if (bytes.empty()) return Reply::drop();
    if (!split || bytes.size() < 2) return Reply::now(wrap(bytes));
    const Bytes whole = wrap(bytes);
    // The wrapped bytes are halved, so the cut may fall inside a record's head. A 5-byte reply
    // behind "OK+DATA0:5:" makes 16 bytes, cut into 8 and 8.
    const auto half = static_cast<std::ptrdiff_t>(whole.size() / 2);
    return Reply::split({ReplyPiece{std::chrono::milliseconds(0), Bytes(whole.begin(), whole.begin() + half)},
                         ReplyPiece{std::chrono::milliseconds(50), Bytes(whole.begin() + half, whole.end())}});
}

// 3265 bytes give 25 records of 128 bytes and a last one of 65. The first goes out without delay.
Reply imageRecords(const Bytes& bytes, bool coalesced, const SecondDialectRecord& request) {
    std::vector<ReplyPiece> pieces;
    Bytes all;
    for (std::size_t at = 0; at < bytes.size(); at += ZunaAid::recordBytes) {
        const std::size_t length = std::min(ZunaAid::recordBytes, bytes.size() - at);
        const Bytes chunk(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        const Bytes record = SecondDialectRecord::replyTo(request, chunk);
        if (coalesced)
            all.insert(all.end(), record.begin(), record.end());
        else
            pieces.push_back(ReplyPiece{pieces.empty() ? std::chrono::milliseconds(0) : ZunaAid::recordPace, record});
    }
    return coalesced ? Reply::now(all) : Reply::split(std::move(pieces));
}

// The other ear's answer first. An image goes record by record, each of the other ear's
// records half a pace before this ear's, so that the transfer takes as long as without it.
Reply withForeign(const Bytes& foreign, bool image, const SecondDialectRecord& request, Reply reply) {
    // A silent reply stays silent: the other ear's record is not sent on its own.
    if (foreign.empty() || reply.isSilent()) return reply;
    SecondDialectRecord other = request;
    other.channel = request.channel == 0 ? 1 : 0;
    const auto half = std::chrono::duration_cast<std::chrono::milliseconds>(ZunaAid::recordPace / 2);
    std::vector<ReplyPiece> pieces;
    if (!image) {
        pieces.push_back({std::chrono::milliseconds(0), SecondDialectRecord::replyTo(other, foreign)});
        // The size is 1 only while this ear's first piece is being added, so the extra 50 ms is
        // applied once and later pieces keep their own delays.
        for (const ReplyPiece& piece : reply.pieces())
            pieces.push_back({piece.delay + (pieces.size() == 1 ? half : std::chrono::milliseconds(0)), piece.bytes});
        return Reply::split(std::move(pieces));
    }
    const std::vector<ReplyPiece> own = reply.pieces();
    const std::vector<ReplyPiece> theirs = imageRecords(foreign, false, other).pieces();
    for (std::size_t i = 0; i < own.size(); ++i) {
        // Their record and ours alternate at 50 ms, which keeps ours 100 ms apart. Should theirs
        // run out first, ours go on with their own delays.
        if (i < theirs.size()) pieces.push_back({i == 0 ? std::chrono::milliseconds(0) : half, theirs[i].bytes});
        pieces.push_back({i < theirs.size() ? half : own[i].delay, own[i].bytes});
    }
    return Reply::split(std::move(pieces));
}

} // namespace

namespace {

// The order here is the order in the help text. None has no entry, since the lookup returns it for
// a name that is not found.
constexpr std::pair<const char*, ZunaFault> faultNames[] = {
    {"silence", ZunaFault::Silence},         {"refuse", ZunaFault::Refuse},
    {"bad-crc", ZunaFault::BadCrc},          {"foreign-reply", ZunaFault::ForeignReply},
    {"split-reply", ZunaFault::SplitReply},  {"coalesced-records", ZunaFault::CoalescedRecords},
    {"short-image", ZunaFault::ShortImage},  {"damaged-image", ZunaFault::DamagedImage},
    {"unconfirmed", ZunaFault::Unconfirmed}, {"foreign-ear", ZunaFault::ForeignEar},
};

} // namespace

ZunaFault zunaFaultNamed(const std::string& name) {
    for (const auto& [text, fault] : faultNames)
        if (name == text) return fault;
    return ZunaFault::None;
}

std::string zunaFaultNames() {
    std::string names;
    for (const auto& entry : faultNames)
        names += (names.empty() ? "" : "|") + std::string(entry.first);
    return names;
}

ZunaAid::ZunaAid(int channel) {
    // The record head has room for one channel digit, and its parser counts on a fixed head
    // length.
    if (channel < 0 || channel > maxChannel) throw std::invalid_argument("ZunaAid: channel must be one digit");
    state_ = std::make_shared<State>(channel);
}

int ZunaAid::channel() const { return state_->channel; }

void ZunaAid::attach(DongleEmulator& emulator, AidCarrier carrier) {
    // The handlers hold their own shared pointer, so the state outlives this object for as long as
    // the emulator keeps them.
    const std::shared_ptr<State> state = state_;
    if (carrier == AidCarrier::BareFrames) {
        emulator.addFramer([state](const Bytes& pending) { return state->requestLength(pending); });
        emulator.onCompute([state](const Bytes& bytes) { return state->isRequest(bytes); },
                           [state](const Bytes& bytes) {
                               const State::Answer answer = state->answer(bytes);
                               // Bare frames have no channel digit, so the foreign answer is not
                               // sent here. A full read goes out in one write instead of paced
                               // records.
                               return toReply(answer.bytes, answer.split, [](const Bytes& b) { return b; });
                           });
        return;
    }
    SecondDialectRecord::serve(
        emulator, state->channel,
        [state] {
            // Runs outside State::answer, so it has to take the lock itself.
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->refused;
        },
        [state](const SecondDialectRecord& record) {
            // The body goes straight to answer without State::requestLength: the record already
            // marks where a request ends, and split-write image bytes arrive as record bodies.
            const State::Answer answer = state->answer(record.body);
            const bool image = answer.kind == State::Kind::Image;
            if (image)
                return withForeign(answer.foreign, true, record, imageRecords(answer.bytes, answer.coalesced, record));
            return withForeign(answer.foreign, false, record,
                               toReply(answer.bytes, answer.split,
                                       [&record](const Bytes& b) { return SecondDialectRecord::replyTo(record, b); }));
        });
}

// Runs the request with its full effect on the state and uses up faults, but returns the bytes
// alone: split, coalesced and foreign are lost here.
Bytes ZunaAid::answer(const Bytes& request) { return state_->answer(request).bytes; }

void ZunaAid::setFault(ZunaFault fault, int replies, int item) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Zero replies means no fault at all. Without this the count would start at 0, never be
    // counted down, and the fault would stay on.
    state_->fault = replies == 0 ? ZunaFault::None : fault;
    state_->faultReplies = replies;
    state_->faultItem = item;
}

void ZunaAid::setInfo(Bytes info) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->info = std::move(info);
}

Bytes ZunaAid::image() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->image;
}

void ZunaAid::setImage(Bytes image) {
    // store, compose and sum8 index the image without checks and depend on this exact size.
    if (image.size() != imageBytes) throw std::invalid_argument("ZunaAid: an image has 3264 bytes");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->image = std::move(image);
}

Bytes ZunaAid::itemData(int index, int program, int band) const {
    // The checks touch constants alone and run before the lock. Items 22 to 24 have no data and
    // throw, as does a program item with program 4. The read goes past reply, so it neither uses
    // up a fault nor shows in requests.
    if (index < 0 || index >= items || itemDataBytes[index] == 0 || !State::exchanged(index, program, band))
        throw std::invalid_argument("ZunaAid: no such item");
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->compose(index, program, band);
}

std::vector<Bytes> ZunaAid::requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

std::size_t ZunaAid::refusedFrames() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->refused;
}

std::vector<Bytes> ZunaAid::writtenItems() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->written;
}

} // namespace Standins
