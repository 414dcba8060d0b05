/*
 * Reads standard MIDI files into one tick-ordered event list and plays that list against a sample
 * clock. parseMidi checks the header, turns the division into ticks per quarter note or ticks per
 * second, and sends each MTrk chunk through readTrack into the same song. It then stable-sorts the
 * events by tick. MidiSequencer::start sends the state that holds before the loop point, and
 * advance alternates between sending due events and rendering frames up to the next event. At the
 * end, advance jumps back to the loop index with the tempo saved there. Every read is bounded by
 * the chunk or track length.
 */
#include "platform/AudioMidi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

uint32_t midiBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t midiBe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// A cursor over bytes [pos, end) of one track; byte fails instead of reading past end.
struct Reader {
    const uint8_t* p;
    size_t pos;
    size_t end;
    bool byte(uint8_t& out) {
        if (pos >= end)
            return false;
        out = p[pos++];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool vlq(uint32_t& out) {
        // Seven bits per byte, most significant first: 0x81 0x00 gives 128. A fourth byte that
        // still has its high bit set fails, so values stay within 28 bits.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(b))
                return false;
            out = (out << 7) | (b & 0x7Fu);
            if (!(b & 0x80u))
                return true;
        }
        return false;
    }
};

bool fail(std::string* error, const char* text) {
    if (error)
        *error = text;
    return false;
}

int dataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0u;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
    // message carries two.
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

bool readTrack(const uint8_t* bytes, size_t begin, size_t end, MidiSong& song, std::string* error) {
    Reader r{bytes, begin, end};
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.pos < r.end) {
        uint32_t delta;
        if (!r.vlq(delta))
            return fail(error, "bad delta time");
        tick += delta;
        uint8_t status;
        if (!r.byte(status))
            return fail(error, "event cut short");
        // Running status: a byte below 0x80 is data for the last channel status. System exclusive
        // and meta events clear it, so a data byte after them is an error.
        if (status < 0x80) {
            if (!running)
                return fail(error, "data byte without a status");
            status = running;
            --r.pos; // that byte was the first data byte
        }
        if (status < 0xF0) {
            running = status;
            MidiEvent e;
            e.tick = tick;
            e.status = status;
            if (!r.byte(e.data1) || (dataBytes(status) == 2 && !r.byte(e.data2)))
                return fail(error, "channel message cut short");
            // Only the low seven bits are kept.
            e.data1 &= 0x7Fu;
            e.data2 &= 0x7Fu;
            song.events.push_back(e);
            continue;
        }
        // Only 0xF0 messages are stored; 0xF7 escape packets are skipped. A final 0xF7 is left out
        // of the stored bytes, so a length of 5 ending in 0xF7 stores 4 bytes. value records where
        // they start in sysexBytes.
        if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t length;
            if (!r.vlq(length) || length > r.end - r.pos)
                return fail(error, "system exclusive message cut short");
            if (status == 0xF0) {
                uint32_t body = length;
                if (body > 0 && bytes[r.pos + body - 1] == 0xF7)
                    --body;
                MidiEvent e;
                e.tick = tick;
                e.kind = MidiEvent::Kind::Sysex;
                e.value = static_cast<uint32_t>(song.sysexBytes.size());
                e.length = body;
                song.sysexBytes.insert(song.sysexBytes.end(), bytes + r.pos, bytes + r.pos + body);
                song.events.push_back(e);
            }
            r.pos += length;
            continue;
        }
        // System common and real-time statuses (0xF1 to 0xFE) are refused inside a file.
        if (status != 0xFF)
            return fail(error, "unknown status byte");
        running = 0;
        uint8_t type;
        uint32_t length;
        if (!r.byte(type) || !r.vlq(length) || length > r.end - r.pos)
            return fail(error, "meta event cut short");
        // Only a three-byte tempo meta is kept, raised to at least 1 microsecond per quarter;
        // every other meta is skipped by its length.
        if (type == 0x51 && length == 3) {
            MidiEvent e;
            e.tick = tick;
            e.kind = MidiEvent::Kind::Tempo;
            const uint8_t* t = bytes + r.pos;
            e.value = std::max<uint32_t>(1, uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2]);
            song.events.push_back(e);
        }
        r.pos += length;
        // End of track ends the read; any bytes after it in the chunk are ignored.
        if (type == 0x2F)
            break;
    }
    // The last event's or end meta's tick; the song's end is the largest of all its tracks.
    song.endTick = std::max(song.endTick, tick);
    return true;
}

} // namespace

std::optional<MidiSong> parseMidi(const uint8_t* bytes, size_t size, std::string* error) {
    // The header's own length must be at least 6; the first chunk is sought after that length, so
    // a longer header is skipped.
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0 || midiBe32(bytes + 4) < 6) {
        fail(error, "not a standard MIDI file");
        return std::nullopt;
    }
    const uint16_t format = midiBe16(bytes + 8);
    const uint16_t tracks = midiBe16(bytes + 10);
    const uint16_t division = midiBe16(bytes + 12);
    if (format > 2 || tracks == 0) {
        fail(error, "unsupported MIDI format");
        return std::nullopt;
    }
    MidiSong song;
    // SMPTE: the high byte is the negated frame rate as a signed byte. For 0xE728, 0xE7 is -25,
    // giving 25 frames a second at 40 ticks each, so division is 1000 ticks a second.
    if (division & 0x8000u) {
        const int fps = -static_cast<int8_t>(division >> 8);
        song.timeBased = true;
        song.division = static_cast<uint32_t>(fps) * (division & 0xFFu);
    } else {
        song.division = division;
    }
    // A high byte of 0x80 is refused, as is a zero division in either form.
    if (song.division == 0 || (song.timeBased && (division >> 8) == 0x80)) {
        fail(error, "bad time division");
        return std::nullopt;
    }
    size_t pos = 8 + static_cast<size_t>(midiBe32(bytes + 4));
    int found = 0;
    // Stops after the header's count of MTrk chunks or when under 8 bytes remain. Other chunk
    // types are length-checked and skipped. Fewer tracks than the header claims is accepted as
    // long as there is one.
    while (found < tracks && pos + 8 <= size) {
        const uint32_t length = midiBe32(bytes + pos + 4);
        const size_t body = pos + 8;
        if (length > size - body) {
            fail(error, "track runs past the end of the file");
            return std::nullopt;
        }
        if (std::memcmp(bytes + pos, "MTrk", 4) == 0) {
            if (!readTrack(bytes, body, body + length, song, error))
                return std::nullopt;
            ++found;
        }
        pos = body + length;
    }
    if (found == 0) {
        fail(error, "no track");
        return std::nullopt;
    }
    // Tracks were appended one after another, so a stable sort keeps events of the same tick in
    // track order and then file order.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    return song;
}

uint64_t musicTimeToTicks(const MidiSong& song, int64_t musicTime) {
    if (musicTime <= 0)
        return 0;
    const uint64_t t = static_cast<uint64_t>(musicTime);
    // A time-based file has no quarter notes: take the default 120 beats a minute.
    if (song.timeBased)
        return t * song.division / 1536;
    // The game's 768 ticks per quarter, rescaled: with division 480, musicTime 1536 becomes 960.
    // In a time-based file, 120 beats a minute makes 1536 music ticks a second, so 1536 becomes
    // division ticks.
    return t * song.division / 768;
}

double MidiSequencer::framesPerTick() const {
    if (song_->timeBased)
        return static_cast<double>(rate_) / static_cast<double>(song_->division);
    // Tempo in microseconds per quarter times the rate, over the ticks per quarter: 500000 at
    // 44100 Hz and division 480 gives 45.9375 frames per tick.
    return static_cast<double>(tempo_) * static_cast<double>(rate_) /
           (1e6 * static_cast<double>(song_->division));
}

void MidiSequencer::dispatch(const MidiEvent& e, MidiSink& sink) {
    switch (e.kind) {
    // Channel and system exclusive events go to the sink. The system exclusive pointer points into
    // the song's bytes, so it stays valid only while song_ holds the song.
    case MidiEvent::Kind::Channel:
        sink.channelMessage(e.status, e.data1, e.data2);
        break;
    case MidiEvent::Kind::Tempo:
        // A tempo event only changes the frame rate used for the gaps that follow.
        tempo_ = e.value;
        break;
    case MidiEvent::Kind::Sysex:
        sink.sysex(song_->sysexBytes.data() + e.value, e.length);
        break;
    }
}

void MidiSequencer::start(std::shared_ptr<const MidiSong> song, uint64_t loopTick, uint32_t repeats,
                          int32_t rate, MidiSink& sink) {
    // The song must not be null: it is read at once.
    song_ = std::move(song);
    rate_ = rate;
    tempo_ = 500000;
    repeats_ = repeats;
    loopsDone_ = 0;
    next_ = 0;
    loopTick_ = loopTick < song_->endTick ? loopTick : 0;
    const auto& ev = song_->events;
    // Chase the state before the start point, without its notes.
    auto isNote = [](const MidiEvent& e) {
        const uint8_t kind = e.status & 0xF0u;
        // Note off, note on and polyphonic pressure are skipped while chasing. Everything else,
        // including controllers, programs, bends, channel pressure, tempo and system exclusive, is
        // sent so the sound state matches the loop point.
        return e.kind == MidiEvent::Kind::Channel && (kind == 0x80 || kind == 0x90 || kind == 0xA0);
    };
    while (next_ < ev.size() && ev[next_].tick < loopTick_) {
        const MidiEvent& e = ev[next_++];
        if (!isNote(e))
            dispatch(e, sink);
    }
    // The loop index is the first event at the loop tick, so the state events at that tick are
    // sent again on every loop.
    loopIndex_ = next_;
    // State at the start point itself takes effect at once, so that a reset piece has acted before
    // the next piece opens.
    while (next_ < ev.size() && ev[next_].tick == loopTick_ && !isNote(ev[next_]))
        dispatch(ev[next_++], sink);
    // The tempo after the loop tick's own state events, restored on each return to the loop point.
    loopTempo_ = tempo_;
    tickNow_ = static_cast<double>(loopTick_);
    playing_ = true;
}

void MidiSequencer::advance(size_t frames, MidiSink& sink, const std::function<void(size_t)>& render) {
    size_t done = 0;
    size_t doneAtLastLoop = SIZE_MAX;
    const auto& ev = song_ ? song_->events : std::vector<MidiEvent>{};
    while (done < frames && playing_) {
        // Sends every event whose tick is already reached before any frame is rendered for it.
        while (next_ < ev.size() && static_cast<double>(ev[next_].tick) <= tickNow_)
            dispatch(ev[next_++], sink);
        // At the end with no repeats left, playing stops. After a loop that rendered no frames,
        // the call ends but playing continues in the next call.
        if (next_ >= ev.size() && tickNow_ >= static_cast<double>(song_->endTick)) {
            // A loop that took no time at all is not run again in the same call, so a zero-length
            // or absurdly fast piece cannot spin here.
            if (repeats_ == 0 || done == doneAtLastLoop) {
                if (repeats_ == 0)
                    playing_ = false;
                break;
            }
            --repeats_;
            ++loopsDone_;
            doneAtLastLoop = done;
            next_ = loopIndex_;
            tempo_ = loopTempo_;
            tickNow_ = static_cast<double>(loopTick_);
            continue;
        }
        // The frames up to the next event or to the end. The epsilon stops an exact whole number
        // from rounding up, while 45.9375 frames becomes 46. The count is capped by the frames
        // left in this call.
        const double target = static_cast<double>(next_ < ev.size() ? ev[next_].tick : song_->endTick);
        const double fpt = framesPerTick();
        const double need = (target - tickNow_) * fpt;
        size_t n = need <= 0 ? 0 : static_cast<size_t>(std::ceil(need - 1e-9));
        n = std::min(n, frames - done);
        if (n > 0) {
            render(n);
            done += n;
        }
        // When the whole gap was rendered, the clock snaps to the target so float error does not
        // pile up; a partial gap moves the clock by n frames' worth of ticks.
        if (n == 0 || static_cast<double>(n) >= need - 1e-9)
            tickNow_ = target;
        else
            tickNow_ += static_cast<double>(n) / fpt;
    }
    // Frames left after stopping, or after a loop that took no time, are still rendered so
    // sounding voices can ring out.
    if (done < frames)
        render(frames - done);
}

} // namespace plat
